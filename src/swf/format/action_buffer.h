// A block of ActionScript bytecode as read from a DoAction, DoInitAction,
// button or clip-event record. The interpreter runs it; loading only copies
// the bytes, shared by reference between frames, clips and functions.
#pragma once
#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/base/membuf.h"
#include "swf/base/ref_counted.h"

namespace swf {

class swf_stream;

class action_buffer : public ref_counted {
 public:
  // Copies actions up to and including the end action (opcode 0); actions
  // from 0x80 up carry a 16-bit length and that many bytes. Reading never
  // passes the stream's limit, and a block cut short is closed with an end
  // action so that it always terminates.
  void read(swf_stream* in);
  // Takes up to size bytes as one block (clip-event handlers).
  void read_block(swf_stream* in, int size);

  int size() const { return m_buffer.size(); }
  const unsigned char* data() const { return static_cast<const unsigned char*>(m_buffer.data()); }
  int action_count() const;          // actions before the end action
  // Takes the bytes as they are (tests, native code); an end action is
  // appended when the bytes lack one.
  void set_code(const unsigned char* bytes, int size);

  // The constant dictionary: filled by the first ConstantPool action run in
  // this buffer (its position is kept; -1 until then), then left alone.
  array<base_string> m_dictionary;
  int                m_decl_dict_processed_at = -1;

 private:
  void terminate();
  membuf m_buffer;
};

}  // namespace swf
