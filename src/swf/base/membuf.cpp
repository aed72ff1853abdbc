/*
 * Keeps a byte block whose capacity is rounded up to whole BLOCK steps and whose size may be
 * smaller. Owned blocks come from malloc-family calls and are freed by clear or the destructor. A
 * read-only membuf points at caller memory, so resize and append refuse to change it. Copies
 * always own their bytes, even when the source was read-only.
 */
#include "swf/base/membuf.h"

#include <cstdlib>
#include <cstring>

namespace swf {

membuf::membuf(const void* data, int size) { append(data, size); }

// A negative size is clamped to 0. Capacity equals size, so the wrapped memory is never written
// past its end.
membuf::membuf(read_only_enum, const void* data, int size)
    : m_size(size < 0 ? 0 : size), m_capacity(m_size),
      m_data(const_cast<void*>(data)), m_read_only(true) {}

membuf::membuf(const membuf& other) { append(other.data(), other.size()); }

membuf& membuf::operator=(const membuf& other) {
  if (&other != this) {
    clear();
    append(other.data(), other.size());
  }
  return *this;
}

membuf::~membuf() { clear(); }

void membuf::clear() {
  if (!m_read_only) std::free(m_data);
  m_data = nullptr;
  m_size = m_capacity = 0;
  // After clear the buffer is owned and empty again, so a former read-only membuf can grow.
  m_read_only = false;
}

bool membuf::resize(int new_size) {
  if (m_read_only || new_size < 0) return false;
  // A request for 0 bytes still keeps one block.
  int wanted = ((new_size + BLOCK - 1) / BLOCK) * BLOCK;
  if (wanted == 0) wanted = BLOCK;
  if (wanted != m_capacity) {
    void* block = std::realloc(m_data, size_t(wanted));
    if (!block) return false;
    m_data = block;
    m_capacity = wanted;
  }
  m_size = new_size;
  return true;
}

bool membuf::append(const void* bytes, int count) {
  // Zero bytes succeed unless the buffer is read-only. A negative count always fails.
  if (count <= 0) return count == 0 && !m_read_only;
  int old = m_size;
  const char* src = static_cast<const char*>(bytes);
  const char* base = static_cast<const char*>(m_data);
  // The source may lie inside this buffer, as in appending a buffer to itself. realloc can move
  // the block, so the offset is kept and the pointer is rebuilt after resize.
  bool inside = base && src >= base && src < base + m_size;
  long offset = inside ? long(src - base) : 0;
  if (!resize(old + count)) return false;
  if (inside) src = static_cast<const char*>(m_data) + offset;
  // memmove rather than memcpy, because a rebuilt source can overlap the destination.
  std::memmove(static_cast<char*>(m_data) + old, src, size_t(count));
  return true;
}

}  // namespace swf
