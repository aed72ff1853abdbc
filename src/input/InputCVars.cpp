/*
 * Registers the three input settings during static initialization, each with its name, type,
 * default value and help text.
 */
#include "input/InputCVars.h"

namespace cvars {
CVar* s_FocusScriptHandler = declareCVar("s_FocusScriptHandler", CVAR_STRING, "on_change_focus", 32,
                                         "script function called with true/false on focus changes");
CVar* d_updateInactive = declareCVar("d_updateInactive", CVAR_BOOL, "false", 32,
                                     "keep running at full speed without input focus");
CVar* d_logEvents = declareCVar("d_logEvents", CVAR_BOOL, "false", 32, "kept for older configuration files; no effect");
}  // namespace cvars
