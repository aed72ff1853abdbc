// Copies out of the content, the save-directory check file and the
// "u<code>" text comparison.
#include "app/HostFileFunctions.h"

#include <cstring>
#include <string>

#include "app/CheckFile.h"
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
bool listFiles(const char* dir, FileSizes& files) {
    return platform::listDirectory(dir, [&files](const platform::DirEntry& e) {
        if (!e.isDirectory)
            files[e.name] = uint32_t(e.size);
    });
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

bool saveCheckInfo(const char* dir) {
    if (!dir)
        return false;
    FileSizes files;
    listFiles(dir, files);
    const std::string text = checkFileText(files, kCheckFileName);
    return writeWhole(joinPath(dir, kCheckFileName), text.data(), text.size());
}

bool checkPath(const char* dir) {
    if (!dir)
        return false;
    FileSizes files;
    listFiles(dir, files);
    MappedFile check;
    if (!check.open(joinPath(dir, kCheckFileName).c_str(), 0, MappedFile::ReadOnly) || check.size() == 0)
        return false;
    const char* bytes = static_cast<const char*>(check.map(0));
    if (!bytes)
        return false;
    const bool same = checkFileMatches(bytes, check.size(), files);
    check.unmap(const_cast<char*>(bytes));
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

// The lower-cased copies live in buffers of 99 units: a longer text becomes
// the empty text, so two long texts compare equal to each other and to "".
std::u16string cappedForComparison(const char* groups) {
    constexpr size_t kComparedUnits = 99;
    std::u16string units = decodeUnitGroups(groups);
    if (units.size() > kComparedUnits)
        units.clear();
    return units;
}

bool wideStringsEqual(const char* a, const char* b) {
    const std::u16string x = cappedForComparison(a), y = cappedForComparison(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (lowerUnit(x[i]) != lowerUnit(y[i]))
            return false;
    return true;
}

}  // namespace app
