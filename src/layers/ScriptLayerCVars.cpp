/*
 * Declares the four boolean switches that the script and particle layers read, all false by
 * default, each through a namespace-scope initialiser; two more names are declared only into an
 * array that no code reads.
 */
#include "layers/ScriptLayerCVars.h"

namespace cvars {
CVar* dNoRender = declareCVar("dNoRender", CVAR_BOOL, "false", 32, "script layers skip drawing");
CVar* dNoUpdate = declareCVar("dNoUpdate", CVAR_BOOL, "false", 32, "script layers skip update");
CVar* d_initScriptLegacy =
    declareCVar("d_initScriptLegacy", CVAR_BOOL, "false", 32, "init also runs the layer script");
CVar* d_noParticles = declareCVar("d_noParticles", CVAR_BOOL, "false", 32, "particle layers start no effects");
}  // namespace cvars

namespace {
// Accepted by configuration files; nothing reads them.
[[maybe_unused]] CVar* declaredOnly[] = {
    declareCVar("d_logEventsElements", CVAR_BOOL, "false", 32, "kept for older configuration files; no effect"),
    declareCVar("d_logCharEvents", CVAR_BOOL, "true", 32, "kept for older configuration files; no effect"),
};
}  // namespace
