// Settings read by the application root and its frame loop.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* vfsConfig;
extern CVar* d_windowWidth;
extern CVar* d_windowHeight;
extern CVar* d_mutexName;
extern CVar* d_Pause;
extern CVar* d_pauseQuad;
extern CVar* d_updateSpeed;
extern CVar* d_DTMax;
extern CVar* d_swfScriptTimeLimit;
extern CVar* d_swfFullFidelity;
}  // namespace cvars
