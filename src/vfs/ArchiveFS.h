// The "filesystem" archive type: one host directory, without its
// subdirectories. Its records come from a fixed pool and read their bytes
// through memory-mapped views of the host file.
#pragma once

#include "core/MappedFile.h"
#include "vfs/VFS.h"

namespace VFS {

class FileFS : public File {
public:
    FileFS() = default;
    ~FileFS() override;

    void        release() override;          // back to the pool
    uint32_t    size() const override { return m_size; }
    const char* data(uint32_t offset, uint32_t length) override;
    void        close() override;

    // Takes a pool record and names it after path; nullptr when the pool is
    // empty or the path does not fit a record. Not entered into the table.
    static FileFS* create(const char* path, uint32_t size);
    // Records currently available in the pool.
    static uint32_t poolAvailable();

private:
    void unmapView();

    MappedFile m_file;                  // open between the first data() and close()
    const char* m_view = nullptr;
    uint32_t m_viewOffset = 0;
    uint32_t m_viewLength = 0;
    uint32_t m_size = 0;
};

class ArchiveFS : public Archive {
public:
    bool        open(const char* path) override;   // always true for a path that fits
    void        scan() override;
    File*       openFile(const char* path) override;
    const char* name() const override { return m_path; }

private:
    char m_path[kMaxPath] = {};
};

// "filesystem"
class Interface0 : public ArchiveInterface {
public:
    const char* name() const override { return "filesystem"; }
    Archive*    create() override { return new ArchiveFS; }
    bool        build(const char*, const FileList&, BuildListener*, const char*) override {
        return true;   // directories are not built
    }
};

}  // namespace VFS
