// What both hosts' directory listings share: the entries gathered, then
// handed out in the one name order (listsBefore).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace platform {

struct ListedEntry {
    std::string name;
    DirEntry    entry;   // its name pointer is set when it is handed out
};

void visitInNameOrder(std::vector<ListedEntry>& entries, const std::function<void(const DirEntry&)>& visit);

}  // namespace platform
