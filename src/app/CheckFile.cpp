/*
 * Writes and reads the check-file text as plain strings. checkFileText emits one line per file
 * from the map in the map's name order, and checkFileMatches splits text at '\n' and hands each
 * line to parseLine before comparing sizes. Names are matched exactly, byte for byte.
 */
#include "app/CheckFile.h"

#include <cstdio>

namespace app {

namespace {

// The split is at the last space, so a name may itself hold spaces: "my save.dat 1024" gives "my
// save.dat" and 1024. No space, an empty name, an empty size, a non-digit or a value over 32 bits
// is rejected.
bool parseLine(const std::string& line, std::string& name, uint32_t& size) {
    const size_t space = line.rfind(' ');
    if (space == std::string::npos || space == 0 || space + 1 == line.size())
        return false;
    uint64_t value = 0;
    for (size_t i = space + 1; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        value = value * 10 + uint64_t(line[i] - '0');
        // Checked after each digit, so value stays below 2^32 before the next multiply and the
        // uint64_t cannot overflow; "4294967296" fails on its last digit.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    name = line.substr(0, space);
    size = uint32_t(value);
    return true;
}

}  // namespace

std::string checkFileText(const FileSizes& files, const std::string& checkName) {
    std::string text;
    char number[16];
    for (const auto& [name, size] : files) {
        // A name with CR or LF would split into lines that do not parse back.
        if (name == checkName || name.empty() || name.find_first_of("\r\n") != std::string::npos)
            continue;
        snprintf(number, sizeof number, "%u", size);
        text += name + " " + number + "\n";
    }
    return text;
}

// A malformed line ends the check at once; a wrong size makes it fail but
// the rest is still read.
bool checkFileMatches(const char* text, size_t length, const FileSizes& files) {
    if (!text || length == 0)
        return false;
    bool same = true;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        std::string line(text + start, end - start);
        // A last line without '\n' ends at length and is still read.
        start = end + 1;
        // Lets CRLF text parse like LF text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string name;
        uint32_t size = 0;
        if (!parseLine(line, name, size))
            return false;
        auto it = files.find(name);
        if ((it == files.end() ? 0u : it->second) != size)
            same = false;
    }
    return same;
}

}  // namespace app
