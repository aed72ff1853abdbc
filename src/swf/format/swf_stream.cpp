/*
 * Reads SWF primitives over a base_file while keeping its own byte position and a bit cursor for
 * bit fields. Every byte passes through raw_read, which clips reads to the innermost open tag's
 * end (or the base limit when none is open), zero-fills what it could not get and sets the overrun
 * flag. open_tag pushes a clamped end onto a stack and close_tag pops it and seeks there, so tags
 * nest and must be closed in the order opened.
 */
#include "swf/format/swf_stream.h"

#include <cstring>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/format/settings.h"

namespace swf {

swf_stream::swf_stream(base_file* input) : m_input(input) {
  m_position = input ? input->get_position() : 0;
}

// The innermost open tag bounds reads; with none open, the limit from set_limit applies, by
// default the largest int.
int swf_stream::limit() const {
  return m_tag_stack.empty() ? m_base_limit : m_tag_stack.back();
}

int swf_stream::remaining() const { return m_data_end ? 0 : limit() - m_position; }

int swf_stream::get_tag_end_position() const { return limit(); }

int swf_stream::raw_read(void* dst, int count) {
  if (count <= 0) return 0;
  int allowed = remaining();
  int want = count < allowed ? count : (allowed > 0 ? allowed : 0);
  int got = want > 0 && m_input ? m_input->read_bytes(dst, want) : 0;
  if (got < 0) got = 0;
  // Once the file gives fewer bytes than asked, remaining reports 0, so later reads get zeros
  // without asking the file; a successful set_position clears this.
  if (got < want) m_data_end = true;   // a header may promise more than there is
  m_position += got;
  if (got < count) {
    std::memset(static_cast<char*>(dst) + got, 0, size_t(count - got));
    m_overrun = true;
  }
  return got;
}

uint32_t swf_stream::read_uint(int bits) {
  uint32_t value = 0;
  while (bits > 0) {
    if (m_unused_bits == 0) {
      raw_read(&m_current_byte, 1);
      m_unused_bits = 8;
    }
    int take = bits < m_unused_bits ? bits : m_unused_bits;
    // Bits come from the top of the current byte: with 5 unused bits and take 3, shift 2 selects
    // bits 4 to 2.
    int shift = m_unused_bits - take;
    uint32_t chunk = (uint32_t(m_current_byte) >> shift) & ((1u << take) - 1);
    value = take == 32 ? chunk : (value << take) | chunk;
    m_unused_bits -= take;
    bits -= take;
  }
  return value;
}

int32_t swf_stream::read_sint(int bits) {
  if (bits <= 0) return 0;
  if (bits > 32) bits = 32;
  uint32_t v = read_uint(bits);
  // Sign-extends from the field's top bit: a 3-bit field 0b101 becomes 0xFFFFFFFD, that is -3.
  if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~0u << bits;
  return int32_t(v);
}

uint8_t swf_stream::read_u8() {
  align();
  uint8_t b;
  raw_read(&b, 1);
  return b;
}

uint16_t swf_stream::read_u16() {
  align();
  uint8_t b[2];
  raw_read(b, 2);
  return uint16_t(b[0] | (b[1] << 8));
}

uint32_t swf_stream::read_u32() {
  align();
  uint8_t b[4];
  raw_read(b, 4);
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
  // Seven payload bits per byte, lowest group first, with the high bit set when another byte
  // follows; at most five bytes, so 0x80 0x01 reads as 128.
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

// Compares against the position the file reports, so a seek the file could not complete marks the
// data end and returns false.
bool swf_stream::set_position(int position) {
  align();
  if (!m_input) return false;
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
  // The 64-bit sum keeps a huge length from wrapping; e.g. at position 100 with limit 150, a
  // claimed length of 80 becomes 50.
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
  // Overrun only describes the tag just closed, so it is cleared once the stream is back at that
  // tag's end.
  m_overrun = false;
  align();
}

}  // namespace swf
