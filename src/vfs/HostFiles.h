// Host file utilities of the VFS and the script functions that create and
// delete directories.
//
// Paths are engine paths: '\' separators are turned into the host's own at
// the host edge. What the VFS needs of the operating system comes from the
// host layer (platform/Files.h).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Files.h"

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

// The host's directory services, as the archives and tools name them.
namespace host {
using platform::DirEntry;
using platform::isPlainFile;
using platform::listDirectory;
using platform::showErrorBox;
}  // namespace host
}  // namespace VFS
