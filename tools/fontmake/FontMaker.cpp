/*
 * Turns a TrueType face held in memory into a glyph texture and its text description. makeFont
 * checks the options, renders each wanted code with FreeType into a Bitmap of 0 to 255 coverage,
 * and sets aside the codes the face cannot render; the face is freed once its metrics are read.
 * pack then places the Bitmaps and fixes the texture height. That step must come before describe
 * and writeDds, because both read each glyph's x and y. Both outputs list the glyphs in code
 * order, not in packing order.
 */
#include "FontMaker.h"

#include "ddsmake/DdsWrite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fontmake {
namespace {

// Upper bound for both texture sides: makeFont checks the width against it, and pack checks the
// height.
constexpr int kMaxTextureSide = 8192;

// One rendered glyph: FreeType's bearings and advance in whole pixels, its coverage, and the
// corner that pack assigns to it.
struct Bitmap {
    uint32_t code = 0;
    int width = 0, height = 0;
    int left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;   // width x height, top row first
    int x = 0, y = 0;                // place in the texture
};

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

void copyCoverage(const FT_Bitmap& b, Bitmap& out) {
    out.width = int(b.width);
    out.height = int(b.rows);
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        // pitch is signed in FreeType and may be negative, so the row offset is formed in a wide
        // signed type.
        const unsigned char* line = b.buffer + int64_t(row) * b.pitch;
        for (int col = 0; col < out.width; ++col) {
            uint8_t value = 0;
            // Mono bitmaps hold 8 pixels to a byte, leftmost in the high bit. Gray ones are scaled
            // from 0..num_grays-1 to 0..255, so with 256 grays each value is kept as it is.
            if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                value = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else
                value = uint8_t(b.num_grays > 1 ? line[col] * 255 / (b.num_grays - 1) : line[col]);
            out.coverage[size_t(row) * size_t(out.width) + size_t(col)] = value;
        }
    }
}

// Rows of glyphs, tallest first; false when the texture would pass the limit.
bool pack(std::vector<Bitmap>& glyphs, int width, int padding, int& height) {
    std::vector<Bitmap*> order;
    for (Bitmap& g : glyphs)
        order.push_back(&g);
    // Only the pointers are sorted, so glyphs keeps code order for the outputs; stable_sort keeps
    // equal heights in code order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [](const Bitmap* a, const Bitmap* b) { return a->height > b->height; });
    int x = padding, y = padding, rowHeight = 0;
    for (Bitmap* g : order) {
        // A glyph wider than a row with its padding can never fit, whatever the height.
        if (g->width + 2 * padding > width)
            return false;
        // Example: with width 64 and padding 1, glyphs 20 wide start at x 1, 22 and 43. The third
        // ends at 64, which still fits, and a fourth moves to a new row.
        if (x + g->width + padding > width) {
            x = padding;
            y += rowHeight + padding;
            rowHeight = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + padding;
        rowHeight = std::max(rowHeight, g->height);
    }
    // The height is the last row plus padding, rounded up to a power of two, so 37 rows become 64.
    // With no glyphs and no padding, the max gives 1.
    height = nextPowerOfTwo(std::max(y + rowHeight + padding, 1));
    return height <= kMaxTextureSide;
}

std::vector<uint8_t> writeDds(const std::vector<Bitmap>& glyphs, int width, int height) {
    const size_t imageBytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> out = ddsmake::ddsHeader(uint32_t(width), uint32_t(height), ddsmake::Format::Bgra);
    // The pixels follow the 128-byte header; resize zeroes them before the fill below.
    out.resize(128 + imageBytes, 0);
    uint8_t* pixels = out.data() + 128;
    for (size_t i = 0; i < imageBytes; i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;   // white; alpha stays 0
    // pack gives each glyph its own padded area inside the texture, so glyphs never overlap, and
    // only the alpha byte is written.
    for (const Bitmap& g : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                pixels[(size_t(g.y + row) * size_t(width) + size_t(g.x + col)) * 4 + 3] =
                    g.coverage[size_t(row) * size_t(g.width) + size_t(col)];
    return out;
}

std::string describe(const Options& options, const std::vector<Bitmap>& glyphs, int width, int height,
                     int lineHeight, int ascender, const char* family) {
    std::string text = "font \"" + std::string(family ? family : "") + " " + std::to_string(options.pixelSize) +
                       "px\"\n";
    text += "texture \"" + options.textureFile + "\"\n";
    text += "texture_size " + std::to_string(width) + " " + std::to_string(height) + "\n";
    text += "font_height " + std::to_string(lineHeight) + "\n";
    text += "symbols\n";
    // Example of the y offset: an ascender of 12 and a bitmap top of 10 put the glyph 2 pixels
    // below the line top.
    for (const Bitmap& g : glyphs) {
        // code x y width height xoffset yoffset advance; the pen's y is the line top
        text += std::to_string(g.code) + " " + std::to_string(g.x) + " " + std::to_string(g.y) + " " +
                std::to_string(g.width) + " " + std::to_string(g.height) + " " + std::to_string(g.left) + " " +
                std::to_string(ascender - g.top) + " " + std::to_string(g.advance) + "\n";
    }
    return text;
}

// Base 0 takes decimal, 0x hex and leading-0 octal. A leading '-' is refused explicitly, since
// strtoul would wrap it to a large value. Trailing text or a value past 0x10FFFF also fails.
bool parseNumber(const std::string& text, uint32_t& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 0);
    if (*end != 0 || v > 0x10FFFF || text[0] == '-')
        return false;
    value = uint32_t(v);
    return true;
}

}  // namespace

bool addRange(const std::string& text, std::vector<uint32_t>& codes) {
    // The search starts at 1, so a dash in the first place is not taken as the separator, and
    // parseNumber then rejects it. Without a dash, substr takes the whole text and first equals
    // last: "65" adds one code.
    size_t dash = text.find('-', 1);
    uint32_t first = 0, last = 0;
    if (!parseNumber(text.substr(0, dash), first))
        return false;
    last = first;
    if (dash != std::string::npos && !parseNumber(text.substr(dash + 1), last))
        return false;
    if (last < first)
        return false;
    // last is at most 0x10FFFF, so c <= last cannot wrap; "32-126" adds 95 codes.
    for (uint32_t c = first; c <= last; ++c)
        codes.push_back(c);
    return true;
}

void addCharacters(const std::string& utf8, std::vector<uint32_t>& codes) {
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        // The lead byte gives the number of continuation bytes. Any other byte, a stray
        // continuation byte included, is taken as a code on its own.
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. Example: C3 A9 gives 3,
        // then (3 << 6) | 0x29 = 0xE9.
        uint32_t code = extra ? b & (0x3F >> extra) : b;
        ++i;
        // A sequence cut off at the end of the text keeps the bits read so far.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            code = (code << 6) | (uint8_t(utf8[i]) & 0x3F);
        codes.push_back(code);
    }
}

void sortUnique(std::vector<uint32_t>& codes) {
    std::sort(codes.begin(), codes.end());
    // unique only drops adjacent repeats, so it needs the sort first; together they give the
    // sorted, unique list that Options expects.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

bool makeFont(const Options& options, Result& result, std::string& error) {
    // Reset first, so that a failure leaves no output from an earlier call.
    result = Result{};
    if (options.pixelSize < 1 || options.pixelSize > 512)
        return error = "the pixel size must lie in 1..512", false;
    if (options.padding < 0 || options.padding > 64)
        return error = "the padding must lie in 0..64", false;
    if (!powerOfTwo(options.textureWidth) || options.textureWidth < 16 || options.textureWidth > kMaxTextureSide)
        return error = "the texture width must be a power of two in 16..8192", false;
    if (options.codes.empty())
        return error = "no characters chosen", false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return error = "FreeType does not start", false;
    FT_Face face = nullptr;
    // Each failure after FT_Init_FreeType releases what was created before returning.
    if (options.ttf.empty() ||
        FT_New_Memory_Face(library, options.ttf.data(), FT_Long(options.ttf.size()), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(options.pixelSize)) != 0) {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return error = "not a font FreeType can read", false;
    }
    std::vector<Bitmap> glyphs;
    for (uint32_t code : options.codes) {
        // Index 0 means the face has no glyph for the code. Such codes, and any that fail to
        // render, go to missing and are left out of the font.
        if (FT_Get_Char_Index(face, code) == 0 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
            result.missing.push_back(code);
            continue;
        }
        Bitmap g;
        g.code = code;
        copyCoverage(face->glyph->bitmap, g);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        // FreeType gives advances and size metrics in 26.6 fixed point, so shifting by 6 keeps
        // whole pixels.
        g.advance = int(face->glyph->advance.x >> 6);
        glyphs.push_back(std::move(g));
    }
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);
    // The name is copied before FT_Done_Face frees the face, and its quotes are removed so the
    // quoted name in the font line stays whole.
    std::string family = face->family_name ? face->family_name : "";
    family.erase(std::remove(family.begin(), family.end(), '"'), family.end());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    int height = 0;
    // pack runs after the FreeType handles are released, so this failure has nothing left to free.
    if (!pack(glyphs, options.textureWidth, options.padding, height))
        return error = "the glyphs do not fit: choose a wider texture or fewer characters", false;
    result.fontText = describe(options, glyphs, options.textureWidth, height, lineHeight, ascender, family.c_str());
    result.dds = writeDds(glyphs, options.textureWidth, height);
    result.glyphCount = int(glyphs.size());
    result.textureWidth = options.textureWidth;
    result.textureHeight = height;
    return true;
}

}  // namespace fontmake
