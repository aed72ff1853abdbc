/*
 * Defines the d_noSound switch, false by default, which makes playSound do nothing.
 */
#include "audio/AudioCVars.h"

namespace cvars {
CVar* d_noSound = declareCVar("d_noSound", CVAR_BOOL, "false", 32, "no sound is played");
}
