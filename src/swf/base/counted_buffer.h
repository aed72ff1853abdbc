// A reference-counted membuf, for blocks of bytes with several owners
// (action buffers are shared by frames, clips and script functions).
#pragma once
#include "swf/base/membuf.h"
#include "swf/base/ref_counted.h"

namespace swf {

class counted_buffer : public ref_counted {
 public:
  membuf m_buffer;
};

}  // namespace swf
