/*
 * POSIX file-system services. Each one turns its engine path into a host path with hostPath and
 * calls the matching system function. Deletion walks the tree bottom-up through nftw, with
 * removeEntry as the callback for every entry. Listing copies the whole directory into ListedEntry
 * values, closes it, and passes them to visitInNameOrder, so callers see the shared name order.
 * Failures come back as false, as -1 with errno set, or are ignored during deletion.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/Listing.h"

namespace platform {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // Failures are ignored: delete what can be deleted.
    ::remove(path);
    // Returning nonzero would stop nftw, so returning 0 keeps the walk going past an entry that
    // could not be removed.
    return 0;
}

}  // namespace

bool pathExists(const char* path) {
    if (!path || !*path)
        return false;
    struct stat st{};
    return stat(hostPath(path).c_str(), &st) == 0;
}

bool isPlainFile(const char* path) {
    struct stat st{};
    return path && stat(hostPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int createDirectory(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    return mkdir(hostPath(path).c_str(), 0777) == 0 ? 0 : -1;
}

void removeTree(const char* path) {
    std::string host = hostPath(path);
    struct stat st{};
    // lstat rather than stat, so a symbolic link to a directory is unlinked like a file and its
    // target is left alone.
    if (lstat(host.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(host.c_str());
        return;
    }
    // FTW_DEPTH visits a directory's contents before the directory itself, so each directory is
    // already empty when remove reaches it. At most 16 descriptors stay open during the walk.
    nftw(host.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

bool replaceFile(const char* from, const char* to) {
    return from && to && ::rename(hostPath(from).c_str(), hostPath(to).c_str()) == 0;
}

bool listDirectory(const char* path, const std::function<void(const DirEntry&)>& visit) {
    if (!path)
        return false;
    std::string dirPath = hostPath(path);
    DIR* dir = opendir(dirPath.empty() ? "." : dirPath.c_str());
    if (!dir)
        return false;
    std::vector<ListedEntry> found;
    while (const dirent* ent = readdir(dir)) {
        std::string full = dirPath + "/" + ent->d_name;
        struct stat linkInfo{};
        if (lstat(full.c_str(), &linkInfo) != 0)
            continue;
        struct stat target = linkInfo;
        if (S_ISLNK(linkInfo.st_mode) && stat(full.c_str(), &target) != 0)
            continue;   // dangling link
        DirEntry entry{};
        // Taken from lstat, so a link to a directory is not a directory. isRegular and size come
        // from the link's target.
        entry.isDirectory = S_ISDIR(linkInfo.st_mode);
        entry.isRegular = S_ISREG(target.st_mode);
        entry.isHidden = ent->d_name[0] == '.';
        entry.size = uint64_t(target.st_size);
        found.push_back({ent->d_name, entry});
    }
    closedir(dir);
    // The names were copied into found, so the stream can be closed before any visit.
    visitInNameOrder(found, visit);
    return true;
}

void showErrorBox(const char* title, const char* text) {
    fprintf(stderr, "%s %s\n", title ? title : "", text ? text : "");
    fflush(stderr);
}

}  // namespace platform
