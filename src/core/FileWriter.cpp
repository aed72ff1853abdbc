/*
 * Wraps a host file handle for writing and stores the host's error code after each open and write
 * instead of throwing. After each successful open and each write it re-reads the file size, so
 * size() follows the file on disk. The text, integer and float helpers format into a local buffer
 * and pass it through write.
 */
#include "core/FileWriter.h"

#include <cstdio>
#include <cstring>

namespace core {

FileWriter::FileWriter(const char* path, bool append) { open(path, append); }

FileWriter::~FileWriter() { close(); }

bool FileWriter::open(const char* path, bool append) {
    // An open writer ignores the new path and mode, and keeps writing to its current file.
    if (isOpen())
        return true;
    if (!path) {
        m_error = platform::kErrorInvalidHandle;
        return false;
    }
    int error = 0;
    m_file = platform::openFile(path, append ? platform::OpenMode::Append
                                             : platform::OpenMode::Truncate, error);
    m_error = error;
    if (!isOpen())
        return false;
    refreshSize();
    return true;
}

void FileWriter::close() {
    if (!isOpen())
        return;
    platform::closeFile(m_file);
    m_file = platform::kNoFile;
}

size_t FileWriter::write(const void* bytes, size_t count) {
    if (!isOpen()) {
        m_error = platform::kErrorInvalidHandle;
        return 0;
    }
    int error = 0;
    long written = platform::writeFile(m_file, bytes, count, error);
    m_error = error;
    refreshSize();
    // A failed or negative host result counts as zero bytes written.
    return written > 0 ? size_t(written) : 0;
}

void FileWriter::writeText(const char* text) {
    if (text)
        write(text, strlen(text));
}

void FileWriter::writeUnsigned(unsigned n) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%u", n);
    writeText(buffer);
}

void FileWriter::writeInt(int n) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%i", n);
    writeText(buffer);
}

void FileWriter::writeFloat(float x) {
    char buffer[64];
    // Three decimals always: 1.5f is written as "1.500".
    snprintf(buffer, sizeof buffer, "%.3f", double(x));
    writeText(buffer);
}

void FileWriter::flush() {
    if (isOpen())
        platform::flushFile(m_file);
}

void FileWriter::refreshSize() {
    uint64_t size = 0;
    if (platform::fileSize(m_file, size))
        m_size = uint32_t(size);
}

}  // namespace core
