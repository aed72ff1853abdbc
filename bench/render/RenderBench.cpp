// Drawing and texture upload under the offscreen GL context (Mesa llvmpipe
// in development machines and CI), each next to a plain GL baseline run in
// the same process:
//   EngineQuads/F   300 textured 64 x 64 quads through render::drawQuad per
//                   frame, texture i % 8 for quad i, textures loaded from DDS
//                   files of format F: bgra32, or dxt1, dxt3, dxt5 loaded the
//                   engine's default way (unpacked to 32-bit pixels on a
//                   software rasterizer), or dxt1_stored, dxt3_stored,
//                   dxt5_stored sent to GL compressed (d_unpackDxt 0)
//   EngineQuadsOneTexture/F  the same with one texture for every quad, so
//                   that consecutive quads collect into one array draw
//   BareQuadsImmediate/F  the EngineQuads scene with glBegin/glEnd
//   BareQuadsOneArray/F   the same quads as one client-side array draw of
//                   one texture: the bound for the pixels alone
// bench/love_anchor/run.sh runs LÖVE on the EngineQuads scene next to these.
//   LoadDds*/LoadJpeg   the engine loaders from memory
//   BareTexImage*/BareJpeg  libjpeg + glTexImage2D / glCompressedTexImage2D alone
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "ImageFixtures.h"
#include "bench/BenchDisplay.h"
#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Quad.h"
#include "render/Texture.h"
#include "render/TextureCVars.h"

namespace {

// Every quad scene draws 300 quads of 64 × 64 pixels per frame.
constexpr int kQuads = 300;

struct Scene {
    std::vector<render::Texture*> textures;
    // Four floats per quad, so quad i starts at index i * 4.
    std::vector<float> rects;   // x0, y0, x1, y1 per quad
};

// Together with kind, picks one of the eight cached scenes.
struct Format {
    fixtures::DdsKind kind;
    bool stored;   // DXT sent to GL compressed whatever the renderer
};

// One scene per texture format.
Scene& scene(Format format) {
    // The array has eight slots, indexed by int(kind) * 2 + stored, so the index stays in range
    // only while int(kind) is below 4.
    static Scene scenes[8];
    Scene& out = scenes[int(format.kind) * 2 + (format.stored ? 1 : 0)];
    // An empty texture list marks a scene not yet built; each format's textures and rectangles are
    // made once and reused by every benchmark with that format.
    if (out.textures.empty()) {
        // The d_unpackDxt cvar is set to 0 only while the stored textures load, then restored, so
        // that later loads keep the configured behaviour; for the non-stored formats it is set to
        // its own value and does not change.
        const int unpack = cvars::d_unpackDxt->value.i;
        cvars::d_unpackDxt->value.i = format.stored ? 0 : unpack;
        const fixtures::DdsKind kind = format.kind;
        for (int i = 0; i < 8; ++i) {
            // The red channel i * 30 runs from 0 to 210, giving eight distinct solid textures.
            auto file = fixtures::solidDds(kind, 64, 64, fixtures::Colour{uint8_t(i * 30), 100, 200, 255});
            auto* t = new render::Texture;
            render::loadDdsMemory(t, "bench.dds", file.data(), file.size());
            out.textures.push_back(t);
        }
        cvars::d_unpackDxt->value.i = unpack;
        for (int i = 0; i < kQuads; ++i) {
            // The multipliers spread the quads over the frame; for i = 20, x = 740 % 960 = 740 and
            // y = 1060 % 700 = 360.
            float x = float((i * 37) % 960), y = float((i * 53) % 700);
            out.rects.insert(out.rects.end(), {x, y, x + 64, y + 64});
        }
    }
    return out;
}

// textures is 8 or 1: quad i uses texture i % textures, so with 1 every quad shares textures[0].
void drawEngineQuads(benchmark::State& state, Format kind, size_t textures) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    Scene& s = scene(kind);
    // The draw-submission counter is read before and after the loop, so draws/frame covers only
    // the measured frames.
    const long drawsBefore = render::submittedDraws();
    for (auto _ : state) {
        render::clearFrame(false);
        render::beginOverlay();
        render::ScreenQuad quad;
        for (int i = 0; i < kQuads; ++i) {
            const float* r = &s.rects[size_t(i) * 4];
            render::setQuadRect(quad, render::Rgba{}, r[0], r[1], r[2], r[3]);
            quad.textured = 1;
            quad.texture = s.textures[size_t(i) % textures];
            render::drawQuad(quad);
        }
        render::endOverlay();
        glFinish();
    }
    // kIsRate divides the iteration count by the elapsed time, giving frames per second.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws/frame"] =
        double(render::submittedDraws() - drawsBefore) / double(std::max<int64_t>(1, state.iterations()));
}

void EngineQuads(benchmark::State& state, Format kind) { drawEngineQuads(state, kind, 8); }
void EngineQuadsOneTexture(benchmark::State& state, Format kind) { drawEngineQuads(state, kind, 1); }

// The baseline binds each quad's texture and sends four vertices in immediate mode; it always
// cycles all eight textures, as EngineQuads does.
void BareQuadsImmediate(benchmark::State& state, Format kind) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    Scene& s = scene(kind);
    for (auto _ : state) {
        render::clearFrame(false);
        render::beginOverlay();
        glEnable(GL_TEXTURE_2D);
        // A white colour under the default modulate texture mode leaves the texels' colours
        // unchanged.
        glColor4ub(255, 255, 255, 255);
        for (int i = 0; i < kQuads; ++i) {
            const float* r = &s.rects[size_t(i) * 4];
            glBindTexture(GL_TEXTURE_2D, s.textures[size_t(i) % s.textures.size()]->glName());
            glBegin(GL_TRIANGLE_STRIP);
            // The strip order is top-right, top-left, bottom-right, bottom-left, giving two
            // triangles that cover the rectangle.
            glTexCoord2f(1, 0), glVertex2f(r[2], r[1]);
            glTexCoord2f(0, 0), glVertex2f(r[0], r[1]);
            glTexCoord2f(1, 1), glVertex2f(r[2], r[3]);
            glTexCoord2f(0, 1), glVertex2f(r[0], r[3]);
            glEnd();
        }
        render::endOverlay();
        glFinish();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// One texture and one draw for everything: the upper bound for the pixels.
void BareQuadsOneArray(benchmark::State& state, Format kind) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    Scene& s = scene(kind);
    // Built once, outside the timing: six vertices per quad, 300 × 6 = 1,800 vertices in one draw
    // call.
    std::vector<float> pos, uv;
    for (int i = 0; i < kQuads; ++i) {
        const float* r = &s.rects[size_t(i) * 4];
        pos.insert(pos.end(), {r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[1], r[2], r[3], r[0], r[3]});
        uv.insert(uv.end(), {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1});
    }
    for (auto _ : state) {
        render::clearFrame(false);
        render::beginOverlay();
        render::bind(s.textures[0]);
        glColor4ub(255, 255, 255, 255);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, pos.data());
        glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
        glDrawArrays(GL_TRIANGLES, 0, kQuads * 6);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        render::endOverlay();
        glFinish();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void LoadDds(benchmark::State& state, fixtures::DdsKind kind) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    // The 512 × 512 image is made once; each iteration loads it into a fresh Texture that goes out
    // of scope at the end of the iteration.
    auto file = fixtures::solidDds(kind, 512, 512, fixtures::Colour{10, 20, 30, 255});
    for (auto _ : state) {
        render::Texture texture;
        render::loadDdsMemory(&texture, "bench.dds", file.data(), file.size());
        glFinish();
    }
    // Throughput counts the whole file, header included, for both this and BareTexImage, so the
    // two figures compare.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BareTexImage(benchmark::State& state, fixtures::DdsKind kind) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    auto file = fixtures::solidDds(kind, 512, 512, fixtures::Colour{10, 20, 30, 255});
    // The first 128 bytes of the file are skipped and the rest is passed to GL as the pixel data.
    const uint8_t* pixels = file.data() + 128;
    GLsizei bytes = GLsizei(file.size() - 128);
    for (auto _ : state) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        if (kind == fixtures::DdsKind::Bgra32)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        else
            render::glEntryPoints().glCompressedTexImage2DARB(GL_TEXTURE_2D, 0, 0x83F1, 512, 512, 0, bytes,
                                                               pixels);
        // Each texture is deleted on the iteration that made it, so GL memory does not grow over
        // the run.
        glDeleteTextures(1, &name);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

// The pattern varies from byte to byte, so the encoder at quality 85 works on a detailed image
// rather than a flat colour; the same bytes come out on every call.
std::vector<uint8_t> benchJpeg(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t((i * 31) ^ (i >> 7));
    return fixtures::encodeJpeg(w, h, rgb, 85);
}

void LoadJpeg(benchmark::State& state) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    // The side comes from the registered argument: 512 or 600 for LoadJpeg, 512 for BareJpeg.
    const int side = int(state.range(0));
    auto file = benchJpeg(side, side);
    for (auto _ : state) {
        render::Texture texture;
        render::loadJpegMemory(&texture, "bench.jpg", file.data(), file.size());
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

// libjpeg straight from memory into a tight buffer, then glTexImage2D.
void BareJpeg(benchmark::State& state) {
    if (!bench::openDisplay())
        return state.SkipWithError("no GL context");
    const int side = int(state.range(0));
    auto file = benchJpeg(side, side);
    // Sized for three bytes per pixel at side × side, which matches the RGB image benchJpeg
    // encodes under libjpeg's default output; decoding writes one scanline at a time into it.
    std::vector<uint8_t> rgb(size_t(side) * side * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr err;
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // Each row goes at offset output_scanline × side × 3, so rows land tightly packed with
            // no padding.
            JSAMPROW row = rgb.data() + size_t(info.output_scanline) * side * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Alignment 1 lets GL read rows of side × 3 bytes that are not a multiple of 4 (a side of
        // 601 gives 1,803); it is set back to 4, the GL default, right after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glDeleteTextures(1, &name);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

}  // namespace

// UseRealTime measures wall-clock time, so the time spent waiting in glFinish for the rasterizer
// counts toward each iteration.
#define PH_QUAD_FORMAT(fn, name, kind, stored) \
    BENCHMARK_CAPTURE(fn, name, Format{fixtures::DdsKind::kind, stored})->Unit(benchmark::kMillisecond)->UseRealTime()
// Registers seven variants of one function, named by format, such as EngineQuads/bgra32 and
// EngineQuads/dxt1_stored.
#define PH_QUAD_BENCH(fn)                        \
    PH_QUAD_FORMAT(fn, bgra32, Bgra32, false);   \
    PH_QUAD_FORMAT(fn, dxt1, Dxt1, false);       \
    PH_QUAD_FORMAT(fn, dxt3, Dxt3, false);       \
    PH_QUAD_FORMAT(fn, dxt5, Dxt5, false);       \
    PH_QUAD_FORMAT(fn, dxt1_stored, Dxt1, true); \
    PH_QUAD_FORMAT(fn, dxt3_stored, Dxt3, true); \
    PH_QUAD_FORMAT(fn, dxt5_stored, Dxt5, true)
PH_QUAD_BENCH(EngineQuads);
PH_QUAD_BENCH(EngineQuadsOneTexture);
PH_QUAD_BENCH(BareQuadsImmediate);
PH_QUAD_BENCH(BareQuadsOneArray);
// Each engine loader is registered next to its bare counterpart for the same format, DXT1 and then
// BGRA32.
BENCHMARK_CAPTURE(LoadDds, Dxt1, fixtures::DdsKind::Dxt1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BareTexImage, Dxt1, fixtures::DdsKind::Dxt1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(LoadDds, Bgra32, fixtures::DdsKind::Bgra32)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BareTexImage, Bgra32, fixtures::DdsKind::Bgra32)->Unit(benchmark::kMicrosecond)->UseRealTime();
// LoadJpeg runs at 512 and 600 pixels a side; BareJpeg only at 512.
BENCHMARK(LoadJpeg)->Arg(512)->Arg(600)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BareJpeg)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
