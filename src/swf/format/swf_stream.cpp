#include "swf/format/swf_stream.h"

#include <cstring>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/format/settings.h"

namespace swf {

swf_stream::swf_stream(base_file* input) : m_input(input) {
  m_position = input ? input->get_position() : 0;
}

swf_stream::~swf_stream() { drop_window(); }

int swf_stream::limit() const {
  return m_tag_stack.empty() ? m_base_limit : m_tag_stack.back();
}

int swf_stream::remaining() const { return m_data_end ? 0 : limit() - get_position(); }

// Bytes the window may still hand out: bytes already in the bit buffer count
// as handed out.
int swf_stream::unread_before_limit() const { return m_data_end ? 0 : limit() - m_position; }

int swf_stream::get_tag_end_position() const { return limit(); }

void swf_stream::drop_window() {
  if (m_window_pos < m_window_len && m_input) m_input->set_position(m_position);
  m_window_pos = m_window_len = 0;
}

// Called with the window used up, so the file stands at m_position. Never
// reads past the stream's limit: what follows the movie stays in the file.
bool swf_stream::fill_window() {
  m_window_pos = m_window_len = 0;
  if (!m_input) return false;
  int64_t room = int64_t(m_base_limit) - m_position;
  int want = room < WINDOW_SIZE ? int(room) : WINDOW_SIZE;
  if (want <= 0) return false;
  int got = m_input->read_bytes(m_window, want);
  m_window_len = got > 0 ? got : 0;
  return m_window_len > 0;
}

int swf_stream::raw_read(void* dst, int count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  // Common case: the whole read is in the window and inside the limit.
  if (count <= m_window_len - m_window_pos && count <= unread_before_limit()) {
    std::memcpy(out, m_window + m_window_pos, size_t(count));
    m_window_pos += count;
    m_position += count;
    return count;
  }
  int allowed = unread_before_limit();
  int want = count < allowed ? count : (allowed > 0 ? allowed : 0);
  int got = 0;
  while (got < want) {
    if (m_window_pos == m_window_len) {
      if (want - got >= WINDOW_SIZE && m_input) {
        // A large block (bitmap data) goes straight to its destination.
        int n = m_input->read_bytes(out + got, want - got);
        got += n > 0 ? n : 0;
        break;
      }
      if (!fill_window()) break;
    }
    int n = want - got < m_window_len - m_window_pos ? want - got : m_window_len - m_window_pos;
    std::memcpy(out + got, m_window + m_window_pos, size_t(n));
    m_window_pos += n;
    got += n;
  }
  if (got < want) m_data_end = true;   // a header may promise more than there is
  m_position += got;
  if (got < count) {
    std::memset(out + got, 0, size_t(count - got));
    m_overrun = true;
  }
  return got;
}

inline uint8_t swf_stream::next_byte() {
  if (m_window_pos < m_window_len && m_position < limit() && !m_data_end) {
    ++m_position;
    return m_window[m_window_pos++];
  }
  uint8_t b;
  raw_read(&b, 1);
  return b;
}

// Several bytes are loaded at once while the window and the limit allow;
// near either, one at a time with the usual limit handling.
void swf_stream::load_bits(int bits) {
  int available = m_window_len - m_window_pos;
  int room = unread_before_limit();
  if (room < available) available = room;
  int whole = (64 - m_unused_bits) / 8;
  int take = whole < available ? whole : available;
  for (int i = 0; i < take; ++i) m_bits = (m_bits << 8) | m_window[m_window_pos + i];
  m_window_pos += take;
  m_position += take;
  m_unused_bits += 8 * take;
  while (m_unused_bits < bits) {
    m_bits = (m_bits << 8) | next_byte();
    m_unused_bits += 8;
  }
}

// Bytes loaded for bit fields but not used go back to the window, so byte
// reads go on right after the last bit field, as the format wants.
void swf_stream::return_unused_bytes() {
  int back = m_unused_bits / 8;
  m_unused_bits = 0;
  if (back <= m_window_pos) {
    m_window_pos -= back;
    m_position -= back;
    return;
  }
  // The window moved on since those bytes were loaded: seek back to them.
  int target = m_position - back;
  m_window_pos = m_window_len = 0;
  if (m_input) m_input->set_position(target);
  m_position = target;
}

// Past 32 bits the high bits fall off, as with any 32-bit value.
uint32_t swf_stream::read_uint(int bits) {
  if (bits <= 0) return 0;
  if (bits > 32) {
    read_uint(bits - 32);
    bits = 32;
  }
  if (m_unused_bits < bits) load_bits(bits);
  m_unused_bits -= bits;
  return uint32_t((m_bits >> m_unused_bits) & ((uint64_t(1) << bits) - 1));
}

int32_t swf_stream::read_sint(int bits) {
  if (bits <= 0) return 0;
  if (bits > 32) bits = 32;
  uint32_t v = read_uint(bits);
  if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~0u << bits;
  return int32_t(v);
}

// The usual case, a value wholly inside the window and the limit, takes no
// call; the rest goes through raw_read with its limit handling.
const uint8_t* swf_stream::take_aligned(int count) {
  align();
  if (count > m_window_len - m_window_pos || count > unread_before_limit()) return nullptr;
  const uint8_t* p = m_window + m_window_pos;
  m_window_pos += count;
  m_position += count;
  return p;
}

uint8_t swf_stream::read_u8() {
  if (const uint8_t* p = take_aligned(1)) return p[0];
  uint8_t b;
  raw_read(&b, 1);
  return b;
}

uint16_t swf_stream::read_u16() {
  uint8_t tmp[2];
  const uint8_t* b = take_aligned(2);
  if (!b) {
    raw_read(tmp, 2);
    b = tmp;
  }
  return uint16_t(b[0] | (b[1] << 8));
}

uint32_t swf_stream::read_u32() {
  uint8_t tmp[4];
  const uint8_t* b = take_aligned(4);
  if (!b) {
    raw_read(tmp, 4);
    b = tmp;
  }
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

float swf_stream::read_float() {
  uint32_t bits = read_u32();
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

double swf_stream::read_double() {
  uint64_t lo = read_u32();
  uint64_t hi = read_u32();
  uint64_t bits = (hi << 32) | lo;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

uint32_t swf_stream::read_encoded_u32() {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t b = read_u8();
    value |= uint32_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  return value;
}

int swf_stream::read_bytes(void* dst, int count) {
  align();
  return raw_read(dst, count);
}

void swf_stream::skip_bytes(int count) {
  align();
  if (count <= 0) return;
  int allowed = remaining();
  if (count > allowed) {
    m_overrun = true;
    count = allowed > 0 ? allowed : 0;
  }
  set_position(m_position + count);
}

void swf_stream::read_string(base_string* out) {
  align();
  char chunk[64];
  int n = 0;
  out->clear();
  for (;;) {
    uint8_t c;
    if (raw_read(&c, 1) != 1 || c == 0) break;
    chunk[n++] = char(c);
    if (n == int(sizeof(chunk))) {
      *out += base_string(chunk, n);
      n = 0;
    }
  }
  if (n) *out += base_string(chunk, n);
}

void swf_stream::read_string_with_length(base_string* out) {
  int len = read_u8();
  out->clear();
  for (int i = 0; i < len; ++i) {
    uint8_t c;
    if (raw_read(&c, 1) != 1) break;
    if (c) *out += char(c);
  }
}

bool swf_stream::set_position(int position) {
  align();
  if (!m_input) return false;
  // Inside the window (closing a tag, skipping a little): no file seek.
  int window_start = m_position - m_window_pos;
  if (position >= window_start && position <= window_start + m_window_len) {
    m_window_pos = position - window_start;
    m_position = position;
    m_data_end = false;
    return true;
  }
  m_window_pos = m_window_len = 0;
  int err = m_input->set_position(position);
  m_position = m_input->get_position();
  bool reached = err == 0 && m_position == position;
  m_data_end = !reached;
  return reached;
}

int swf_stream::open_tag(int* length) {
  align();
  uint16_t header = read_u16();
  int code = header >> 6;
  uint32_t len = header & 0x3F;
  if (len == 0x3F) len = read_u32();
  // A tag may not claim more than what encloses it.
  int64_t end = int64_t(m_position) + len;
  if (end > limit()) end = limit();
  if (end < m_position) end = m_position;
  m_tag_stack.push_back(int(end));
  if (length) *length = int(end - m_position);
  SWF_TRACE_PARSE("---------------tag type = %d, tag length = %d\n", code, int(len));
  return code;
}

void swf_stream::close_tag() {
  if (m_tag_stack.empty()) return;
  int end = m_tag_stack.back();
  m_tag_stack.pop_back();
  if (m_position != end) SWF_TRACE_PARSE("tag is not correctly read, tag length is not respected\n");
  set_position(end);
  m_overrun = false;
  align();
}

}  // namespace swf
