// Script functions of the frame loop and the window.
#include "app/AppFunctions.h"

#include "main/Root.h"
#include "main/RootCVars.h"
#include "script/Binding.h"

namespace app {

namespace {

std::string title;
bool keepAspect = false;

int togglePause(lua_State*) {
    setFromText(*cvars::d_Pause, cvars::d_Pause->value.b ? "false" : "true");   // runs its callback
    return 0;
}

int setFrameDelay(lua_State*) {
    frameDelayMs = script::argInt(1);
    return 0;
}

int getCurrentTick(lua_State*) {
    script::pushNumber(0);
    return 1;
}

int switchAspect(lua_State*) {
    (void)script::argBool(1);
    aspectTogglePending = true;
    return 0;
}

int setKeepAspect(lua_State*) {
    if (script::argBool(1) != keepAspect)
        aspectTogglePending = true;
    return 0;
}

int setWindowTitle(lua_State*) {
    if (const char* text = script::argString(1))
        title = text;
    return 0;
}

const script::Functions appFunctions{
    {"toggle_pause", togglePause},
    {"set_frame_delay", setFrameDelay},
    {"get_current_tick", getCurrentTick},
    {"switch_aspect", switchAspect},
    {"set_keep_aspect", setKeepAspect},
    {"set_window_title", setWindowTitle},
};

}  // namespace

const std::string& windowTitle() { return title; }
bool keepAspectRequested() { return keepAspect; }
void setKeepAspectState(bool on) { keepAspect = on; }

}  // namespace app
