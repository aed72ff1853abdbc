/*
 * Draws a string with a bitmap font. drawGlyphs picks glyphs through substituteGlyphs and writes
 * two triangles per glyph into file-scope position and texture-coordinate arrays. It then flushes
 * pending batched draws and issues one glDrawArrays, with the font texture bound, or with
 * texturing off when the texture is not on the GPU. drawText wraps it in beginOverlay and
 * endOverlay so coordinates are screen pixels, and displayText turns a string-table key or UTF-8
 * text into the UTF-16 string to draw.
 */
#include "render/fonts/TextDraw.h"

#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Texture.h"
#include "render/fonts/BitmapFont.h"
#include "core/Text.h"
#include "script/StringTable.h"

namespace render {
namespace {

// Six vertices of two floats per glyph: 256 glyphs take 3072 floats in each array, and every call
// reuses the arrays.
constexpr size_t kVertexFloats = kMaxDrawnGlyphs * 6 * 2;
float g_positions[kVertexFloats];
float g_texCoords[kVertexFloats];

void put(float* array, size_t& at, float a, float b) {
    array[at++] = a;
    array[at++] = b;
}

}  // namespace

void drawGlyphs(const BitmapFont* font, float x, float y, const std::u16string& text, Rgba colour) {
    if (!font || text.empty())
        return;
    ++drawCounts().textLines;
    const Glyph* glyphs[kMaxDrawnGlyphs];
    size_t count = substituteGlyphs(*font, text, glyphs, kMaxDrawnGlyphs);
    if (count == 0)
        return;
    size_t p = 0, t = 0;
    float pen = x;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& g = *glyphs[i];
        const float x0 = pen + float(g.xOffset), y0 = y + float(g.yOffset);
        const float x1 = x0 + float(g.width), y1 = y0 + float(g.height);
        const float u0 = g.u, v0 = g.v, u1 = g.u + g.du, v1 = g.v + g.dv;
        // The triangles (x0,y0)(x1,y0)(x1,y1) and (x0,y0)(x1,y1)(x0,y1) cover the glyph rectangle,
        // each vertex paired with the matching corner of its texture rectangle.
        put(g_positions, p, x0, y0), put(g_texCoords, t, u0, v0);
        put(g_positions, p, x1, y0), put(g_texCoords, t, u1, v0);
        put(g_positions, p, x1, y1), put(g_texCoords, t, u1, v1);
        put(g_positions, p, x0, y0), put(g_texCoords, t, u0, v0);
        put(g_positions, p, x1, y1), put(g_texCoords, t, u1, v1);
        put(g_positions, p, x0, y1), put(g_texCoords, t, u0, v1);
        pen += float(g.advance);
    }
    const bool textured = font->texture && font->texture->onGpu();
    // Pending batched geometry is drawn before the texture and colour state change under it.
    flushDraws();
    if (textured)
        bind(font->texture);
    else
        glDisable(GL_TEXTURE_2D);
    glColor4ub(colour.r, colour.g, colour.b, colour.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, g_positions);
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, g_texCoords);
    }
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(count * 6));
    countSubmittedDraw();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4ub(255, 255, 255, 255);
}

std::u16string displayText(const char* utf8) {
    std::u16string text;
    if (!utf8 || StringTable::find(utf8, text))
        return text;
    return utf8ToWide(utf8);
}

void drawText(const BitmapFont* font, int x, int y, const std::u16string& text, Rgba colour) {
    beginOverlay();
    drawGlyphs(font, float(x), float(y), text, colour);
    endOverlay();
}

}  // namespace render
