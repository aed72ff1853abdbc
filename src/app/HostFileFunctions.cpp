// Copies out of the content, the save-directory check file and the
// "u<code>" text comparison.
#include "app/HostFileFunctions.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/MappedFile.h"
#include "core/Text.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "script/StringTable.h"
#include "vfs/HostFiles.h"
#include "vfs/VFS.h"

namespace app {

namespace {

const char* const kCheckFileName = "check";

std::string joinPath(const char* dir, const std::string& name) { return std::string(dir) + "\\" + name; }

// The extension of a file name, its dot included; empty without one.
std::string extensionOf(const std::string& file) {
    const size_t slash = file.find_last_of("\\/");
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return file.substr(dot);
}

bool writeWhole(const std::string& path, const char* bytes, size_t size) {
    int error = 0;
    platform::FileHandle out = platform::openFile(path, platform::OpenMode::Truncate, error);
    if (out == platform::kNoFile)
        return false;
    const bool written = platform::writeFile(out, bytes, size, error) == long(size) && platform::flushFile(out);
    platform::closeFile(out);
    return written;
}

// Written beside the target, then moved over it.
bool replaceContents(const std::string& target, const char* bytes, size_t size) {
    const std::string part = target + ".part";
    if (writeWhole(part, bytes, size) && platform::replaceFile(part.c_str(), target.c_str()))
        return true;
    platform::removeTree(part.c_str());
    return false;
}

// Every entry of dir that is not a directory, with the low 32 bits of its
// size, ordered by name byte by byte.
bool listFiles(const char* dir, std::map<std::string, uint32_t>& files) {
    return platform::listDirectory(dir, [&files](const platform::DirEntry& e) {
        if (!e.isDirectory)
            files[e.name] = uint32_t(e.size);
    });
}

// "<name> <size>": the name runs to the last space, the size is a decimal
// number that fits 32 bits.
bool parseCheckLine(const std::string& line, std::string& name, uint32_t& size) {
    const size_t space = line.rfind(' ');
    if (space == std::string::npos || space == 0 || space + 1 == line.size())
        return false;
    uint64_t value = 0;
    for (size_t i = space + 1; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        value = value * 10 + uint64_t(line[i] - '0');
        if (value > 0xFFFFFFFFull)
            return false;
    }
    name = line.substr(0, space);
    size = uint32_t(value);
    return true;
}

}  // namespace

bool copyContentFile(const char* file, const char* dir, const char* nameKey) {
    if (!file || !dir)
        return false;
    VFS::File* source = VFS::find(file);
    if (!source)
        return false;
    VFS::makePath(dir);
    std::string name = file;
    if (nameKey && *nameKey)
        name = wideToAnsi(StringTable::translate(nameKey)) + extensionOf(file);
    const uint32_t size = source->size();
    const char* bytes = source->data(0, 0);
    const bool copied = (bytes || size == 0) && replaceContents(joinPath(dir, name), bytes ? bytes : "", size);
    source->close();
    return copied;
}

// Names holding a line break cannot be recorded and are left out.
bool saveCheckInfo(const char* dir) {
    if (!dir)
        return false;
    std::map<std::string, uint32_t> files;
    listFiles(dir, files);
    std::string text;
    char number[16];
    for (const auto& [name, size] : files) {
        if (name == kCheckFileName || name.find_first_of("\r\n") != std::string::npos)
            continue;
        snprintf(number, sizeof number, "%u", size);
        text += name + " " + number + "\n";
    }
    return writeWhole(joinPath(dir, kCheckFileName), text.data(), text.size());
}

bool checkPath(const char* dir) {
    if (!dir)
        return false;
    std::map<std::string, uint32_t> files;
    listFiles(dir, files);
    MappedFile check;
    if (!check.open(joinPath(dir, kCheckFileName).c_str(), 0, MappedFile::ReadOnly) || check.size() == 0)
        return false;
    const char* bytes = static_cast<const char*>(check.map(0));
    if (!bytes)
        return false;
    const std::string text(bytes, check.size());
    check.unmap(const_cast<char*>(bytes));
    bool same = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string name;
        uint32_t size = 0;
        if (!parseCheckLine(line, name, size))
            return false;
        auto it = files.find(name);
        if ((it == files.end() ? 0u : it->second) != size)
            same = false;
    }
    return same;
}

int directoryEntryCount(const char* dir) {
    int count = 0;
    if (!platform::listDirectory(dir, [&count](const platform::DirEntry&) { ++count; }))
        return 0;
    return count;
}

// Text before the first "u" is not part of any group.
std::u16string decodeUnitGroups(const char* text) {
    std::u16string units;
    if (!text)
        return units;
    for (const char* at = strchr(text, 'u'); at; at = strchr(at + 1, 'u')) {
        uint32_t code = 0;
        for (const char* d = at + 1; *d >= '0' && *d <= '9'; ++d)
            code = (code * 10 + uint32_t(*d - '0')) & 0xFFFFFFu;
        units += char16_t(code);
    }
    return units;
}

// The same mapping on every machine: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic capitals to their small letters.
char16_t lowerUnit(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 32);
    if (c == 0x130)
        return u'i';
    if (c == 0x178)
        return 0xFF;
    // Latin Extended-A pairs a capital with the small letter after it.
    const bool evenCapital = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenCapital && c % 2 == 0) || (oddCapital && c % 2 == 1))
        return char16_t(c + 1);
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return char16_t(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 80);
    return c;
}

bool wideStringsEqual(const char* a, const char* b) {
    std::u16string x = decodeUnitGroups(a), y = decodeUnitGroups(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (lowerUnit(x[i]) != lowerUnit(y[i]))
            return false;
    return true;
}

}  // namespace app
