#include "main/RootCVars.h"

#include "swf/action/action.h"
#include "swf/format/settings.h"

namespace cvars {
CVar* vfsConfig      = declareCVar("vfsConfig", CVAR_STRING, "", 32, "active variant tags of the file system");
CVar* d_windowWidth  = declareCVar("d_windowWidth", CVAR_INT, "1024", 1, "logical screen width");
CVar* d_windowHeight = declareCVar("d_windowHeight", CVAR_INT, "768", 1, "logical screen height");
CVar* d_mutexName    = declareCVar("d_mutexName", CVAR_STRING, "", 32, "single-instance lock name; empty disables the test");
CVar* d_Pause        = declareCVar("d_Pause", CVAR_BOOL, "false", 32, "pass 0 as the frame time");
CVar* d_pauseQuad    = declareCVar("d_pauseQuad", CVAR_BOOL, "true", 32, "draw the pause picture while inactive");
CVar* d_updateSpeed  = declareCVar("d_updateSpeed", CVAR_FLOAT, "1", 32, "frame time multiplier");
CVar* d_DTMax        = declareCVar("d_DTMax", CVAR_FLOAT, "0.1", 16, "upper bound of the frame time in seconds");
// A movie script that runs longer than this is stopped, so it cannot hang
// the game; 0 turns the limit off.
CVar* d_swfScriptTimeLimit = [] {
    CVar* var = declareCVar("d_swfScriptTimeLimit", CVAR_FLOAT, "15", 32,
                            "seconds one run of a movie script may take before it is stopped");
    var->attach([](CVar& v) { swf::set_action_time_limit(v.value.f); });
    return var;
}();
// Off: movies draw as the engine always drew them. On: blend modes, JPEG
// bitmaps and the rest of what the authoring player draws (for previewing
// new content, and for games that ask for it).
CVar* d_swfFullFidelity = [] {
    CVar* var = declareCVar("d_swfFullFidelity", CVAR_BOOL, "false", 32,
                            "draw movies as the authoring player does (blend modes, JPEG bitmaps)");
    var->attach([](CVar& v) { swf::set_full_fidelity(v.value.b); });
    return var;
}();
}  // namespace cvars

namespace {
// Accepted by configuration files and shown by the console; nothing reads them.
[[maybe_unused]] CVar* declaredOnly[] = {
    declareCVar("v_DefaultFont", CVAR_STRING, "debug_font", 32, "default bitmap font"),
    declareCVar("d_FPSCount", CVAR_FLOAT, "60", 32, "kept for older configuration files; no effect"),
    declareCVar("d_dtForced", CVAR_FLOAT, "0", 32, "kept for older configuration files; no effect"),
    declareCVar("d_DebugMode", CVAR_BOOL, "false", 1, "d_DebugMode"),
    declareCVar("d_showDebugInfo", CVAR_BOOL, "false", 32, "kept for older configuration files; no effect"),
    declareCVar("prog_version", CVAR_STRING, "", 32, "the game's version, for configuration files and the console"),
    declareCVar("d_errorAtStart", CVAR_BOOL, "false", 32, "kept for older configuration files; no effect"),
    declareCVar("d_reloadAll", CVAR_BOOL, "false", 32, "kept for older configuration files; no effect"),
    declareCVar("d_rasterX", CVAR_FLOAT, "-1", 32, "kept for older configuration files; no effect"),
    declareCVar("d_rasterY", CVAR_FLOAT, "1", 32, "kept for older configuration files; no effect"),
    declareCVar("dNoSwap", CVAR_BOOL, "false", 32, "kept for older configuration files; no effect"),
    declareCVar("d_filterLog", CVAR_STRING, "", 32, "kept for older configuration files; no effect"),   // kept for the logging entry points
};
}  // namespace
