// Engine script functions of the application core that need no later
// subsystem: pause, frame delay, tick, aspect toggles, window title.
#pragma once

#include <string>

namespace app {

// The title stored by set_window_title; the display applies it to the
// window (and again whenever the window is re-created).
const std::string& windowTitle();

// The keep-aspect flag as last asked for by set_keep_aspect; the display
// owns the real flag once it exists and inverts this one when it toggles.
bool keepAspectRequested();
void setKeepAspectState(bool on);

}  // namespace app
