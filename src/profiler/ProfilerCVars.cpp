#include "profiler/ProfilerCVars.h"

namespace cvars {
CVar* d_profile = declareCVar("d_profile", CVAR_STRING, "", 16,
                              "name of the profiler node, whose childs will be profiled");
CVar* d_plot = declareCVar("d_plot", CVAR_INT, "1", 16,
                           "use 0 to turn plots off, negative to draw maximum values, positive to draw average values");
CVar* d_plotsetmax = declareCVar("d_plotsetmax", CVAR_INT, "5", 16, "set maximum value for plots");
CVar* d_stats0 = declareCVar("d_stats0", CVAR_STRING, "", 16, "name of the first statistics block to be shown");
CVar* d_profilerAvgFrames =
    declareCVar("d_profilerAvgFrames", CVAR_INT, "10", 1, "number of frames to average profiler data");
// Off: the engine times none of its own steps, so the profile overlay lists
// only what the game measures (and draws nothing while that is nothing).
CVar* d_profileEngine = declareCVar("d_profileEngine", CVAR_BOOL, "false", 16,
                                    "time the engine's own steps as profiler nodes");
}  // namespace cvars

namespace {
// Accepted by configuration files and shown by the console; nothing reads them.
[[maybe_unused]] CVar* declaredOnly[] = {
    declareCVar("d_statsColor", CVAR_INT, "0", 16, "colors: 0-black, 1-white, 2-orange, 3-blue"),
    declareCVar("d_selProfile", CVAR_INT, "-1", 16, "index of selected active profiler"),
    declareCVar("d_profileLoadDepth", CVAR_INT, "0", 16, "recursion depth to perform profiling to"),
    declareCVar("d_showTotalProfileLoadinfo", CVAR_BOOL, "false", 16, "show total load profile times"),
};
}  // namespace
