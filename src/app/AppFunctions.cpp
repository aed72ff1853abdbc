// Script functions of the frame loop and the window.
// Registered for scripts only; nothing in the engine calls these directly.

#include "main/Root.h"
#include "main/RootCVars.h"
#include "profiler/Profiler.h"
#include "render/Display.h"
#include "script/Binding.h"

namespace app {

namespace {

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
    if (script::argBool(1) != render::keepAspect())
        aspectTogglePending = true;
    return 0;
}

int setWindowTitle(lua_State*) {
    // A missing argument keeps the stored title; the display applies it
    // now and again whenever the window is re-created.
    render::setWindowTitle(script::argString(1));
    return 0;
}

int toggleProfilers(lua_State*) {
    profiler::toggleProfilers();
    return 0;
}

int toggleStats(lua_State*) {
    profiler::toggleStats();
    return 0;
}

int switchProfiler(lua_State*) {
    profiler::switchProfiler(script::argInt(1));
    return 0;
}

const script::Functions appFunctions{
    {"toggle_pause", togglePause},
    {"set_frame_delay", setFrameDelay},
    {"get_current_tick", getCurrentTick},
    {"switch_aspect", switchAspect},
    {"set_keep_aspect", setKeepAspect},
    {"set_window_title", setWindowTitle},
    {"toggle_profilers", toggleProfilers},
    {"toggle_stats", toggleStats},
    {"dbg_switch_profiler", switchProfiler},
};

}  // namespace

}  // namespace app
