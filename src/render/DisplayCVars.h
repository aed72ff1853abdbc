// Settings of the display, plus access to the logical screen size (declared
// with the application root's settings, looked up by name here).
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* d_noFullscreen;
extern CVar* d_vsyncEnabled;
extern CVar* d_activeMonitor;
extern CVar* d_fullScreenDesktop;
}  // namespace cvars

namespace render {
int logicalWidth();    // d_windowWidth, 1024 where it is not declared
int logicalHeight();   // d_windowHeight, 768 where it is not declared
}  // namespace render
