// Host file utilities of the VFS and the script functions that create and
// delete directories.
//
// Paths are engine paths: '\' separators are turned into the host's own at
// the host edge. The small functions in VFS::host are the only place of the
// VFS that knows the operating system (HostFiles_posix.cpp).
#pragma once

#include <cstdint>
#include <functional>

namespace VFS {

// True when the host reports the path (files and directories alike).
bool fileExists(const char* path);
// Creates one directory: 0 on success, -1 on failure with errno set
// (EEXIST when it is already there).
int  makeDirectory(const char* path);
// Creates every directory along the path; the result is that of the last,
// full path.
int  makePath(const char* path);
// Deletes a file or a directory with everything below it, without asking.
// Symbolic links are removed, never followed. Paths of 260 bytes or more
// and empty paths are ignored.
void deleteTree(const char* path);

namespace host {

struct DirEntry {
    const char* name;          // entry name without directory
    bool        isDirectory;   // a real directory (symbolic links to directories are not)
    bool        isRegular;     // a plain file, or a link to one
    bool        isHidden;      // the host's notion of hidden: a leading '.'
    uint64_t    size;          // file length in bytes
};

// True for a plain file (or a link to one).
bool isPlainFile(const char* path);

// Calls visit for every entry of a directory, in the order the host returns
// them ("." and ".." included where the host lists them). false when the
// directory cannot be read.
bool listDirectory(const char* path, const std::function<void(const DirEntry&)>& visit);

// Reports a fatal-looking problem to the user. Stands in for a modal
// message box: the text goes to the standard error stream.
void showErrorBox(const char* title, const char* text);

}  // namespace host
}  // namespace VFS
