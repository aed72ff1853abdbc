// Growable byte buffer. Capacity moves in 4096-byte steps; a read-only
// membuf wraps memory it does not own and never grows or frees it.
#pragma once

namespace swf {

class membuf {
 public:
  enum read_only_enum { READ_ONLY };
  static constexpr int BLOCK = 4096;

  membuf() = default;
  membuf(const void* data, int size);                    // copies
  membuf(read_only_enum, const void* data, int size);    // wraps
  membuf(const membuf& other);
  membuf& operator=(const membuf& other);
  ~membuf();

  int   size() const { return m_size; }
  int   capacity() const { return m_capacity; }
  bool  is_read_only() const { return m_read_only; }
  const void* data() const { return m_data; }
  void*       writable_data() { return m_read_only ? nullptr : m_data; }
  unsigned char operator[](int i) const { return static_cast<const unsigned char*>(m_data)[i]; }

  bool resize(int new_size);                 // false for a read-only buffer
  bool append(const void* bytes, int count);
  bool append(const membuf& other) { return append(other.data(), other.size()); }
  void clear();                              // frees an owned block

 private:
  int   m_size = 0;
  int   m_capacity = 0;
  void* m_data = nullptr;
  bool  m_read_only = false;
};

}  // namespace swf
