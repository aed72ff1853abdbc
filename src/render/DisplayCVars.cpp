/*
 * Declares the display settings as boolean or integer CVars with their defaults, plus two names
 * that are accepted but never read, and reads the logical screen size from integer settings looked
 * up by name with fixed fallbacks.
 */
#include "render/DisplayCVars.h"

namespace cvars {
CVar* d_noFullscreen = declareCVar("d_noFullscreen", CVAR_BOOL, "false", 32, "never switch to fullscreen");
CVar* d_vsyncEnabled = declareCVar("d_vsyncEnabled", CVAR_BOOL, "false", 32, "swap interval 1 (set at start-up)");
CVar* d_activeMonitor = declareCVar("d_activeMonitor", CVAR_INT, "0", 32, "display used for fullscreen");
CVar* d_fullScreenDesktop = declareCVar("d_fullScreenDesktop", CVAR_BOOL, "false", 32,
                                        "fullscreen at the desktop resolution");
}  // namespace cvars

namespace {
// Accepted by configuration files; nothing reads them.
[[maybe_unused]] CVar* declaredOnly[] = {
    declareCVar("d_viewportNegX", CVAR_INT, "0", 32, "kept for older configuration files; no effect"),
    declareCVar("d_viewportNegY", CVAR_INT, "0", 32, "kept for older configuration files; no effect"),
};

// Falls back when the setting is missing or was declared with a type other than CVAR_INT, so a
// d_windowWidth of another type still yields 1024.
int intSetting(const char* name, int fallback) {
    CVar* var = findCVar(name);
    return var && var->type == CVAR_INT ? var->value.i : fallback;
}
}  // namespace

namespace render {
int logicalWidth() { return intSetting("d_windowWidth", 1024); }
int logicalHeight() { return intSetting("d_windowHeight", 768); }
}  // namespace render
