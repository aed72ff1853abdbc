// Settings of the input listeners.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* s_FocusScriptHandler;   // script function told about focus changes
extern CVar* d_updateInactive;       // true: losing focus does not pause the game
extern CVar* d_logEvents;            // accepted; nothing reads it
}  // namespace cvars
