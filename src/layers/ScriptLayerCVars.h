// Switches of the script layers.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* dNoRender;            // script layers skip drawing
extern CVar* dNoUpdate;            // script layers skip update
extern CVar* d_initScriptLegacy;   // init also runs the layer script
}  // namespace cvars
