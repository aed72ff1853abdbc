// Settings of the texture code.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* d_resampleTextures;
extern CVar* d_noLoadTextures;
extern CVar* d_noUnloadTextures;
extern CVar* d_unpackDxt;
}  // namespace cvars
