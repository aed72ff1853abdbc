// The per-frame cost of the profiler: a frame with 50 profiler nodes
// entered (nested three deep, several calls each), statistics lines, both
// overlays drawn (the profile rows with their 50 plot lines, and the
// statistics block) and the frame start and end, against the same frame
// without any of it. Each iteration runs one frame of each kind in turn;
// the reported time is the profiled frame's, and the counters give the bare
// frame, the difference and the ratio.
//   ...Gl           the overlays drawn in an offscreen GL context (SDL
//                   offscreen driver) in a bitmap font without texture,
//                   glFinish per frame
//   ...OverlaysOff  the same frames with both overlays off: the nodes and
//                   statistics lines alone
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "config/CVar.h"
#include "profiler/Profiler.h"
#include "profiler/ProfilerCVars.h"
#include "profiler/Stats.h"
#include "profiler/overlay/ProfilerOverlay.h"
#include "render/Display.h"
#include "render/GL.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/TextDraw.h"

namespace {

constexpr int kNodes = 50;

bool openDisplay() {
    static bool ok = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return render::initDisplay();
    }();
    return ok;
}

// "debug_font": printable ASCII, 7 x 12 glyphs.
void makeFont() {
    if (render::findFont("debug_font"))
        return;
    render::BitmapFont* font = render::addFont("debug_font");
    for (uint32_t c = 32; c < 127; ++c) {
        render::Glyph g;
        g.code = c;
        g.width = c == ' ' ? 0 : 7;
        g.height = c == ' ' ? 0 : 12;
        g.advance = 8;
        font->glyphs[c] = g;
    }
    font->fontHeight = 16;
    font->loaded = true;
}

profiler::ProfilerNode* g_nodes[kNodes];

// The game's share of a frame: 40 lines of text, the same in both kinds.
void gameWork(bool profiled) {
    static const std::u16string line = u"The game's own drawing of this frame, forty lines of it";
    const render::BitmapFont* font = render::findFont("debug_font");
    for (int i = 0; i < 40; ++i) {
        if (profiled) {
            // Nodes i, i + 10 and i + 20 nested; the later ones once each.
            profiler::ProfileScope a(g_nodes[i % 10]);
            profiler::ProfileScope b(g_nodes[10 + i % 10]);
            profiler::ProfileScope c(g_nodes[20 + i % 10]);
            render::drawText(font, 300, 100 + i * 14, line, render::Rgba{200, 200, 200, 255});
        } else {
            render::drawText(font, 300, 100 + i * 14, line, render::Rgba{200, 200, 200, 255});
        }
    }
    if (profiled)
        for (int i = 30; i < kNodes; ++i) {
            profiler::ProfileScope scope(g_nodes[i]);
        }
}

void frame(bool profiled) {
    if (profiled) {
        profiler::resetStatsLines();
        profiler::profilerBeginFrame();
    }
    render::clearFrame(false);
    gameWork(profiled);
    if (profiled) {
        static const int stats = profiler::registerStatsBlock("stats");
        {
            profiler::StatsBlockScope scope(stats);
            for (int i = 0; i < 8; ++i)
                profiler::addStatsLine("layer", i);
        }
        profiler::recordFrameBatches();
        profiler::drawProfilerOverlays();
    }
    glFinish();
    if (profiled)
        profiler::profilerEndFrame();
}

void profiledVsBare(benchmark::State& state, bool overlays) {
    if (!openDisplay())
        return state.SkipWithError("no GL context");
    makeFont();
    for (int i = 0; i < kNodes; ++i)
        if (!g_nodes[i])
            g_nodes[i] = profiler::addProfilerNode(("bench node " + std::to_string(i)).c_str());
    if (profiler::profileOverlayOn() != overlays)
        profiler::toggleProfilers();
    if (profiler::statsOverlayOn() != overlays)
        profiler::toggleStats();
    for (int i = 0; i < 20; ++i)   // the driver compiles its pipeline first
        frame(true), frame(false);
    using clock = std::chrono::steady_clock;
    double profiledSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        frame(true);
        const auto t1 = clock::now();
        frame(false);
        const auto t2 = clock::now();
        const double profiled = std::chrono::duration<double>(t1 - t0).count();
        profiledSeconds += profiled;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(profiled);
    }
    const double frames = double(state.iterations());
    state.counters["nodes"] = kNodes;
    state.counters["active"] = profiler::activeNodeCount();
    state.counters["profiled_us"] = profiledSeconds / frames * 1e6;
    state.counters["bare_us"] = bareSeconds / frames * 1e6;
    state.counters["cost_us"] = (profiledSeconds - bareSeconds) / frames * 1e6;
    state.counters["profiled/bare"] = bareSeconds > 0 ? profiledSeconds / bareSeconds : 0;
}

void BM_ProfiledFrameVsBareFrameGl(benchmark::State& state) { profiledVsBare(state, true); }
void BM_ProfiledFrameVsBareFrameOverlaysOff(benchmark::State& state) { profiledVsBare(state, false); }

BENCHMARK(BM_ProfiledFrameVsBareFrameGl)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfiledFrameVsBareFrameOverlaysOff)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
