// Theora::DataStream: the byte source a video decoder reads from.
// FileDataStreamRV reads a virtual-file-system record a chunk at a time and
// lets the record drop its mapping after every read; MemoryDataStream reads
// bytes the caller keeps alive (tests, tools).
#pragma once

#include <cstddef>
#include <cstdint>

namespace VFS {
class File;
}

namespace Theora {

class DataStream {
public:
    virtual ~DataStream() = default;
    // Copies up to length bytes; 0 at the end of the data or on a failed read.
    virtual size_t read(void* buffer, size_t length) = 0;
    virtual void seek(size_t position) {}
    virtual bool atEnd() = 0;
};

class FileDataStreamRV : public DataStream {
public:
    explicit FileDataStreamRV(const char* fileName);   // no record: reads nothing
    ~FileDataStreamRV() override;
    FileDataStreamRV(const FileDataStreamRV&) = delete;
    FileDataStreamRV& operator=(const FileDataStreamRV&) = delete;

    size_t read(void* buffer, size_t length) override;
    void seek(size_t position) override { m_position = position; }
    bool atEnd() override;
    bool found() const { return m_file != nullptr; }

private:
    VFS::File* m_file = nullptr;   // borrowed from the file system
    size_t m_position = 0;
};

class MemoryDataStream : public DataStream {
public:
    MemoryDataStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t read(void* buffer, size_t length) override;
    void seek(size_t position) override { m_position = position; }
    bool atEnd() override { return m_position >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

}  // namespace Theora
