/*
 * Loads action bytecode into a buffer from a stream, a sized block or a byte array, and ends it
 * with a zero byte when it lacks one. Every opcode takes one byte, and an opcode of 0x80 or above
 * is followed by a little-endian 16-bit length and that many bytes. action_count walks the same
 * layout.
 */
#include "swf/format/action_buffer.h"

#include "swf/format/swf_stream.h"

namespace swf {

// Stops after the zero opcode, which it keeps, or when the stream ends or a payload is cut short.
// The last two cases append a terminator.
void action_buffer::read(swf_stream* in) {
  m_buffer.clear();
  for (;;) {
    if (in->at_end()) break;
    uint8_t op = in->read_u8();
    m_buffer.append(&op, 1);
    if (op == 0) return;
    if (op >= 0x80) {
      uint16_t length = in->read_u16();
      // The length is stored again low byte first, which is how action_count reads it back.
      uint8_t len_bytes[2] = {uint8_t(length), uint8_t(length >> 8)};
      m_buffer.append(len_bytes, 2);
      unsigned char chunk[256];
      int left = length;
      while (left > 0 && !in->at_end()) {
        int n = left < int(sizeof(chunk)) ? left : int(sizeof(chunk));
        in->read_bytes(chunk, n);
        m_buffer.append(chunk, n);
        left -= n;
      }
      if (left > 0) break;
    }
  }
  terminate();
}

void action_buffer::read_block(swf_stream* in, int size) {
  m_buffer.clear();
  unsigned char chunk[256];
  while (size > 0 && !in->at_end()) {
    int n = size < int(sizeof(chunk)) ? size : int(sizeof(chunk));
    in->read_bytes(chunk, n);
    m_buffer.append(chunk, n);
    size -= n;
  }
  // The terminator is added only when the data is empty or does not already end in zero.
  if (m_buffer.size() == 0 || data()[m_buffer.size() - 1] != 0) terminate();
}

void action_buffer::set_code(const unsigned char* bytes, int size) {
  m_buffer.clear();
  if (bytes && size > 0) m_buffer.append(bytes, size);
  if (m_buffer.size() == 0 || data()[m_buffer.size() - 1] != 0) terminate();
}

void action_buffer::terminate() {
  uint8_t end = 0;
  m_buffer.append(&end, 1);
}

// Counts opcodes up to the first zero, or up to a length field that runs past the end. For
// example, 96 03 00 xx xx xx 00 counts 1.
int action_buffer::action_count() const {
  int count = 0;
  for (int pos = 0; pos < size();) {
    uint8_t op = data()[pos];
    if (op == 0) break;
    ++count;
    pos += 1;
    if (op >= 0x80) {
      if (pos + 2 > size()) break;
      pos += 2 + (data()[pos] | (data()[pos + 1] << 8));
    }
  }
  return count;
}

}  // namespace swf
