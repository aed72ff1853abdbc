// Drawing a movie of 500 shapes through the OpenGL render handler under the
// offscreen GL context, next to the same triangles as one array draw.
//
// The movie (built here with swfbuild) places 500 shapes of six kinds in a
// 25 x 20 grid over a 1024 x 768 stage: a solid rectangle, a solid disc with
// a solid square inside (two fills), a linear-gradient rectangle, a
// radial-gradient disc, a repeating bitmap rectangle and a clipped bitmap
// rectangle, in turn.
//   SwfShapes/mixed     root display of that movie, meshes from the shapes'
//                       caches, through render_handler_ogl, glFinish per frame
//   SwfShapes/solid     the same grid with solid rectangles only
//   SwfShapesOneArray   every triangle the mixed frame draws, transformed to
//                       the stage once, drawn untextured in one array draw:
//                       the bound for the pixels alone
// Counters: frames/s, draws/frame (array draws handed to GL), batches/frame
// (the engine's statistics count: one per mesh and fill).
// With PH_WRITE_SHAPES_MOVIE=FILE in the environment the mixed movie is also
// written to FILE (scripts/compare-corpus-frames.sh renders it).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchDisplay.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Quad.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/load/movie_def_impl.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/display/handler_mask_renderer.h"
#include "swf/render/null_handler.h"
#include "swf/render/render_handler_ogl.h"
#include "swf/vm/player.h"
#include "swfbuild/Movie.h"

namespace {

using namespace swfbuild;

constexpr int kColumns = 25, kRows = 20, kShapes = kColumns * kRows;
constexpr int kCellW = 40, kCellH = 38, kSide = 34;   // px

Shape& disc(Shape& s, int32_t cx, int32_t cy, int32_t r) {
    return s.moveTo(cx + r, cy)
        .curveTo(cx + r, cy + r, cx, cy + r)
        .curveTo(cx - r, cy + r, cx - r, cy)
        .curveTo(cx - r, cy - r, cx, cy - r)
        .curveTo(cx + r, cy - r, cx + r, cy);
}

// The gradient square (-16384..16384 twips) onto the shape's square.
Matrix gradientOnto(int32_t side) {
    Matrix m = Matrix::scale(double(side) / 32768.0, double(side) / 32768.0);
    m.tx = side / 2;
    m.ty = side / 2;
    return m;
}

Bytes buildMovie(bool mixed) {
    const int32_t side = px(kSide);
    Movie m;
    m.version(8).frameSize(Rect::fromXYWH(0, 0, px(1024), px(768))).frameRate(30);
    Bytes rgba;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 32), uint8_t(y * 32), uint8_t(((x ^ y) & 1) * 255), 255});
    m.defineBitsLossless(10, LosslessImage::fromRgba(8, 8, rgba, false));

    m.defineShape(1, Shape::filledRect(0, 0, side, side, {40, 140, 220, 255}), 3);
    Shape twoFills;
    int outer = twoFills.addFill(FillStyle::solid({220, 90, 40, 255}));
    int inner = twoFills.addFill(FillStyle::solid({250, 230, 120, 255}));
    twoFills.fill0(outer);
    disc(twoFills, side / 2, side / 2, side / 2);
    twoFills.fill0(inner).rectangle(side / 4, side / 4, side / 2, side / 2);
    m.defineShape(2, twoFills, 3);
    Shape linear;
    linear.fill0(linear.addFill(FillStyle::linear(gradientOnto(side), {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}})))
        .rectangle(0, 0, side, side);
    m.defineShape(3, linear, 3);
    Shape radial;
    radial.fill0(radial.addFill(FillStyle::radial(gradientOnto(side), {{0, {255, 255, 255, 255}}, {255, {0, 120, 0, 255}}})));
    disc(radial, side / 2, side / 2, side / 2);
    m.defineShape(4, radial, 3);
    Shape tiled;
    tiled.fill0(tiled.addFill(FillStyle::bitmap(10, Matrix::scale(40, 40)))).rectangle(0, 0, side, side);
    m.defineShape(5, tiled, 3);
    Shape clipped;
    clipped.fill0(clipped.addFill(FillStyle::bitmap(10, Matrix::scale(85, 85), true))).rectangle(0, 0, side, side);
    m.defineShape(6, clipped, 3);

    for (int i = 0; i < kShapes; ++i) {
        const uint16_t id = mixed ? uint16_t(1 + i % 6) : 1;
        m.place(id, uint16_t(i + 1),
                Matrix::translate(px((i % kColumns) * kCellW + 3), px((i / kColumns) * kCellH + 4)));
    }
    m.showFrame();
    return m.bytes();
}

// Records every triangle a display pass draws, in stage twips.
class TriangleRecorder : public swf::null_handler {
public:
    std::vector<float> vertices;
    void set_matrix(const swf::matrix& m) override { m_matrix = m; }
    void draw_triangles(const int16_t* coords, int count) override {
        for (int i = 0; i < count; ++i) {
            swf::point p = m_matrix.transform(swf::point(coords[2 * i], coords[2 * i + 1]));
            vertices.push_back(p.x);
            vertices.push_back(p.y);
        }
    }

private:
    swf::matrix m_matrix;
};

struct Scene {
    swf::gc_ptr<swf::player> player = new swf::player;
    swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
    swf::gc_ptr<swf::root> root;
};

// One movie per fill mix, loaded and advanced to its frame once.
Scene& scene(bool mixed) {
    static swf::engine_texture_bridge bridge;
    static swf::handler_mask_renderer masks;
    static std::vector<uint8_t> bytes[2];
    static Scene scenes[2];
    Scene& s = scenes[mixed ? 1 : 0];
    if (!s.root) {
        swf::register_log_callback(nullptr);
        swf::set_texture_bridge(&bridge);
        swf::set_mask_renderer(&masks);
        bytes[mixed ? 1 : 0] = buildMovie(mixed);
        const auto& b = bytes[mixed ? 1 : 0];
        s.def->read(new swf::base_file(swf::base_file::memory_buffer, int(b.size()), b.data()));
        s.root = new swf::root(s.player.get(), s.def.get());
        s.root->advance(1.0f / 30);
    }
    return s;
}

swf::render_handler* handler() {
    static swf::render_handler* rh = [] {
        swf::render_handler* h = swf::create_render_handler_ogl();
        h->initialize();
        h->set_antialiasing(true);
        return h;
    }();
    return rh;
}

void drawFrame(Scene& s, swf::render_handler* rh) {
    const swf::rect& f = s.def->get_frame_rect();
    rh->begin_display(swf::rgba(), 0, 0, render::logicalWidth(), render::logicalHeight(), f.x_min, f.x_max,
                      f.y_min, f.y_max);
    s.root->display();
    rh->end_display();
}

void SwfShapes(benchmark::State& state) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    Scene& s = scene(state.range(0) != 0);
    swf::render_handler* rh = handler();
    swf::set_render_handler(rh);
    render::clearFrame(false);
    drawFrame(s, rh);   // meshes built before timing
    long draws = render::submittedDraws();
    int batches = 0;
    for (auto _ : state) {
        render::batchCount() = 0;
        render::clearFrame(false);
        drawFrame(s, rh);
        glFinish();
        batches = render::batchCount();
    }
    swf::set_render_handler(nullptr);
    const double frames = double(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = double(render::submittedDraws() - draws) / frames;
    state.counters["batches/frame"] = batches;
}

void SwfShapesOneArray(benchmark::State& state) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    Scene& s = scene(true);
    TriangleRecorder recorder;
    swf::set_render_handler(&recorder);
    s.root->display();
    swf::set_render_handler(nullptr);
    const swf::rect& f = s.def->get_frame_rect();
    const GLsizei count = GLsizei(recorder.vertices.size() / 2);
    for (auto _ : state) {
        render::clearFrame(false);
        render::beginOverlay(int(f.x_max), int(f.y_max));
        glDisable(GL_TEXTURE_2D);
        glColor4ub(40, 140, 220, 255);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, recorder.vertices.data());
        glDrawArrays(GL_TRIANGLES, 0, count);
        glDisableClientState(GL_VERTEX_ARRAY);
        render::endOverlay();
        glFinish();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(count / 3);
}

}  // namespace

BENCHMARK(SwfShapes)->ArgName("mixed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SwfShapesOneArray)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (const char* path = std::getenv("PH_WRITE_SHAPES_MOVIE")) {
        const Bytes bytes = buildMovie(true);
        FILE* out = std::fopen(path, "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            std::fprintf(stderr, "bench_swf_render: cannot write %s\n", path);
            if (out)
                std::fclose(out);
            return 1;
        }
        std::fclose(out);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
