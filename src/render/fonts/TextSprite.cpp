/*
 * Turns a UTF-16 string into a texture-backed screen quad. Setters store layout inputs and mark
 * the sprite dirty. render then rebuilds per-character runs, lays them out and rasterises them
 * through the TrueType registry into a power-of-two buffer, uploads it, and points the quad at the
 * used corner of the texture. draw only submits that quad, so render must run first and again
 * while dirty() is true or the GPU copy is gone; every live sprite also sits in a process-wide
 * list.
 */
#include "render/fonts/TextSprite.h"

#include <algorithm>
#include <cstring>

#include "config/CVar.h"
#include "render/DrawBatch.h"
#include "render/PixMap.h"
#include "render/Texture.h"
#include "render/fonts/TextLayout.h"
#include "render/fonts/TrueTypeRegistry.h"

namespace cvars {
CVar* d_specialTextColor =
    declareCVar("d_specialTextColor", CVAR_FLOAT3, "233 163 86", 32, "colour of ^highlighted^ text sprite parts");
}

namespace render {
namespace {

// Function-local static, so the list exists even for sprites built during static initialisation;
// it holds raw pointers and owns none.
std::vector<TextSprite*>& sprites() {
    static std::vector<TextSprite*> list;
    return list;
}

// Smallest power of two not below side, capped at 2^30: 300 gives 512, 80 gives 128, and zero or
// negative sides give 1.
uint32_t powerOfTwoAtLeast(int32_t side) {
    uint32_t p = 1;
    while (p < uint32_t(std::max(side, 1)) && p < (1u << 30))
        p <<= 1;
    return p;
}

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

bool sameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Assigns and raises dirty only on a real change, so repeating a value each frame triggers no
// re-render.
template <class T> void store(T& field, T value, bool& dirty) {
    if (field == value)
        return;
    field = value;
    dirty = true;
}

}  // namespace

size_t textSpriteCount() { return sprites().size(); }
TextSprite* textSpriteAt(size_t index) { return index < sprites().size() ? sprites()[index] : nullptr; }

TextSprite::TextSprite(TrueTypeRegistry* registry) : m_registry(registry) {
    m_texture = createDirectTexture();
    m_pixels = new PixMap;
    m_texture->pixelSource = m_pixels;   // owned by the texture
    initQuad(m_quad);
    sprites().push_back(this);
}

TextSprite::~TextSprite() {
    auto& list = sprites();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    releaseTexture(m_texture);   // deletes the pixel source with it
}

void TextSprite::setText(const std::u16string& text) { store(m_text, text, m_dirty); }
void TextSprite::setSize(int32_t width, int32_t height) {
    store(m_width, width, m_dirty);
    store(m_height, height, m_dirty);
}
void TextSprite::setFontName(const char* name) {
    // Clips to 31 bytes plus a terminator; a null name becomes the empty name.
    char clipped[32] = {};
    if (name)
        strncpy(clipped, name, sizeof clipped - 1);
    if (strcmp(clipped, m_faceName) == 0)
        return;
    memcpy(m_faceName, clipped, sizeof clipped);
    m_dirty = true;
}
void TextSprite::setFontSize(int32_t size) { store(m_size, size, m_dirty); }
void TextSprite::setColor(Rgba colour) {
    // Not dirty: the colour only tints the quad at draw time, so nothing is rasterised again.
    m_colour = colour;
    m_quad.colour = colour;
}
void TextSprite::setStrokeWidth(float width) { store(m_strokeWidth, width, m_dirty); }
void TextSprite::setStrokeColor(Rgba colour) {
    if (!sameColour(colour, m_strokeColour))
        m_strokeColour = colour, m_dirty = true;
}
void TextSprite::setAlignment(int32_t alignment) { store(m_alignment, alignment, m_dirty); }
void TextSprite::setLineHeight(int32_t height) { store(m_lineHeight, height, m_dirty); }
void TextSprite::setVertical(int32_t vertical) { store(m_vertical, vertical, m_dirty); }

// "^" toggles the highlight colour and is dropped.
void TextSprite::buildRuns() {
    m_runs.clear();
    // Read on every build, so a changed cvar shows on each sprite's next render; the highlight
    // alpha is always 255.
    const float* special = cvars::d_specialTextColor->value.v;
    const Rgba highlight{toByte(special[0]), toByte(special[1]), toByte(special[2]), 255};
    bool highlighted = false;
    // One run per UTF-16 unit: "a^b^c" yields a, b in the highlight colour, then c, and an
    // unclosed "^" keeps the rest highlighted.
    for (char16_t unit : m_text) {
        if (unit == u'^') {
            highlighted = !highlighted;
            continue;
        }
        TextRun run;
        run.code = unit;
        memcpy(run.face, m_faceName, sizeof run.face);
        run.size = m_size;
        run.strokeWidth = m_strokeWidth;
        run.colour = highlighted ? highlight : Rgba{};
        m_runs.push_back(run);
    }
}

void TextSprite::render(bool force) {
    // A texture rendered before but no longer on the GPU counts as lost, like one flagged
    // noPixels.
    const bool lostPixels = m_texture->noPixels || (!m_texture->onGpu() && m_renderCount > 0);
    if (!m_registry || (!m_dirty && !force && !lostPixels))
        return;
    // Runs are rebuilt before the size checks, so runs() follows the text even when an invalid
    // size stops render with the sprite still dirty.
    buildRuns();
    const int32_t lineHeight = m_lineHeight >= 0 ? m_lineHeight : m_size;
    // The buffer lives only while rendering; the texture keeps it as its
    // pixel source, so a re-created context brings the texture back empty
    // (noPixels) and the next render fills it again.
    if (m_width <= 0 || m_height <= 0 || m_width > kMaxSpriteSide || m_height > kMaxSpriteSide)
        return;
    // A failed allocation also leaves the sprite dirty, so the next frame tries again.
    if (!m_pixels->allocate(powerOfTwoAtLeast(m_width), powerOfTwoAtLeast(m_height), true))
        return;
    TextLayout layout;
    layoutRuns(*m_registry, m_runs, m_width, layout);
    m_textWidth = 0;
    for (const LayoutLine& line : layout.lines)
        m_textWidth = std::max(m_textWidth, line.width);
    renderLayout(*m_registry, m_runs, layout, m_width, m_alignment, lineHeight, *m_pixels);
    setPixels(m_texture, m_pixels);
    m_pixels->release();
    // Cleared only after a complete upload; every earlier return keeps it set.
    m_dirty = false;
    ++m_renderCount;
    // The sprite's share of the buffer: a 300x80 sprite in a 512x128 buffer gives u 0.5859 and v
    // 0.625.
    const float u = float(m_width) / float(m_pixels->width()), v = float(m_height) / float(m_pixels->height());
    setQuadRect(m_quad, m_colour, 0, 0, float(m_width), float(m_height));
    m_quad.textured = 1;
    m_quad.texture = m_texture;
    // Corners 0 to 3 are top-right, top-left, bottom-right, bottom-left, each with its matching
    // texture coordinate.
    setQuadVertex(m_quad, 0, float(m_width), 0, u, 0);
    setQuadVertex(m_quad, 1, 0, 0, 0, 0);
    setQuadVertex(m_quad, 2, float(m_width), float(m_height), u, v);
    setQuadVertex(m_quad, 3, 0, float(m_height), 0, v);
}

void TextSprite::draw() {
    // Nothing is drawn before the first complete render attaches the texture.
    if (m_quad.texture) {
        ++drawCounts().textLines;
        drawQuad(m_quad);
    }
}

}  // namespace render
