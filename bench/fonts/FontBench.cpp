// Text drawing under the offscreen GL context, each next to a bare baseline
// run in the same process:
//   DrawText            draw_text's path: 200 strings of 100 glyphs of a
//                       DejaVu bitmap font made by fontmake (glyphs/s)
//   BareGlyphQuads      the same glyph rectangles as textured triangles from
//                       one prepared client-side array per string, no lookups
//   SpriteRender        a text sprite laid out and rasterised, per 1,000
//                       characters of wrapped text
//   BareFreeTypeGlyphs  FreeType loading and rendering the same 1,000
//                       characters, nothing else
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontFixtures.h"
#include "FontMaker.h"
#include "bench/BenchDisplay.h"
#include "render/Display.h"
#include "render/GL.h"
#include "render/Texture.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/TextDraw.h"
#include "render/fonts/TextSprite.h"
#include "render/fonts/TrueTypeRegistry.h"

namespace {

// Each of DrawText and BareGlyphQuads draws kStrings strings of kGlyphsPerString characters per
// iteration, so one iteration reports 200 × 100 = 20,000 glyphs; SpriteRender and
// BareFreeTypeGlyphs each report kSpriteChars characters per iteration.
constexpr int kStrings = 200;
constexpr int kGlyphsPerString = 100;
constexpr int kSpriteChars = 1000;

// The 83-character sentence that sampleText repeats; every character is printable ASCII, so it
// falls inside the 32-126 range the bitmap font is made with.
const char kSample[] = "The quick brown fox jumps over the lazy dog while the sun sets over the old house. ";

// Repeats kSample until the text reaches length, widening each byte to char16_t; for length 100
// the text is the 83 characters of one pass followed by the first 17 of the next, and length 0
// returns an empty string.
std::u16string sampleText(size_t length) {
    std::u16string text;
    while (text.size() < length)
        for (const char* p = kSample; *p && text.size() < length; ++p)
            text += char16_t(*p);
    return text;
}

// The DejaVu bitmap font, made once and loaded through the registry.
render::BitmapFont* bitmapFont() {
    // The lambda runs once per process, and a null result is kept, so a missing face or a failed
    // build is not retried by later benchmarks.
    static render::BitmapFont* font = [] () -> render::BitmapFont* {
        fontmake::Options options;
        options.ttf = fontfix::dejavu("DejaVuSans");
        if (options.ttf.empty())
            return nullptr;
        options.pixelSize = 16;
        options.textureFile = "bench.dds";
        fontmake::addRange("32-126", options.codes);
        fontmake::Result result;
        std::string error;
        if (!fontmake::makeFont(options, result, error))
            return nullptr;
        // The font description and its texture must be in the in-memory files before
        // installMemoryContent and loadAllFonts, so that the font is found under the name "bench".
        fontfix::files()["bench.font"].assign(result.fontText.begin(), result.fontText.end());
        fontfix::files()["bench.dds"] = result.dds;
        fontfix::installMemoryContent();
        render::loadAllFonts();
        return render::findFont("bench");
    }();
    return font;
}

void DrawText(benchmark::State& state) {
    // openDisplay is called first because the font build and load need the GL context.
    render::BitmapFont* font = bench::openDisplay() ? bitmapFont() : nullptr;
    if (!font) {
        state.SkipWithError("no GL context or no DejaVu face");
        return;
    }
    const std::u16string text = sampleText(kGlyphsPerString);
    for (auto _ : state) {
        for (int i = 0; i < kStrings; ++i)
            render::drawText(font, 10, (i * 3) % 700, text, render::Rgba{});
        // glFinish keeps the rasterizer's work inside the timed iteration.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kStrings * kGlyphsPerString);
}

void BareGlyphQuads(benchmark::State& state) {
    render::BitmapFont* font = bench::openDisplay() ? bitmapFont() : nullptr;
    if (!font) {
        state.SkipWithError("no GL context or no DejaVu face");
        return;
    }
    const std::u16string text = sampleText(kGlyphsPerString);
    // The arrays are built once, outside the timing, with six vertices per glyph forming two
    // triangles, (x0,y0)-(x1,y0)-(x1,y1) and (x0,y0)-(x1,y1)-(x0,y1), with texture coordinates in
    // the same order.
    std::vector<float> positions, coords;
    float pen = 10;
    for (char16_t c : text) {
        const render::Glyph* g = font->glyph(c);
        const float x0 = pen + float(g->xOffset), y0 = float(g->yOffset), x1 = x0 + float(g->width), y1 = y0 + float(g->height);
        positions.insert(positions.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        const float u0 = g->u, v0 = g->v, u1 = g->u + g->du, v1 = g->v + g->dv;
        coords.insert(coords.end(), {u0, v0, u1, v0, u1, v1, u0, v0, u1, v1, u0, v1});
        // The pen moves by the glyph's advance, as in text layout, so the rectangles match what
        // drawText places.
        pen += float(g->advance);
    }
    for (auto _ : state) {
        for (int i = 0; i < kStrings; ++i) {
            render::beginOverlay();
            glTranslatef(0, float((i * 3) % 700), 0);
            render::bind(font->texture);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(2, GL_FLOAT, 0, positions.data());
            glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
            // Six vertices per glyph: 100 glyphs give 600 vertices per string.
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(text.size() * 6));
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            render::endOverlay();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kStrings * kGlyphsPerString);
}

void SpriteRender(benchmark::State& state) {
    const std::vector<uint8_t> face = fontfix::dejavu("DejaVuSans");
    if (!bench::openDisplay() || face.empty()) {
        state.SkipWithError("no GL context or no DejaVu face");
        return;
    }
    // The face is put in the in-memory files as "dejavu.ttf" before the registry is asked for
    // "dejavu"; font setup and layout input stay outside the timed loop.
    fontfix::files()["dejavu.ttf"] = face;
    fontfix::installMemoryContent();
    render::TrueTypeRegistry registry;
    registry.registerFont("dejavu");
    render::TextSprite sprite(&registry);
    sprite.setFontName("dejavu");
    sprite.setSize(1000, 700);
    sprite.setText(sampleText(kSpriteChars));
    for (auto _ : state) {
        sprite.render(true);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSpriteChars);
    // renderCount is passed to DoNotOptimize so the compiler keeps the sprite's rendering.
    benchmark::DoNotOptimize(sprite.renderCount());
}

void BareFreeTypeGlyphs(benchmark::State& state) {
    const std::vector<uint8_t> bytes = fontfix::dejavu("DejaVuSans");
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (bytes.empty() || FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0) {
        state.SkipWithError("no DejaVu face");
        return;
    }
    const std::u16string text = sampleText(kSpriteChars);
    for (auto _ : state) {
        // A width of 0 tells FreeType to use the height, giving 20-pixel glyphs; the size is set
        // again on each iteration.
        FT_Set_Pixel_Sizes(face, 0, 20);
        long sum = 0;
        for (char16_t c : text) {
            FT_Load_Char(face, c, FT_LOAD_RENDER);
            // Summing bitmap rows makes the rendered glyphs observable, so the loads are not
            // optimized away.
            sum += face->glyph->bitmap.rows;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSpriteChars);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(DrawText)->Unit(benchmark::kMillisecond);
BENCHMARK(BareGlyphQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BareFreeTypeGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
