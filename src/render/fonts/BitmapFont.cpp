// Reading ".font" descriptions, the process-wide font registry and the
// measuring rules shared by drawing and layout.
#include "render/fonts/BitmapFont.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "lexer/Lexer.h"
#include "render/Content.h"
#include "render/Texture.h"

namespace render {
namespace {

// Registry of every font made by addFont, in creation order. The vector owns the fonts until
// deleteAllFonts deletes them, and findFont returns the first one whose name matches.
std::vector<BitmapFont*> g_fonts;

constexpr uint32_t kMaxCode = 0x10FFFF;
constexpr int32_t kMaxMetric = kMaxFontTextureSide;   // offsets and advances

// Keeps only the first problem: later calls leave a non-empty message alone, and a null pointer
// discards the text.
void note(std::string* problem, const std::string& text) {
    if (problem && problem->empty())
        *problem = text;
}

// Consumes one token whether or not it matches, so a description must give the keywords in exactly
// the order parseFont asks for them.
bool requireKeyword(idLexer& lexer, const char* keyword, std::string* problem) {
    LexToken token;
    if (lexer.ReadToken(token) && token.type == TT_NAME && token.text == keyword)
        return true;
    note(problem, std::string("missing '") + keyword + "'");
    return false;
}

// One integer; false (with the reason) when the next token is not one.
bool readInteger(idLexer& lexer, const char* what, int32_t& value, std::string* problem) {
    LexToken token;
    if (!lexer.ReadToken(token) || token.type != TT_NUMBER || !(token.subtype & TT_INTEGER)) {
        note(problem, std::string("missing integer for '") + what + "'");
        return false;
    }
    value = token.GetIntValue();
    return true;
}

bool inRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// Whether a record fits the texture and keeps its metrics sane.
bool validGlyph(const BitmapFont& font, const int32_t (&r)[8]) {
    // Widened to 64 bits so x + w and y + h cannot overflow. For example, on a 256-wide texture a
    // record with x 250 and width 9 reaches 259 and is rejected, while x 247 fits exactly.
    const int64_t code = r[0], x = r[1], y = r[2], w = r[3], h = r[4];
    return inRange(code, 0, kMaxCode) && w >= 0 && h >= 0 && x >= 0 && y >= 0 &&
           x + w <= font.textureWidth && y + h <= font.textureHeight && inRange(r[5], -kMaxMetric, kMaxMetric) &&
           inRange(r[6], -kMaxMetric, kMaxMetric) && inRange(r[7], -kMaxMetric, kMaxMetric);
}

// Called only after validGlyph accepts the record. Texture coordinates are the pixel rectangle
// divided by the texture size, which parseFont keeps at least 1, so x 64 on a 256-wide texture
// gives u 0.25.
Glyph makeGlyph(const BitmapFont& font, const int32_t (&r)[8]) {
    Glyph g;
    g.code = uint32_t(r[0]);
    g.u = float(r[1]) / float(font.textureWidth);
    g.v = float(r[2]) / float(font.textureHeight);
    g.du = float(r[3]) / float(font.textureWidth);
    g.dv = float(r[4]) / float(font.textureHeight);
    g.width = r[3];
    g.height = r[4];
    g.xOffset = r[5];
    g.yOffset = r[6];
    g.advance = r[7];
    return g;
}

// Reads integers until the input ends, collecting eight at a time into one record. A token that is
// not an integer ends the list, and a trailing partial record is reported rather than kept.
void readGlyphs(BitmapFont& font, idLexer& lexer, std::string* problem) {
    LexToken token;
    int32_t record[8];
    int filled = 0;
    while (lexer.ReadToken(token)) {
        if (token.type != TT_NUMBER || !(token.subtype & TT_INTEGER)) {
            note(problem, "glyph records end at '" + token.text + "'");
            return;
        }
        record[filled++] = token.GetIntValue();
        if (filled < 8)
            continue;
        filled = 0;
        if (!validGlyph(font, record)) {
            note(problem, "glyph " + std::to_string(record[0]) + " lies outside the texture or has bad sizes");
            continue;
        }
        if (font.glyphs.size() >= kMaxGlyphs) {
            note(problem, "more than " + std::to_string(kMaxGlyphs) + " glyphs");
            return;
        }
        // A repeated code overwrites the earlier glyph, so the last valid record for a code wins.
        font.glyphs[uint32_t(record[0])] = makeGlyph(font, record);
    }
    if (filled)
        note(problem, "the last glyph record is incomplete");
}


// A surrogate pair is one character; a lone surrogate stays a unit of its own.
uint32_t nextCode(const std::u16string& text, size_t& i) {
    // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and advances i by
    // two. A high surrogate at the end of the text is returned as itself.
    uint32_t unit = text[i++];
    if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text[i++]) - 0xDC00);
    return unit;
}

// Shared by substituteGlyphs and measureText so that drawing and measuring pick the same glyphs.
// limit counts glyphs passed to visit, not characters read, so dropped characters do not use it
// up.
template <class Visit> void forEachGlyph(const BitmapFont& font, const std::u16string& text, size_t limit, Visit visit) {
    const Glyph* underscore = font.glyph(u'_');
    const Glyph* space = font.glyph(u' ');
    size_t kept = 0;
    for (size_t i = 0; i < text.size() && kept < limit;) {
        uint32_t code = nextCode(text, i);
        const Glyph* g = font.glyph(code);
        if (!g)
            g = code < 32 ? space : (underscore ? underscore : space);
        if (!g)
            continue;
        visit(g);
        ++kept;
    }
}

}  // namespace

BitmapFont::~BitmapFont() {
    if (texture)
        releaseTexture(texture);
}

const Glyph* BitmapFont::glyph(uint32_t code) const {
    auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : &it->second;
}

bool parseFont(BitmapFont& font, const char* fileName, const char* text, size_t size, std::string* textureFile,
               std::string* problem) {
    // Clears the font first, so on any early false return it holds no glyphs and loaded stays
    // false.
    font.glyphs.clear();
    font.loaded = false;
    if (!text || size > size_t(INT32_MAX)) {
        note(problem, "no text");
        return false;
    }
    idLexer lexer(text, int(size), fileName ? fileName : "");
    LexToken token;
    if (!requireKeyword(lexer, "font", problem))
        return false;
    lexer.SkipLine();
    if (!requireKeyword(lexer, "texture", problem))
        return false;
    if (!lexer.ReadToken(token) || (token.type != TT_NAME && token.type != TT_STRING) || token.text.empty()) {
        note(problem, "missing texture file name");
        return false;
    }
    if (textureFile)
        *textureFile = token.text;
    int32_t w = 0, h = 0;
    if (!requireKeyword(lexer, "texture_size", problem) || !readInteger(lexer, "texture_size", w, problem) ||
        !readInteger(lexer, "texture_size", h, problem))
        return false;
    if (!inRange(w, 1, kMaxFontTextureSide) || !inRange(h, 1, kMaxFontTextureSide)) {
        note(problem, "texture_size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range");
        return false;
    }
    font.textureWidth = w;
    font.textureHeight = h;
    int32_t height = 0;
    if (!requireKeyword(lexer, "font_height", problem) || !readInteger(lexer, "font_height", height, problem))
        return false;
    // An out-of-range height is noted but not fatal. It becomes 0, which lineHeight replaces with
    // the lowest code's glyph height.
    font.fontHeight = inRange(height, 0, kMaxMetric) ? height : 0;
    if (font.fontHeight != height)
        note(problem, "font_height " + std::to_string(height) + " is out of range");
    if (!requireKeyword(lexer, "symbols", problem))
        return false;
    readGlyphs(font, lexer, problem);
    // Glyph problems never fail the parse, so true can come back with a message in problem.
    return true;
}

bool readFontFile(BitmapFont& font, const char* fileName) {
    ContentFile file;
    std::string problem, textureFile;
    bool ok = false;
    if (!openContent(fileName, file)) {
        core::logMissingFile("font", fileName);
        problem = "cannot be opened";
    } else {
        ok = parseFont(font, fileName, reinterpret_cast<const char*>(file.data), file.size, &textureFile, &problem);
        closeContent(file);
    }
    // Re-reading a font releases its old texture first. loaded becomes true even when the DDS
    // fails to load, and drawGlyphs then draws untextured rectangles.
    if (ok) {
        if (font.texture)
            releaseTexture(font.texture);
        font.texture = new Texture;
        if (!loadDds(font.texture, textureFile.c_str()))
            note(&problem, "texture '" + textureFile + "' is missing or not a DDS image; glyphs draw untextured");
        font.loaded = true;
    }
    if (!problem.empty())
        fprintf(stderr, "playhead: font '%s': %s\n", fileName ? fileName : "", problem.c_str());
    return ok;
}

void loadAllFonts() {
    listContent(".font", [](const char* fileName) {
        // The font is registered before it is read, so a file that fails to parse still leaves an
        // entry, with loaded false, under its base name.
        BitmapFont* font = addFont(contentBaseName(fileName).c_str());
        readFontFile(*font, fileName);
    });
}

void deleteAllFonts() {
    for (BitmapFont* font : g_fonts)
        delete font;
    g_fonts.clear();
}

BitmapFont* addFont(const char* name) {
    g_fonts.push_back(new BitmapFont(name ? name : ""));
    return g_fonts.back();
}

BitmapFont* findFont(const char* name) {
    if (!name)
        return nullptr;
    for (BitmapFont* font : g_fonts)
        if (font->name == name)
            return font;
    return nullptr;
}

size_t fontCount() { return g_fonts.size(); }

size_t substituteGlyphs(const BitmapFont& font, const std::u16string& text, const Glyph** out, size_t limit) {
    size_t n = 0;
    forEachGlyph(font, text, limit, [&](const Glyph* g) { out[n++] = g; });
    return n;
}

int measureText(const BitmapFont* font, const std::u16string& text) {
    if (!font)
        return 0;
    int64_t width = 0;
    forEachGlyph(*font, text, SIZE_MAX, [&](const Glyph* g) { width += g->advance; });
    // Summed in 64 bits and clamped to the int range, so a long string of large advances cannot
    // wrap.
    return int(width < INT32_MIN ? INT32_MIN : width > INT32_MAX ? INT32_MAX : width);
}

int lineHeight(const BitmapFont* font) {
    if (!font || font->glyphs.empty())
        return -1;
    // The map is ordered by code, so begin() is the lowest code's glyph. An empty glyph map gives
    // -1 even when font_height is set.
    return font->fontHeight != 0 ? font->fontHeight : font->glyphs.begin()->second.height;
}

}  // namespace render
