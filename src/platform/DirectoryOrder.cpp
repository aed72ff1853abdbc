// The order directory listings are handed out in, the same on every host.
#include "platform/Files.h"

#include <algorithm>
#include <cstring>

#include "platform/Listing.h"

namespace platform {

namespace {
unsigned char upperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
}  // namespace

bool listsBefore(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (; *p || *q; ++p, ++q) {
        unsigned char x = upperAscii(*p), y = upperAscii(*q);
        if (x != y)
            return x < y;
    }
    // The same name but for case (only a case-sensitive host has both).
    return strcmp(a, b) < 0;
}

void visitInNameOrder(std::vector<ListedEntry>& entries, const std::function<void(const DirEntry&)>& visit) {
    std::sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) {
        return listsBefore(a.name.c_str(), b.name.c_str());
    });
    for (ListedEntry& listed : entries) {
        listed.entry.name = listed.name.c_str();
        visit(listed.entry);
    }
}

}  // namespace platform
