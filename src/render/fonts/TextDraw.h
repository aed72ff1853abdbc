// Drawing strings with a bitmap font: two textured triangles per glyph from
// fixed client-side arrays, one draw call per string.
#pragma once

#include <string>

#include "render/Quad.h"

namespace render {

class BitmapFont;

constexpr size_t kMaxDrawnGlyphs = 256;   // characters past this are not drawn

// In logical screen pixels (beginOverlay .. endOverlay around the call).
void drawText(const BitmapFont* font, int x, int y, const std::u16string& text, Rgba colour);

// The same in whatever coordinates the current model-view matrix sets up
// (one unit = one font pixel); the SWF text path draws in a field's world
// transform this way.
void drawGlyphs(const BitmapFont* font, float x, float y, const std::u16string& text, Rgba colour);

}  // namespace render

namespace render {
// Text shown on screen: the string table's entry when the text is a key,
// otherwise the UTF-8 text itself.
std::u16string displayText(const char* utf8);
}  // namespace render
