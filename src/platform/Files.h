// Host file-system services: directory listing, attributes, creation,
// recursive deletion and the stand-in for a modal error box. Paths are
// engine paths; '\' separators become the host's own here.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct DirEntry {
    const char* name;          // entry name without directory
    bool        isDirectory;   // a real directory (symbolic links to directories are not)
    bool        isRegular;     // a plain file, or a link to one
    bool        isHidden;      // the host's notion of hidden: a leading '.'
    uint64_t    size;          // file length in bytes
};

// True when the host reports the path (files and directories alike).
bool pathExists(const char* path);
// True for a plain file (or a link to one).
bool isPlainFile(const char* path);
// One directory: 0 on success, -1 with errno set (EEXIST when present).
int  createDirectory(const char* path);
// A file, or a directory with everything below it. Symbolic links are
// removed, never followed, and other file systems are not entered.
void removeTree(const char* path);

// Moves a file over another (replacing it at once), on one file system.
bool replaceFile(const char* from, const char* to);

// Calls visit for every entry of a directory, in name order (listsBefore),
// whatever order the host's file system keeps them in. false when the
// directory cannot be read.
bool listDirectory(const char* path, const std::function<void(const DirEntry&)>& visit);
// The order of directory listings: names compared byte by byte with ASCII
// letters upper-cased, as NTFS lists a directory (so "ab" comes before
// "a_b"); names equal but for case follow in byte order.
bool listsBefore(const char* a, const char* b);

// Reports a problem the user must see. Stands in for a modal message box:
// the text goes to the standard error stream.
void showErrorBox(const char* title, const char* text);

}  // namespace platform
