// The text of the save-directory check file: one line "<name> <size>" per
// file, the name running to the last space and the size a decimal number
// that fits 32 bits. No host access here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace app {

using FileSizes = std::map<std::string, uint32_t>;   // name -> low 32 bits of the size

// The lines for every file but the check file itself; names holding a line
// break cannot be recorded and are left out.
std::string checkFileText(const FileSizes& files, const std::string& checkName);

// Whether the text is well formed and every recorded size matches files (a
// name not in files counts as size 0). Empty text is not a check file.
bool checkFileMatches(const char* text, size_t length, const FileSizes& files);

}  // namespace app
