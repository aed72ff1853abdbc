// Making a bitmap font from a TrueType face: every wanted character is
// rendered by FreeType at one pixel size, packed into rows of a texture with
// `padding` empty pixels around each glyph, and described in the engine's
// ".font" format. The texture is an uncompressed 32-bit DDS image, white
// with the glyph coverage as alpha, so that the drawing colour tints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontmake {

struct Options {
    std::vector<uint8_t> ttf;          // the face's file contents
    int pixelSize = 16;                // 1..512
    int padding = 1;                   // 0..64
    int textureWidth = 256;            // a power of two, 16..8192
    std::vector<uint32_t> codes;       // characters to include (sorted, unique)
    std::string textureFile;           // name written after `texture`
};

struct Result {
    std::string fontText;              // the ".font" description
    std::vector<uint8_t> dds;          // the texture
    int glyphCount = 0;
    int textureWidth = 0, textureHeight = 0;
    std::vector<uint32_t> missing;     // characters the face lacks (not included)
};

// False with the reason in `error` when the face cannot be read, an option
// is out of range or the glyphs do not fit a texture of 8192 rows.
bool makeFont(const Options& options, Result& result, std::string& error);

// "32-126", "0x400-0x4ff", "65": adds the codes of a range. False when malformed.
bool addRange(const std::string& text, std::vector<uint32_t>& codes);
// Adds every character of UTF-8 text.
void addCharacters(const std::string& utf8, std::vector<uint32_t>& codes);
void sortUnique(std::vector<uint32_t>& codes);

}  // namespace fontmake
