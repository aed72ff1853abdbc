// Host file utilities of the VFS on top of the host layer.
#include "vfs/HostFiles.h"

#include <cstring>
#include <string>

namespace VFS {

bool fileExists(const char* path) { return platform::pathExists(path); }

int makeDirectory(const char* path) { return platform::createDirectory(path); }

int makePath(const char* path) {
    if (!path)
        return makeDirectory(path);
    std::string partial;
    for (size_t i = 0; path[i]; ++i) {
        char c = path[i];
        // Never try to create a drive root such as "c:\".
        if ((c == '\\' || c == '/') && i > 0 && path[i - 1] != ':')
            makeDirectory(partial.c_str());
        partial += c;
    }
    return makeDirectory(path);
}

void deleteTree(const char* path) {
    if (!path || !*path || strlen(path) >= 260)
        return;
    platform::removeTree(path);
}

}  // namespace VFS
