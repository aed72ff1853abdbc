// Reader of SWF data over a base_file.
//
// Every tag is read through open_tag/close_tag. While a tag is open no read
// goes past its end: a read that would returns zeros for the missing part and
// marks the stream as overrun, so a damaged tag can never read into the next
// one. close_tag always leaves the stream exactly at the tag's end.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/base/base_string.h"

namespace swf {

class base_file;

class swf_stream {
 public:
  explicit swf_stream(base_file* input);

  // Bit fields, most significant bit first.
  bool     read_bit() { return read_uint(1) != 0; }
  uint32_t read_uint(int bits);
  int32_t  read_sint(int bits);
  void     align() { m_unused_bits = 0; }

  // Byte-aligned values (little-endian); each first drops leftover bits.
  uint8_t  read_u8();
  int8_t   read_s8() { return int8_t(read_u8()); }
  uint16_t read_u16();
  int16_t  read_s16() { return int16_t(read_u16()); }
  uint32_t read_u32();
  int32_t  read_s32() { return int32_t(read_u32()); }
  float    read_fixed() { return float(read_s32() / 65536.0); }
  float    read_float();
  double   read_double();
  uint32_t read_encoded_u32();
  int      read_bytes(void* dst, int count);  // zero-fills what the tag lacks
  void     skip_bytes(int count);

  void read_string(base_string* out);              // NUL-terminated
  void read_string_with_length(base_string* out);  // 8-bit count, NULs skipped

  // Tags.
  int  open_tag(int* length = nullptr);   // returns the tag code
  void close_tag();
  int  get_tag_end_position() const;
  int  get_tag_depth() const { return m_tag_stack.size(); }

  int  get_position() const { return m_position; }
  bool set_position(int position);
  int  remaining() const;                 // bytes before the limit (0 once the data ran out)
  bool at_end() const { return remaining() <= 0; }
  bool overrun() const { return m_overrun; }   // a read hit a limit
  void set_limit(int end) { m_base_limit = end; }

  base_file* get_file() const { return m_input; }

 private:
  int limit() const;
  int raw_read(void* dst, int count);

  base_file*  m_input;
  uint8_t     m_current_byte = 0;
  int         m_unused_bits = 0;
  int         m_position = 0;
  int         m_base_limit = 0x7FFFFFFF;
  bool        m_overrun = false;
  bool        m_data_end = false;   // the file itself had no more bytes
  array<int>  m_tag_stack;
};

}  // namespace swf
