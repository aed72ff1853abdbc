#include "vfs/ArchiveFS.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "vfs/HostFiles.h"

namespace VFS {

namespace {

void reportPoolEmpty() {
    char text[64];
    snprintf(text, sizeof text, "Files more than %d", kMaxFiles);
    host::showErrorBox("ERROR!", text);
}

// Directory records live in static storage: a game directory holds
// thousands of files and scans create and release them in bulk.
struct Pool {
    alignas(FileFS) unsigned char storage[kMaxFiles][sizeof(FileFS)];
    FileFS* free[kMaxFiles];
    uint32_t freeCount = 0;

    Pool() {
        // Pushed in reverse so that the first record handed out is slot 0.
        for (int i = kMaxFiles - 1; i >= 0; --i)
            free[freeCount++] = reinterpret_cast<FileFS*>(storage[i]);
    }
};

Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

}  // namespace

FileFS::~FileFS() { close(); }

FileFS* FileFS::create(const char* path, uint32_t size) {
    Pool& p = pool();
    if (p.freeCount == 0)
        return nullptr;
    FileFS* record = new (p.free[--p.freeCount]) FileFS;
    if (!record->initFromPath(path)) {
        record->release();
        return nullptr;
    }
    record->m_size = size;
    return record;
}

uint32_t FileFS::poolAvailable() { return pool().freeCount; }

void FileFS::release() {
    this->~FileFS();
    Pool& p = pool();
    p.free[p.freeCount++] = this;
}

void FileFS::unmapView() {
    if (m_view)
        m_file.unmap(const_cast<char*>(m_view));
    m_view = nullptr;
}

const char* FileFS::data(uint32_t offset, uint32_t length) {
    if (m_view) {
        if (offset == m_viewOffset && length == m_viewLength)
            return m_view;
        unmapView();
    }
    if (!m_file.isOpen() && !m_file.open(path, 0, MappedFile::ReadOnly))
        return nullptr;   // vanished, empty or unreadable
    m_size = m_file.size();
    if (uint64_t(offset) + length > m_size)
        return nullptr;
    uint32_t span = length ? length : m_size - offset;
    if (span == 0)
        return nullptr;   // nothing left to map at the very end
    m_view = static_cast<const char*>(m_file.map(offset, span));
    if (m_view) {
        m_viewOffset = offset;
        m_viewLength = length;
    }
    return m_view;
}

void FileFS::close() {
    unmapView();
    m_file.close();
}

bool ArchiveFS::open(const char* path) {
    if (!path || strlen(path) >= sizeof m_path)
        return false;
    strcpy(m_path, path);
    return true;
}

void ArchiveFS::scan() {
    // The host is asked for this directory's entries directly, so the
    // process's current directory never changes during a scan.
    std::string prefix = std::string(m_path) + "\\";
    bool reported = false;   // one box per scan, not one per file
    host::listDirectory(m_path, [&](const host::DirEntry& entry) {
        if (entry.isDirectory || !entry.isRegular)
            return;
        std::string recordPath = prefix + entry.name;
        if (recordPath.size() >= size_t(kMaxPath))
            return;   // no record can hold it
        if (FileFS::poolAvailable() == 0) {
            if (!reported)
                reportPoolEmpty();
            reported = true;
            return;
        }
        FileFS* record = FileFS::create(recordPath.c_str(), uint32_t(entry.size));
        if (record)
            registerFile(record);
    });
}

File* ArchiveFS::openFile(const char* path) {
    if (!path || !*path || !host::isPlainFile(path))
        return nullptr;
    MappedFile probe;
    if (!probe.open(path, 0, MappedFile::ReadOnly))
        return nullptr;   // missing, empty or unreadable
    void* view = probe.map(0, 0);
    if (!view)
        return nullptr;   // the host refuses to map it
    probe.unmap(view);
    uint32_t size = probe.size();
    probe.close();
    if (FileFS::poolAvailable() == 0) {
        reportPoolEmpty();
        return nullptr;
    }
    return FileFS::create(path, size);
}

}  // namespace VFS
