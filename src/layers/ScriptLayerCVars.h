// Switches of the script and particle layers.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* dNoRender;            // script layers skip drawing
extern CVar* dNoUpdate;            // script layers skip update
extern CVar* d_initScriptLegacy;   // init also runs the layer script
extern CVar* d_noParticles;        // particle layers start no effects
}  // namespace cvars
