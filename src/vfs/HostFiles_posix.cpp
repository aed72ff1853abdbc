// POSIX side of the VFS host utilities. Meant to move into the host layer
// (platform/) as it grows; nothing else in the VFS includes system headers.
#include "vfs/HostFiles.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Host.h"

namespace VFS {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // Failures are ignored: delete what can be deleted.
    ::remove(path);
    return 0;
}

}  // namespace

bool fileExists(const char* path) {
    if (!path || !*path)
        return false;
    struct stat st{};
    return stat(platform::hostPath(path).c_str(), &st) == 0;
}

int makeDirectory(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    return mkdir(platform::hostPath(path).c_str(), 0777) == 0 ? 0 : -1;
}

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
    std::string hostPath = platform::hostPath(path);
    struct stat st{};
    if (lstat(hostPath.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(hostPath.c_str());
        return;
    }
    // Children before parents, links removed rather than followed, and no
    // crossing into other file systems.
    nftw(hostPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

namespace host {

bool isPlainFile(const char* path) {
    struct stat st{};
    return path && stat(platform::hostPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool listDirectory(const char* path, const std::function<void(const DirEntry&)>& visit) {
    if (!path)
        return false;
    std::string dirPath = platform::hostPath(path);
    DIR* dir = opendir(dirPath.empty() ? "." : dirPath.c_str());
    if (!dir)
        return false;
    while (const dirent* ent = readdir(dir)) {
        std::string full = dirPath + "/" + ent->d_name;
        struct stat linkInfo{};
        if (lstat(full.c_str(), &linkInfo) != 0)
            continue;
        struct stat target = linkInfo;
        if (S_ISLNK(linkInfo.st_mode) && stat(full.c_str(), &target) != 0)
            continue;   // dangling link
        DirEntry entry{};
        entry.name = ent->d_name;
        entry.isDirectory = S_ISDIR(linkInfo.st_mode);
        entry.isRegular = S_ISREG(target.st_mode);
        entry.isHidden = ent->d_name[0] == '.';
        entry.size = uint64_t(target.st_size);
        visit(entry);
    }
    closedir(dir);
    return true;
}

void showErrorBox(const char* title, const char* text) {
    fprintf(stderr, "%s %s\n", title ? title : "", text ? text : "");
    fflush(stderr);
}

}  // namespace host
}  // namespace VFS
