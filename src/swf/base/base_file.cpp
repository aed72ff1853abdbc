/*
 * Wraps a byte stream whose every operation is one of eight callbacks sharing an opaque data
 * pointer, and builds typed I/O on top of them: bytes, little-endian integers, IEEE floats,
 * delimited strings, formatted text and bulk copies. Constructors call bind to install the
 * callbacks, and close runs the close callback once before unbinding them all. Every method checks
 * its callback first, so an unbound or closed file reads and writes nothing, sits at position 0
 * and reports end of file. Seek and close results are kept in m_error for get_error.
 */
#include "swf/base/base_file.h"

#include <cstdarg>
#include <cstring>

#include "swf/base/membuf.h"

namespace swf {

base_file::base_file(void* data, read_func r, write_func w, seek_func s, seek_to_end_func se,
                     tell_func t, get_eof_func eof, close_func c) {
  bind(data, r, w, s, se, t, eof, c);
}

// Overwrites all eight callbacks and the data pointer without closing what was bound before.
void base_file::bind(void* data, read_func r, write_func w, seek_func s, seek_to_end_func se,
                     tell_func t, get_eof_func eof, close_func c) {
  m_data = data;
  m_read = r;
  m_write = w;
  m_seek = s;
  m_seek_to_end = se;
  m_tell = t;
  m_get_eof = eof;
  m_close = c;
}

base_file::~base_file() { close(); }

void base_file::close() {
  // A nonzero close result becomes CLOSE_FAILED; zero keeps the earlier error. Unbinding
  // afterwards makes a second close, such as the destructor's after an explicit close, do nothing.
  if (m_close) m_error = m_close(m_data) ? CLOSE_FAILED : m_error;
  bind(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int base_file::read_bytes(void* dst, int bytes) {
  // Returns the callback's count, which can be short at the end of the stream; unbound files and
  // non-positive sizes give 0.
  if (!m_read || bytes <= 0) return 0;
  return m_read(dst, bytes, m_data);
}

int base_file::write_bytes(const void* src, int bytes) {
  if (!m_write || bytes <= 0) return 0;
  return m_write(src, bytes, m_data);
}

uint8_t base_file::read_byte() {
  // Starts at 0, so a failed read returns 0, which cannot be told apart from a real zero byte.
  uint8_t b = 0;
  read_bytes(&b, 1);
  return b;
}

int base_file::write_byte(uint8_t b) { return write_bytes(&b, 1); }

static uint64_t read_le(base_file* f, int n) {
  // Zeroed first, so bytes a short read leaves unfilled become zero high bytes of the result.
  uint8_t bytes[8] = {};
  f->read_bytes(bytes, n);
  uint64_t v = 0;
  // Builds from the last byte down, so the first byte read is least significant: 34 12 gives
  // 0x1234.
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

static void write_le(base_file* f, uint64_t v, int n) {
  uint8_t bytes[8];
  for (int i = 0; i < n; ++i) bytes[i] = uint8_t(v >> (8 * i));
  f->write_bytes(bytes, n);
}

uint16_t base_file::read_le16() { return uint16_t(read_le(this, 2)); }
uint32_t base_file::read_le32() { return uint32_t(read_le(this, 4)); }
uint64_t base_file::read_le64() { return read_le(this, 8); }
void base_file::write_le16(uint16_t v) { write_le(this, v, 2); }
void base_file::write_le32(uint32_t v) { write_le(this, v, 4); }
void base_file::write_le64(uint64_t v) { write_le(this, v, 8); }

float base_file::read_float32() {
  uint32_t bits = read_le32();
  float f;
  // Copies the bits instead of casting, so the value's bit pattern is kept, not converted.
  std::memcpy(&f, &bits, 4);
  return f;
}

double base_file::read_double64() {
  uint64_t bits = read_le64();
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void base_file::write_float32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  write_le32(bits);
}

void base_file::write_double64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  write_le64(bits);
}

// Returns the number of bytes stored, without the delimiter, which is consumed but not stored; -1
// for bad arguments or when no delimiter came within max bytes.
int base_file::read_string(char* dst, int max, char delimiter) {
  if (!dst || max <= 0) return -1;
  for (int i = 0; i < max; ++i) {
    uint8_t b;
    if (read_bytes(&b, 1) != 1) {
      // The stream ran dry: keep what was read, terminated.
      dst[i] = 0;
      // Running out of input counts as success here, even with nothing read.
      return i;
    }
    if (char(b) == delimiter) {
      dst[i] = 0;
      return i;
    }
    dst[i] = char(b);
  }
  // Full buffer: the last byte read is replaced by the terminator. With max 4 and input "abcdef",
  // dst is "abc", the fourth byte is lost and -1 is returned.
  dst[max - 1] = 0;
  return -1;
}

int base_file::write_string(const char* s) {
  if (!s) s = "";
  // The +1 writes the terminator too, so readers can use read_string with delimiter 0; a null
  // string writes a single NUL.
  return write_bytes(s, int(std::strlen(s)) + 1);
}

int base_file::printf(const char* fmt, ...) {
  char buffer[1000];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buffer, sizeof(buffer), fmt, ap);
  va_end(ap);
  if (n < 0) return 0;
  // Longer output is cut to 999 bytes; the terminator is never written.
  if (n >= int(sizeof(buffer))) n = int(sizeof(buffer)) - 1;
  return write_bytes(buffer, n);
}

int base_file::copy_from(base_file* other) {
  if (!other) return 0;
  int copied = 0;
  // Goes one byte at a time and stops at end of file, an error on the source, or a read that
  // returns nothing.
  while (!other->get_eof() && other->get_error() == NO_ERROR) {
    uint8_t b;
    if (other->read_bytes(&b, 1) != 1) break;
    write_byte(b);
    ++copied;
  }
  return copied;
}

int base_file::copy_to(membuf* dst) {
  if (!dst) return 0;
  char buffer[4096];
  int total = 0;
  for (;;) {
    int n = read_bytes(buffer, sizeof(buffer));
    if (n <= 0) break;
    dst->append(buffer, n);
    total += n;
    // A short chunk is taken as the end of the stream, so no further read is tried.
    if (n < int(sizeof(buffer))) break;
  }
  return total;
}

int base_file::copy_bytes(base_file* src, int count) {
  if (!src) return 0;
  char buffer[4096];
  int copied = 0;
  while (copied < count) {
    // Asks for at most one 4096-byte buffer per pass; a count of 0 or less copies nothing.
    int want = count - copied < int(sizeof(buffer)) ? count - copied : int(sizeof(buffer));
    int got = src->read_bytes(buffer, want);
    if (got <= 0) break;
    write_bytes(buffer, got);
    copied += got;
    // A short read ends the copy, and the return value tells the caller how many bytes actually
    // arrived.
    if (got < want) break;
  }
  return copied;
}

// Files without a tell callback always report position 0.
int base_file::get_position() const { return m_tell ? m_tell(m_data) : 0; }

int base_file::set_position(int position) {
  // Unbound files leave m_error as it is and return it.
  if (!m_seek) return m_error;
  m_error = m_seek(position, m_data);
  return m_error;
}

int base_file::go_to_end() {
  if (!m_seek_to_end) return m_error;
  m_error = m_seek_to_end(m_data);
  return m_error;
}

// An unbound file counts as ended, so loops that wait for end of file stop.
bool base_file::get_eof() { return m_get_eof ? m_get_eof(m_data) : true; }

}  // namespace swf
