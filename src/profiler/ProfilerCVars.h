// Console variables of the profiler and the statistics overlay.
#pragma once

#include "config/CVar.h"

namespace cvars {
extern CVar* d_profile;             // node named in the overlay title
extern CVar* d_plot;                // 0 no plots; > 0 averages (1/16 scale); < 0 maxima
extern CVar* d_plotsetmax;          // milliseconds at the top of the plot area
extern CVar* d_stats0;              // statistics block of the top slot
extern CVar* d_profilerAvgFrames;   // averaging period of added nodes
extern CVar* d_profileEngine;       // the engine's own steps become nodes
}  // namespace cvars
