// Fonts for the font tests built in code: ".font" descriptions over a solid
// white texture (every glyph draws as a filled box, so drawn glyphs can be
// found by their coverage), an in-memory content source, and the DejaVu
// faces of the machine when they are installed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontfix {

struct GlyphRow {
    uint32_t code;
    int x, y, width, height, xOffset, yOffset, advance;
};

// A complete description naming `texture`, with the given glyphs.
std::string fontText(const char* texture, int textureWidth, int textureHeight, int fontHeight,
                     const std::vector<GlyphRow>& glyphs);

// A DDS image of w x h opaque white pixels.
std::vector<uint8_t> whiteDds(int width, int height);

// Files served to the loaders by name while installed.
std::map<std::string, std::vector<uint8_t>>& files();
void installMemoryContent();
void removeMemoryContent();

// The bytes of /usr/share/fonts/truetype/dejavu/<face>.ttf; empty when
// fonts-dejavu-core is not installed.
std::vector<uint8_t> dejavu(const char* face);

}  // namespace fontfix
