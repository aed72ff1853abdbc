// Bitmap fonts: ".font" descriptions of glyph rectangles inside a DDS
// texture. They draw the debug text, `draw_text` and the dynamic text fields
// of SWF movies as textured triangles, one draw call per string.
//
// A ".font" file, read with the engine's lexer:
//
//     font "any words up to the end of the line"
//     texture "debug_font.dds"         (quoted when the name holds a dot)
//     texture_size 256 128
//     font_height 16
//     symbols
//     65 0 0 9 12 0 3 10               code x y width height xoffset yoffset advance
//     ...                              (eight integers per glyph, any spacing)
//
// Text is UTF-16; a surrogate pair is one character with its full code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace render {

class Texture;

struct Glyph {
    uint32_t code = 0;
    float u = 0, v = 0;      // top-left corner in texture coordinates
    float du = 0, dv = 0;    // size in texture coordinates
    int32_t width = 0, height = 0;
    int32_t advance = 0;
    int32_t xOffset = 0, yOffset = 0;
};

class BitmapFont {
public:
    explicit BitmapFont(const std::string& name) : name(name) {}
    ~BitmapFont();   // releases the glyph texture
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    const Glyph* glyph(uint32_t code) const;

    std::string name;                 // file base name: the registry key
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    std::map<uint32_t, Glyph> glyphs;
    int32_t fontHeight = 0;           // 0 when the file gave 0
    Texture* texture = nullptr;       // owned
    bool loaded = false;              // the description was read completely
};

// Limits a description must keep; anything outside them is malformed.
constexpr int32_t kMaxFontTextureSide = 16384;
constexpr size_t kMaxGlyphs = 65536;

// Reads a description into font (glyphs, sizes; not the texture). False
// with the reason in `problem` when a keyword or value is missing or out of
// range; the font is then left without glyphs. Glyph records whose rectangle
// leaves the texture or whose sizes are negative are dropped, and the first
// one is named in `problem` although reading goes on.
bool parseFont(BitmapFont& font, const char* fileName, const char* text, size_t size,
               std::string* textureFile, std::string* problem);

// Reads the named content file and loads its texture. Problems go to the
// standard error stream as one line naming the file.
bool readFontFile(BitmapFont& font, const char* fileName);

// --- registry: filled once at start-up, lives until shutdown ---------------
void        loadAllFonts();            // every ".font" content file, in content order
void        deleteAllFonts();
BitmapFont* addFont(const char* name);   // appended empty (tests, tools)
BitmapFont* findFont(const char* name);  // exact match; none when missing
size_t      fontCount();

// --- measuring --------------------------------------------------------------
// Glyph substitution: a character without a glyph becomes "_" when the font
// has one, else a space; one below 32 becomes a space. Characters that still
// have no glyph are dropped. At most `limit` characters are kept.
size_t substituteGlyphs(const BitmapFont& font, const std::u16string& text, const Glyph** out,
                        size_t limit);

int measureText(const BitmapFont* font, const std::u16string& text);   // sum of advances
int lineHeight(const BitmapFont* font);   // font_height, or the lowest code's height; -1 empty

}  // namespace render
