// Script functions of the display, and the window functions of the frame
// loop that act on the window (toggle_fullscreen, is_fullscreen,
// set_cursor_pos_).
#include <SDL.h>

#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "script/Binding.h"

namespace {

using namespace render;

int getFrameY(lua_State*) {
    script::pushNumber(frameOffsetY());
    return 1;
}

// Overwrites the fit's barHeight with the first argument, replacing whatever computeDesktopFit
// derived; pushes nothing back to the script.
int fry(lua_State*) {
    displayState().fit.barHeight = script::argInt(1);
    return 0;
}

int isKeepAspect(lua_State*) {
    script::pushBool(keepAspect());
    return 1;
}

int isWidescreen(lua_State*) {
    const DisplayState& d = displayState();
    // The zero test avoids dividing by zero; a ratio above 1.4 counts as wide, so 1920 x 1080
    // (about 1.78) is wide and 1280 x 1024 (1.25) is not.
    script::pushBool(d.desktopHeight != 0 && float(d.desktopWidth) / float(d.desktopHeight) > 1.4f);
    return 1;
}

int isWindowedModeSupported(lua_State*) {
    const DisplayState& d = displayState();
    // Both sides must be strictly larger, so a desktop of exactly 1024 x 768 reports false.
    script::pushBool(d.desktopWidth > 1024 && d.desktopHeight > 768);
    return 1;
}

int makeScreenshot(lua_State*) {
    writeScreenshot();
    return 0;
}

int setVsync(lua_State*) {
    (void)script::argBool(1);   // the swap interval is fixed at start-up
    return 0;
}

int clearViewport(lua_State*) { return 0; }

int toggleFullscreen(lua_State*) {
    bool on = script::argBool(1);
    // setFullscreen runs only when the requested state differs, so asking for the current state
    // does nothing.
    if (on != isFullscreen())
        setFullscreen(on);
    return 0;
}

int isFullscreenScript(lua_State*) {
    script::pushBool(isFullscreen());
    return 1;
}

int setCursorPos(lua_State*) {
    int x = script::argInt(1), y = script::argInt(2);
    const DisplayState& d = displayState();
    // Scaling applies only when fullscreen at the desktop resolution: on 1920 x 1080, (512, 384)
    // becomes (960, 540).
    scaleCursorPosition(x, y, isFullscreen() && cvars::d_fullScreenDesktop->value.b, d.desktopWidth,
                        d.desktopHeight);
    // Without a window the position is scaled but never applied.
    if (d.window)
        SDL_WarpMouseInWindow(d.window, x, y);
    return 0;
}

// Maps each script name to its handler; each handler's return value is the number of values it
// pushed.
const script::Functions displayFunctions{
    {"_get_frameY", getFrameY},
    {"fry", fry},
    {"is_keep_aspect", isKeepAspect},
    {"is_widescreen", isWidescreen},
    {"is_windowed_mode_supported", isWindowedModeSupported},
    {"make_screenshot", makeScreenshot},
    {"set_vsync", setVsync},
    {"clear_viewport", clearViewport},
    {"toggle_fullscreen", toggleFullscreen},
    {"is_fullscreen", isFullscreenScript},
    {"set_cursor_pos_", setCursorPos},
};

}  // namespace
