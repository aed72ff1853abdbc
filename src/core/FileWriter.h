// Write-only host file with result values instead of exceptions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Host.h"

namespace core {

class FileWriter {
public:
    FileWriter() = default;
    FileWriter(const char* path, bool append);
    virtual ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // true at once when already open; append keeps an existing file.
    bool open(const char* path, bool append);
    void close();
    // Bytes written; 0 and error 6 (invalid handle) when not open.
    size_t write(const void* bytes, size_t count);
    void writeText(const char* text);
    void writeUnsigned(unsigned n);
    void writeInt(int n);
    void writeFloat(float x);
    void flush();

    bool isOpen() const { return m_file != platform::kNoFile; }
    uint32_t size() const { return m_size; }
    int lastError() const { return m_error; }

private:
    void refreshSize();

    platform::FileHandle m_file = platform::kNoFile;
    uint32_t m_size = 0;
    int m_error = 0;
};

}  // namespace core
