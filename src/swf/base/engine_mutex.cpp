#include "swf/base/engine_mutex.h"

namespace swf {

Kest::CriticalSection& swf_engine_mutex() {
  static Kest::CriticalSection mutex;   // made on first use, before any player
  return mutex;
}

}  // namespace swf
