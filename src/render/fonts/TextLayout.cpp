/*
 * Lays out and rasterises text runs with FreeType. layoutRuns splits the runs into word, space and
 * break tokens, measures each from glyph advances, kerning and bearings, and then breaks the
 * tokens greedily into lines. renderLayout renders each word into a scratch image and merges it
 * into the target by per-byte maximum at its aligned position. Tokens refer to runs by index, so a
 * layout must be rendered with the same runs vector and registry it was built from. Both passes
 * reload glyphs through loadGlyph, which changes the shared face's pixel size when needed.
 */
#include "render/fonts/TextLayout.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "render/PixMap.h"
#include "render/fonts/TrueTypeRegistry.h"

namespace render {
namespace {

LayoutToken::Kind kindOf(uint32_t code) {
    return code == u' ' ? LayoutToken::SPACE : code == u'~' ? LayoutToken::BREAK : LayoutToken::WORD;
}

// The run's face at its size with the glyph loaded (flags: FT_LOAD_*);
// none when the face is not registered or the glyph cannot be loaded.
FT_Face loadGlyph(const TrueTypeRegistry& registry, const TextRun& run, FT_Int32 flags) {
    // run.face is a fixed array that need not end in a NUL, so strnlen bounds the name by the
    // array size.
    FT_Face face = registry.face(std::string(run.face, strnlen(run.face, sizeof run.face)).c_str());
    if (!face || run.size <= 0 || run.size > kMaxSpriteSide)
        return nullptr;
    // Changing the size runs the face's hinting set-up: only when it differs.
    if (face->size->metrics.x_ppem != run.size || face->size->metrics.y_ppem != run.size) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(run.size)) != 0)
            return nullptr;
    }
    if (FT_Load_Char(face, run.code, flags) != 0)
        return nullptr;
    return face;
}

// Kerning between the previous character of a token and this one.
int32_t kerning(FT_Face face, const TextRun* previous, const TextRun& run) {
    if (!previous || !FT_HAS_KERNING(face))
        return 0;
    FT_Vector delta{0, 0};
    FT_UInt left = FT_Get_Char_Index(face, previous->code), right = FT_Get_Char_Index(face, run.code);
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    // FreeType gives 26.6 fixed point, so shifting by 6 yields whole pixels: a delta of -128
    // becomes -2.
    return int32_t(delta.x >> 6);
}

// Widths stay far below the 32-bit range however long the text is.
constexpr int64_t kMaxWidth = int64_t(1) << 28;

// A character whose glyph fails to load adds nothing and does not become previous, so kerning
// pairs the neighbours that did load. Ascent and descent start at 0, so every token spans the
// baseline. A glyph with bearing 12 and height 16 gives ascent 12 and descent -4.
void measureToken(const TrueTypeRegistry& registry, const std::vector<TextRun>& runs, LayoutToken& token) {
    const TextRun* previous = nullptr;
    int64_t width = 0;
    for (uint32_t i = token.first; i < token.first + token.count; ++i) {
        const TextRun& run = runs[i];
        FT_Face face = loadGlyph(registry, run, FT_LOAD_DEFAULT);
        if (!face)
            continue;
        width += kerning(face, previous, run);
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        // Clamped at each step to kMaxWidth, 2^28 pixels, so the sum stays far below the int32
        // range.
        width = std::min(width + (face->glyph->advance.x >> 6), kMaxWidth);
        const int32_t ascent = int32_t(m.horiBearingY >> 6);
        const int32_t descent = ascent - int32_t(m.height >> 6);
        token.ascent = std::max(token.ascent, ascent);
        token.descent = std::min(token.descent, descent);
        previous = &run;
    }
    token.width = int32_t(std::max(width, -kMaxWidth));
}

void tokenize(const TrueTypeRegistry& registry, const std::vector<TextRun>& runs, std::vector<LayoutToken>& tokens) {
    for (uint32_t i = 0; i < runs.size();) {
        if (tokens.size() >= kMaxLayoutTokens)
            return;
        LayoutToken token;
        token.kind = kindOf(runs[i].code);
        token.first = i;
        token.count = 1;
        // Breaks stay one run each, so "~~" gives two breaks with an empty line between them.
        if (token.kind != LayoutToken::BREAK)
            while (i + token.count < runs.size() && kindOf(runs[i + token.count].code) == token.kind)
                ++token.count;
        i += token.count;
        measureToken(registry, runs, token);
        tokens.push_back(token);
    }
}

// Closes a line over tokens [first, end) without the spaces at its ends.
void closeLine(const std::vector<LayoutToken>& tokens, uint32_t first, uint32_t end, std::vector<LayoutLine>& lines) {
    if (lines.size() >= kMaxLayoutLines)
        return;
    // Trims spaces and breaks at both ends. Interior spaces stay and count toward the width.
    while (first < end && tokens[first].kind != LayoutToken::WORD)
        ++first;
    while (end > first && tokens[end - 1].kind != LayoutToken::WORD)
        --end;
    LayoutLine line;
    line.firstToken = first;
    line.tokenCount = end - first;
    int64_t width = 0;
    for (uint32_t t = first; t < end; ++t) {
        width += tokens[t].width;
        line.ascent = std::max(line.ascent, tokens[t].ascent);
        line.descent = std::min(line.descent, tokens[t].descent);
    }
    line.width = int32_t(std::clamp(width, -kMaxWidth, kMaxWidth));
    lines.push_back(line);
}

// Byte-wise maximum of source into target at a position that may lie
// partly outside the target.
void blitMaxClipped(PixMap& target, PixMap& source, int32_t x, int32_t y) {
    // col0 and row0 skip source pixels that fall left of or above the target, and cols and rows
    // stop at its right and bottom edges. For example, x = -3 gives col0 = 3, so source column 3
    // lands on target column 0.
    const int64_t col0 = std::max<int64_t>(0, -int64_t(x)), row0 = std::max<int64_t>(0, -int64_t(y));
    const int64_t cols = std::min<int64_t>(source.width(), int64_t(target.width()) - x);
    const int64_t rows = std::min<int64_t>(source.height(), int64_t(target.height()) - y);
    for (int64_t row = row0; row < rows; ++row) {
        auto* d = reinterpret_cast<uint8_t*>(target.pixel(uint32_t(x + col0), uint32_t(y + row)));
        auto* s = reinterpret_cast<const uint8_t*>(source.pixel(uint32_t(col0), uint32_t(row)));
        if (!d || !s)
            continue;
        for (int64_t i = 0; i < (cols - col0) * 4; ++i)
            d[i] = std::max(d[i], s[i]);
    }
}

uint32_t packRgba(Rgba c, uint8_t alpha) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(alpha) << 24;
}

// The rendered glyph of the slot as pixels of the run colour, into word at
// (x, y), keeping the larger value where glyphs overlap.
void putGlyph(const FT_Bitmap& bitmap, Rgba colour, PixMap& word, int32_t x, int32_t y) {
    const int grey = bitmap.num_grays > 0 ? bitmap.num_grays : 256;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* line = bitmap.buffer + int64_t(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            uint32_t alpha = 0;
            // A mono bitmap holds one bit per pixel, most significant bit first, and a grey one is
            // scaled by the run's alpha. Other pixel modes give alpha 0 and draw nothing.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                alpha = (line[col >> 3] & (0x80 >> (col & 7))) ? colour.a : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                alpha = uint32_t(colour.a) * line[col] / uint32_t(grey);
            const int64_t px = int64_t(x) + col, py = int64_t(y) + row;
            if (alpha == 0 || px < 0 || py < 0 || px >= word.width() || py >= word.height())
                continue;
            uint32_t* p = word.pixel(uint32_t(px), uint32_t(py));
            uint32_t value = packRgba(colour, uint8_t(alpha));
            if ((*p >> 24) < alpha)
                *p = value;
        }
    }
}

void renderWord(const TrueTypeRegistry& registry, const std::vector<TextRun>& runs, const LayoutToken& token,
                PixMap& target, int32_t x, int32_t baseline) {
    // The scratch image never outgrows the sprite: parts of a word beyond
    // it would not show anyway.
    const int64_t width = std::min<int64_t>(int64_t(token.width) + 5, int64_t(target.width()) + 5);
    // The height spans ascent to descent, so ascent 12 and descent -4 give 16 rows with the
    // baseline on row 12.
    const int64_t height = std::min<int64_t>(int64_t(token.ascent) - token.descent, target.height());
    PixMap word;
    if (width <= 0 || height <= 0 || !word.allocate(uint32_t(width), uint32_t(height), true))
        return;
    int32_t pen = 0;
    const TextRun* previous = nullptr;
    for (uint32_t i = token.first; i < token.first + token.count; ++i) {
        const TextRun& run = runs[i];
        FT_Face face = loadGlyph(registry, run, FT_LOAD_RENDER);
        if (!face)
            continue;
        pen += kerning(face, previous, run);
        FT_GlyphSlot slot = face->glyph;
        // Row token.ascent is the baseline, so subtracting bitmap_top puts the glyph's top row
        // bitmap_top rows above it.
        putGlyph(slot->bitmap, run.colour, word, pen + slot->bitmap_left, token.ascent - slot->bitmap_top);
        pen += int32_t(slot->advance.x >> 6);
        previous = &run;
    }
    blitMaxClipped(target, word, x, baseline - token.ascent);
}

}  // namespace

void layoutRuns(const TrueTypeRegistry& registry, const std::vector<TextRun>& runs, int32_t boxWidth,
                TextLayout& layout) {
    layout.tokens.clear();
    layout.lines.clear();
    tokenize(registry, runs, layout.tokens);
    const std::vector<LayoutToken>& tokens = layout.tokens;
    uint32_t first = 0;       // first token of the open line
    int64_t width = 0;        // its words and the spaces between them
    int64_t pendingSpace = 0; // spaces after its last word
    bool hasWord = false;
    for (uint32_t t = 0; t < tokens.size(); ++t) {
        const LayoutToken& token = tokens[t];
        if (token.kind == LayoutToken::BREAK) {
            closeLine(tokens, first, t, layout.lines);
            // A break closes the open line even when it is empty, giving a blank line, and the
            // next line starts after the break.
            first = t + 1, width = 0, pendingSpace = 0, hasWord = false;
        } else if (token.kind == LayoutToken::SPACE) {
            // Spaces before the line's first word are ignored. Later spaces wait in pendingSpace
            // until a word follows, so trailing spaces never widen the line.
            if (hasWord)
                pendingSpace += token.width;
        } else if (hasWord && width + pendingSpace + token.width >= boxWidth) {
            closeLine(tokens, first, t, layout.lines);
            // The spaces before t go into the closed line and are trimmed there. The new line
            // opens with this word, and hasWord stays true.
            first = t, width = token.width, pendingSpace = 0;
        } else {
            width += pendingSpace + token.width;
            pendingSpace = 0;
            hasWord = true;
        }
    }
    // Text ending in a break adds no further line, since first then equals the token count.
    if (first < tokens.size())
        closeLine(tokens, first, uint32_t(tokens.size()), layout.lines);
}

void renderLayout(const TrueTypeRegistry& registry, const std::vector<TextRun>& runs, const TextLayout& layout,
                  int32_t boxWidth, int32_t alignment, int32_t lineHeight, PixMap& target) {
    int32_t baseline = lineHeight;
    for (const LayoutLine& line : layout.lines) {
        int32_t x = 0;
        if (alignment == TextSprite::ALIGN_RIGHT)
            x = boxWidth - line.width;
        else if (alignment == TextSprite::ALIGN_CENTER)
            x = (boxWidth - line.width) / 2;
        for (uint32_t t = line.firstToken; t < line.firstToken + line.tokenCount; ++t) {
            const LayoutToken& token = layout.tokens[t];
            if (token.kind == LayoutToken::WORD)
                renderWord(registry, runs, token, target, x, baseline);
            // Every token advances x, so interior spaces leave their measured gap.
            x += token.width;
        }
        baseline += lineHeight;
    }
}

}  // namespace render
