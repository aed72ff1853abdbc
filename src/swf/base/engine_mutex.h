// The one lock the SWF player exports: held around a root's advance, key
// notification and player teardown, so that an engine thread that ever
// touches a movie can wait for the player to be between frames.
#pragma once
#include "core/Kest.h"

namespace swf {

Kest::CriticalSection& swf_engine_mutex();

}  // namespace swf
