// Windows implementation of the host file-system services, on the wide
// (UTF-16) functions so that names outside the code page survive.
#include "platform/Files.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Listing.h"
#include "platform/WideText_windows.h"

namespace platform {

namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

DWORD attributesOf(const char* path) {
    return path && *path ? GetFileAttributesW(widePath(path).c_str()) : kNoAttributes;
}

bool isDots(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

int errnoFor(DWORD error) {
    switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    default: return EACCES;
    }
}

// Read-only files and folders are removed too, as the shell's delete does.
void removeOne(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(path.c_str());
    else
        DeleteFileW(path.c_str());
}

// Links and junctions (reparse points) are removed themselves, never
// entered, so a delete never reaches outside the tree.
void removeTreeWide(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!isDots(found.cFileName))
                    removeTreeWide(path + L"\\" + found.cFileName, found.dwFileAttributes);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    removeOne(path, attributes);
}

}  // namespace

bool pathExists(const char* path) { return attributesOf(path) != kNoAttributes; }

bool isPlainFile(const char* path) {
    const DWORD attributes = attributesOf(path);
    return attributes != kNoAttributes && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

int createDirectory(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    if (CreateDirectoryW(widePath(path).c_str(), nullptr))
        return 0;
    errno = errnoFor(GetLastError());
    return -1;
}

void removeTree(const char* path) {
    if (!path || !*path)
        return;
    std::wstring wide = widePath(path);
    while (wide.size() > 3 && wide.back() == L'\\')
        wide.pop_back();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != kNoAttributes)
        removeTreeWide(wide, attributes);
}

bool replaceFile(const char* from, const char* to) {
    return from && to &&
           MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool listDirectory(const char* path, const std::function<void(const DirEntry&)>& visit) {
    if (!path)
        return false;
    std::wstring pattern = widePath(*path ? path : ".");
    if (pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND && pathExists(path);   // an empty drive root
    std::vector<ListedEntry> entries;
    do {
        const DWORD attributes = found.dwFileAttributes;
        const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        DirEntry entry{};
        // As on POSIX hosts: a link to a folder is neither a folder nor a
        // plain file, a link to a file counts as a plain file.
        entry.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !link;
        entry.isRegular = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
        entry.isHidden = (attributes & FILE_ATTRIBUTE_HIDDEN) || found.cFileName[0] == L'.';
        entry.size = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entries.push_back({engineFromWide(found.cFileName), entry});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    visitInNameOrder(entries, visit);
    return true;
}

// A modal box, and the standard error stream for logs. With
// PLAYHEAD_NO_ERROR_BOX set (unattended runs, tests) only the stream.
void showErrorBox(const char* title, const char* text) {
    fprintf(stderr, "%s %s\n", title ? title : "", text ? text : "");
    fflush(stderr);
    const char* quiet = getenv("PLAYHEAD_NO_ERROR_BOX");
    if (quiet && *quiet)
        return;
    MessageBoxW(nullptr, wideFromEngine(text ? text : "").c_str(), wideFromEngine(title ? title : "").c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace platform
