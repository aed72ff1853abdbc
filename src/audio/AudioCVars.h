// Switches of the audio subsystem.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* d_noSound;   // playSound does nothing
}
