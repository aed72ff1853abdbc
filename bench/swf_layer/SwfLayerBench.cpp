// One frame of a SWF layer next to the same root driven bare, on a movie of
// 300 clips: the layer's update (advance, with the mouse search under a
// pointer that lies over the bottom clip, so every clip is tried) and
// render, against root->advance and begin_display / display / end_display
// called directly. Each iteration runs a layer pass and a bare pass of two
// frames each (one loop of the clips' timelines) in turn; the reported time
// is the layer's, per frame, and the counters give the bare time and the
// ratio.
//   ...Gl           the OpenGL render handler in an offscreen context
//                   (SDL offscreen driver), glFinish after every frame
//   ...NullHandler  a handler that draws nothing: advance, mouse search and
//                   the display-list walk alone
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "layers/RenderLayerSWF.h"
#include "bench/BenchDisplay.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GL.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/display/handler_mask_renderer.h"
#include "swf/render/null_handler.h"
#include "swf/render/render_handler_ogl.h"
#include "swf/format/settings.h"
#include "swf/vm/player.h"
#include "swfbuild/Movie.h"

namespace {

using namespace swfbuild;

constexpr int kColumns = 20, kRows = 15, kClips = kColumns * kRows;
constexpr int kCell = 50;                        // px per clip on the stage
constexpr float kFrameTime = 1.0f / 30;

// The stage is the logical screen. Each clip (depth 1 at the top left, row
// by row) holds a 30 x 30 px square that its second frame moves 4 px down.
Bytes buildMovie(int width, int height) {
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(width), px(height))).frameRate(30);
    m.defineShape(1, Shape::filledRect(0, 0, px(30), px(30), {40, 140, 220, 255}), 3);
    Sprite clip;
    clip.place(1, 1).showFrame();
    Place down = Place::moveAt(1);
    down.matrix = Matrix::translate(0, px(4));
    clip.place(down).showFrame();
    m.defineSprite(2, clip);
    for (int i = 0; i < kClips; ++i)
        m.place(2, uint16_t(i + 1), Matrix::translate(px((i % kColumns) * kCell + 10), px((i / kColumns) * kCell + 10)));
    m.showFrame();
    return m.bytes();
}

Bytes g_movie;

swf::base_file* openMovie(const char* path) {
    if (std::string(path) != "clips.swf")
        return nullptr;
    return new swf::base_file(swf::base_file::memory_buffer, int(g_movie.size()), g_movie.data());
}

// The engine's player set-up around one layer, made once per process.
struct Scene {
    swf::gc_ptr<swf::player> player = new swf::player;
    std::unique_ptr<RenderLayerSWF> layer;
    swf::render_handler* ogl = nullptr;          // null without a GL context
    swf::null_handler null;
    swf::engine_texture_bridge bridge;
    swf::handler_mask_renderer masks;
    const char* error = nullptr;

    Scene() {
        swf::register_log_callback(nullptr);
        if (bench::openDisplay()) {
            ogl = swf::create_render_handler_ogl();
            ogl->initialize();
            swf::set_texture_bridge(&bridge);
        }
        swf::set_mask_renderer(&masks);
        g_movie = buildMovie(render::logicalWidth(), render::logicalHeight());
        swf::register_file_opener_callback(openMovie);
        RenderLayerSWF::setPlayer(player.get());
        layer = std::make_unique<RenderLayerSWF>("clips");
        if (!layer->init()) {
            error = "the movie did not load";
            return;
        }
        // Started as a script starts a layer's movie: every clip plays,
        // looping for ever.
        swf::sprite_instance* movie = layer->root()->get_root_movie();
        movie->set_loop_count(-1, true);
        movie->set_play_state(swf::PLAY, true);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 25;                     // over the clip at depth 1
        motion.motion.y = 25;
        layer->onEvent(motion);
        // A clip's first advance sends it load; the frames move after that.
        const swf::character* first = movie->get_display_list().get(0);
        layer->update(kFrameTime);
        const int before = first->get_current_frame();
        layer->update(kFrameTime);
        if (first->get_current_frame() == before)
            error = "the clips do not play";
        else if (!layer->getTopmostEntity())
            error = "the pointer is over no clip";
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void layerVsBareRoot(benchmark::State& state, bool gl) {
    Scene& s = scene();
    if (s.error)
        return state.SkipWithError(s.error);
    if (gl && !s.ogl)
        return state.SkipWithError("no GL context");
    swf::set_render_handler(gl ? s.ogl : &s.null);
    RenderLayerSWF& layer = *s.layer;
    swf::root* root = layer.root();
    root->set_display_viewport(0, 0, render::logicalWidth(), render::logicalHeight());
    using clock = std::chrono::steady_clock;
    double layerSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int f = 0; f < 2; ++f) {
            layer.update(kFrameTime);
            layer.render(kFrameTime);
            if (gl)
                glFinish();
        }
        const auto t1 = clock::now();
        for (int f = 0; f < 2; ++f) {
            root->advance(kFrameTime);
            root->begin_display();
            root->display();
            root->end_display();
            if (gl)
                glFinish();
        }
        const auto t2 = clock::now();
        const double layerPass = std::chrono::duration<double>(t1 - t0).count();
        layerSeconds += layerPass;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(layerPass / 2);
    }
    swf::set_render_handler(nullptr);
    const double frames = 2.0 * double(state.iterations());
    state.counters["clips"] = kClips;
    state.counters["layer_us"] = layerSeconds / frames * 1e6;
    state.counters["bare_us"] = bareSeconds / frames * 1e6;
    state.counters["layer/bare"] = bareSeconds > 0 ? layerSeconds / bareSeconds : 0;
}

void BM_LayerVsBareRootGl(benchmark::State& state) { layerVsBareRoot(state, true); }
void BM_LayerVsBareRootNullHandler(benchmark::State& state) { layerVsBareRoot(state, false); }

BENCHMARK(BM_LayerVsBareRootGl)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerVsBareRootNullHandler)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
