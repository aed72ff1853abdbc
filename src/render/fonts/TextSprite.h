// Text sprites: a text laid out with TrueType faces (word wrapping,
// alignment, line height, "^" highlight markup, "~" line breaks), rendered
// into a pixel buffer once, uploaded to a direct texture and drawn as one
// quad until the text or a setting changes. Script-layer elements and the
// cursor's text use them.
//
//   TextSprite sprite(render::trueTypeRegistry());
//   sprite.setSize(300, 80);
//   sprite.setText(u"Open the ^door^");
//   ...each frame: sprite.render(false); beginOverlay(); sprite.draw(); endOverlay();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/Quad.h"

namespace render {

class PixMap;
class Texture;
class TrueTypeRegistry;

// Sprites with a side outside 1..kMaxSpriteSide render nothing.
constexpr int32_t kMaxSpriteSide = 4096;

// One character after markup removal, with what it is drawn with.
struct TextRun {
    uint32_t code = 0;
    char face[32] = {};
    int32_t size = 0;
    float strokeWidth = 0;
    Rgba colour;
};

class TextSprite {
public:
    enum Alignment : int32_t { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };

    explicit TextSprite(TrueTypeRegistry* registry);   // joins the sprite list
    ~TextSprite();                                      // leaves it, releases the texture
    TextSprite(const TextSprite&) = delete;
    TextSprite& operator=(const TextSprite&) = delete;

    // Each setter marks the sprite dirty when the value changed; setColor
    // only tints the quad.
    void setText(const std::u16string& text);
    void setSize(int32_t width, int32_t height);
    void setFontName(const char* name);
    void setFontSize(int32_t size);
    void setColor(Rgba colour);
    void setStrokeWidth(float width);
    void setStrokeColor(Rgba colour);
    void setAlignment(int32_t alignment);
    void setLineHeight(int32_t height);   // -1: the font size
    void setVertical(int32_t vertical);

    // Renders when dirty, when forced, or when the texture lost its pixels
    // (the GL context was re-created).
    void render(bool force);
    void draw();   // the quad, in the current overlay

    const std::u16string& text() const { return m_text; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    const char* fontName() const { return m_faceName; }
    int32_t fontSize() const { return m_size; }
    Rgba color() const { return m_colour; }
    float strokeWidth() const { return m_strokeWidth; }
    Rgba strokeColor() const { return m_strokeColour; }
    int32_t alignment() const { return m_alignment; }
    int32_t lineHeight() const { return m_lineHeight; }
    bool dirty() const { return m_dirty; }
    // Width of the widest laid-out line at the last render, in pixels.
    int32_t textWidth() const { return m_textWidth; }
    Texture* texture() const { return m_texture; }
    const ScreenQuad& quad() const { return m_quad; }
    const std::vector<TextRun>& runs() const { return m_runs; }
    uint32_t renderCount() const { return m_renderCount; }   // renders done so far

    // The runs of the current text ("^" removed); render does this itself.
    void buildRuns();

private:
    TrueTypeRegistry* m_registry;
    std::vector<TextRun> m_runs;
    std::u16string m_text;
    int32_t m_width = 0, m_height = 0;
    PixMap* m_pixels = nullptr;   // the texture's pixel source, holding pixels only while rendering
    bool m_dirty = true;
    int32_t m_size = 20;
    char m_faceName[32] = "ptc55f";
    Rgba m_colour;
    float m_strokeWidth = 2.0f;
    Rgba m_strokeColour{0, 0, 0, 255};
    int32_t m_vertical = 0;
    int32_t m_alignment = ALIGN_CENTER;
    int32_t m_lineHeight = -1;
    Texture* m_texture = nullptr;
    ScreenQuad m_quad;
    uint32_t m_renderCount = 0;
    int32_t m_textWidth = 0;
};

// Every live text sprite, in creation order.
size_t textSpriteCount();
TextSprite* textSpriteAt(size_t index);

}  // namespace render
