// Host file read through memory-mapped views, so contents reach their
// consumers without copying.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Host.h"

class MappedFile {
public:
    enum Mode { ReadOnly = 0, ReadWrite = 1, Create = 2 };

    MappedFile();
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // size 0 with modes 0 and 1 means the whole file; mode 2 needs a size.
    bool open(const char* path, uint32_t size, int mode);
    // A pointer to the byte at offset; length 0 means `size`. The view
    // starts at the granularity boundary at or below offset.
    void* map(uint32_t offset, uint32_t length = 0);
    void unmap(void* pointer);
    void close();

    uint32_t size() const { return m_size; }
    bool failed() const { return m_failed; }
    bool isOpen() const { return m_file != platform::kNoFile; }
    uint16_t viewCount() const { return m_viewCount; }
    // The host's view alignment, queried once per process.
    static uint32_t granularity();

private:
    void fail();

    uint32_t m_size = 0;
    platform::FileHandle m_file = platform::kNoFile;
    bool m_writable = false;
    std::atomic<uint16_t> m_viewCount{0};   // views may come and go on several threads
    bool m_failed = false;
    static inline uint32_t s_granularity = 0;
};
