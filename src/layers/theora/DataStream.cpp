#include "layers/theora/DataStream.h"

#include <cstring>
#include <mutex>

#include "vfs/VFS.h"

namespace Theora {
namespace {
// Decoders on threads of their own may read the same record (one video in
// two layers), and a record holds one mapping at a time.
std::mutex g_recordLock;
}  // namespace

FileDataStreamRV::FileDataStreamRV(const char* fileName) : m_file(fileName ? VFS::find(fileName) : nullptr) {}

FileDataStreamRV::~FileDataStreamRV() {
    std::lock_guard<std::mutex> lock(g_recordLock);
    if (m_file)
        m_file->close();
}

size_t FileDataStreamRV::read(void* buffer, size_t length) {
    if (!m_file)
        return 0;
    const size_t size = m_file->size();
    if (m_position >= size)
        return 0;
    if (length > size - m_position)
        length = size - m_position;
    if (length == 0)
        return 0;
    std::lock_guard<std::mutex> lock(g_recordLock);
    const char* bytes = m_file->data(uint32_t(m_position), uint32_t(length));
    if (!bytes)
        return 0;
    std::memcpy(buffer, bytes, length);
    m_position += length;
    m_file->close();   // the mapping goes after every read
    return length;
}

bool FileDataStreamRV::atEnd() { return !m_file || m_position + 1 >= m_file->size(); }

size_t MemoryDataStream::read(void* buffer, size_t length) {
    if (m_position >= m_size)
        return 0;
    if (length > m_size - m_position)
        length = m_size - m_position;
    std::memcpy(buffer, m_data + m_position, length);
    m_position += length;
    return length;
}

}  // namespace Theora
