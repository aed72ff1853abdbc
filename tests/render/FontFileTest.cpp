// ".font" descriptions: what a good file gives, what every kind of damage
// leaves behind, glyph substitution, measuring and the symbol table.
#include <gtest/gtest.h>

#include "FontFixtures.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/SymbolTable.h"
#include "render/fonts/TextDraw.h"

namespace {

using fontfix::GlyphRow;
using render::BitmapFont;

// Same metrics as the drawing tests, with the emoji at x 20 and no 'i'.
const std::vector<GlyphRow> kGlyphs = {
    {'A', 0, 0, 8, 10, 1, 2, 10},
    {'B', 8, 0, 6, 12, 0, 0, 7},
    {'_', 14, 0, 5, 2, 0, 10, 6},
    {' ', 0, 0, 0, 0, 0, 0, 5},
    {0x1F600, 20, 0, 9, 9, 0, 1, 11},
};

// ok is parseFont's return value, and glyphs is how many records survive. problem must appear
// inside the reported reason.
struct ParseCase {
    const char* what;
    std::string text;
    bool ok;
    size_t glyphs;
    const char* problem;   // part of the reason, "" when none is expected
};

// A missing or bad header keyword fails the whole parse and leaves no glyphs. A bad glyph record
// is only dropped: parsing still succeeds and the reason names it. 65 at x 10 with width 8 reaches
// 18, beyond the 16-wide texture. 1114112 is one past the last Unicode code point.
TEST(FontFile, ReadsGoodFilesAndRejectsDamagedOnes) {
    const std::string good = fontfix::fontText("t.dds", 64, 16, 14, kGlyphs);
    const ParseCase cases[] = {
        {"complete", good, true, 5, ""},
        {"glyphs without line breaks", "font x\ntexture t texture_size 64 16 font_height 0 symbols 65 0 0 8 10 1 2 10 66 8 0 6 12 0 0 7",
         true, 2, ""},
        {"no font keyword", "texture t\ntexture_size 64 16\nfont_height 1\nsymbols\n", false, 0, "'font'"},
        {"no texture", "font x\ntexture_size 64 16\nfont_height 1\nsymbols\n", false, 0, "'texture'"},
        {"no texture size", "font x\ntexture t\nfont_height 1\nsymbols\n", false, 0, "'texture_size'"},
        {"one texture side", "font x\ntexture t\ntexture_size 64\nfont_height 1\nsymbols\n", false, 0, "texture_size"},
        {"no font height", "font x\ntexture t\ntexture_size 64 16\nsymbols\n", false, 0, "'font_height'"},
        {"no symbols", "font x\ntexture t\ntexture_size 64 16\nfont_height 1\n", false, 0, "'symbols'"},
        {"negative texture", "font x\ntexture t\ntexture_size -64 16\nfont_height 1\nsymbols\n", false, 0, "out of range"},
        {"huge texture", "font x\ntexture t\ntexture_size 99999999999 16\nfont_height 1\nsymbols\n", false, 0, "out of range"},
        {"glyph outside the texture", "font x\ntexture t\ntexture_size 16 16\nfont_height 1\nsymbols 65 10 0 8 8 0 0 8 66 0 0 8 8 0 0 8", true, 1, "glyph 65"},
        {"negative glyph size", "font x\ntexture t\ntexture_size 16 16\nfont_height 1\nsymbols 65 0 0 -8 8 0 0 8", true, 0, "glyph 65"},
        {"huge advance", "font x\ntexture t\ntexture_size 16 16\nfont_height 1\nsymbols 65 0 0 8 8 0 0 2147483647", true, 0, "glyph 65"},
        {"code past Unicode", "font x\ntexture t\ntexture_size 16 16\nfont_height 1\nsymbols 1114112 0 0 8 8 0 0 8", true, 0, "glyph"},
        {"incomplete record", "font x\ntexture t\ntexture_size 16 16\nfont_height 1\nsymbols 65 0 0 8 8 0 0", true, 0, "incomplete"},
        {"words among glyphs", "font x\ntexture t\ntexture_size 16 16\nfont_height 1\nsymbols 65 0 0 8 8 0 0 8 oops 66", true, 1, "oops"},
        {"empty", "", false, 0, "'font'"},
    };
    for (const ParseCase& c : cases) {
        BitmapFont font("f");
        std::string problem, texture;
        // Both out-parameters are filled: texture gets the texture file name, problem gets the
        // reason.
        EXPECT_EQ(render::parseFont(font, "f.font", c.text.data(), c.text.size(), &texture, &problem), c.ok) << c.what;
        EXPECT_EQ(font.glyphs.size(), c.glyphs) << c.what;
        // An empty expected problem means the reason must stay empty.
        if (*c.problem)
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        else
            EXPECT_EQ(problem, "") << c.what;
    }
}

// Texture coordinates are pixel values divided by the texture size. 'B' at x 8 gives u = 8/64,
// width 6 gives du = 6/64, and height 12 gives dv = 12/16.
TEST(FontFile, GlyphsCarryTextureCoordinatesAndMetrics) {
    const std::string text = fontfix::fontText("glyphs.dds", 64, 16, 14, kGlyphs);
    BitmapFont font("f");
    std::string texture;
    ASSERT_TRUE(render::parseFont(font, "f.font", text.data(), text.size(), &texture, nullptr));
    EXPECT_EQ(texture, "glyphs.dds");
    EXPECT_EQ(font.textureWidth, 64);
    EXPECT_EQ(font.textureHeight, 16);
    EXPECT_EQ(font.fontHeight, 14);
    const render::Glyph* b = font.glyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->u, 8.0f / 64);
    EXPECT_FLOAT_EQ(b->v, 0.0f);
    EXPECT_FLOAT_EQ(b->du, 6.0f / 64);
    EXPECT_FLOAT_EQ(b->dv, 12.0f / 16);
    EXPECT_EQ(b->width, 6);
    EXPECT_EQ(b->height, 12);
    EXPECT_EQ(b->advance, 7);
    EXPECT_EQ(font.glyph('C'), nullptr);
}

// The font height is written as 0, the parse result is ignored, and both out-parameters are null.
BitmapFont* makeFont(BitmapFont& font, std::vector<GlyphRow> rows) {
    const std::string text = fontfix::fontText("t.dds", 64, 16, 0, rows);
    render::parseFont(font, "f.font", text.data(), text.size(), nullptr, nullptr);
    return &font;
}

struct MeasureCase {
    const char* what;
    std::u16string text;
    int width;
};

// Widths are sums of advances: AB = 10+7 = 17. '?' becomes '_' (6), so A?B = 23. Tab becomes space
// (5), so A\tB = 22. A plus the emoji = 10+11 = 21. A lone surrogate counts as one '_'. Measuring
// has no 256-glyph cap: 100000 'A's give 1000000.
TEST(FontFile, MeasuresWithGlyphSubstitution) {
    BitmapFont font("f");
    makeFont(font, kGlyphs);
    const MeasureCase cases[] = {
        {"empty", u"", 0},
        {"known glyphs", u"AB", 17},
        {"missing character becomes _", u"A?B", 23},
        {"control character becomes a space", u"A\tB", 22},
        {"surrogate pair is one character", u"A\U0001F600", 21},
        {"lone high surrogate becomes _", std::u16string(u"A") + char16_t(0xD83D), 16},
        {"lone low surrogate becomes _", std::u16string(1, char16_t(0xDE00)), 6},
        {"pair without glyph becomes one _", u"\U0001F601", 6},
        {"very long string", std::u16string(100000, u'A'), 1000000},
    };
    for (const MeasureCase& c : cases)
        EXPECT_EQ(render::measureText(&font, c.text), c.width) << c.what;
    EXPECT_EQ(render::measureText(nullptr, u"AB"), 0);
}

TEST(FontFile, SubstitutesSpaceWithoutUnderscoreAndSkipsWithoutEither) {
    BitmapFont withSpace("s"), bare("b");
    makeFont(withSpace, {{'A', 0, 0, 8, 10, 1, 2, 10}, {' ', 0, 0, 0, 0, 0, 0, 5}});
    makeFont(bare, {{'A', 0, 0, 8, 10, 1, 2, 10}});
    EXPECT_EQ(render::measureText(&withSpace, u"A?A"), 25);
    EXPECT_EQ(render::measureText(&bare, u"A?A"), 20);
    const render::Glyph* out[4];
    EXPECT_EQ(render::substituteGlyphs(bare, u"?A??", out, 4), 1u);
}

// The output holds room for 300 glyphs, but the count stops at kMaxDrawnGlyphs, 256.
TEST(FontFile, KeepsAtMostTheLimit) {
    BitmapFont font("f");
    makeFont(font, kGlyphs);
    std::vector<const render::Glyph*> out(300);
    EXPECT_EQ(render::substituteGlyphs(font, std::u16string(300, u'A'), out.data(), render::kMaxDrawnGlyphs), 256u);
}

// A font height of 0 falls back to the height of the glyph with the lowest code. 'A' (10) wins
// even though 'B' is listed first. A font with no glyphs, or a null font, gives -1.
TEST(FontFile, LineHeight) {
    BitmapFont empty("e"), implicit("i"), given("g");
    makeFont(implicit, {{'B', 8, 0, 6, 12, 0, 0, 7}, {'A', 0, 0, 8, 10, 1, 2, 10}});
    const std::string text = fontfix::fontText("t.dds", 64, 16, 14, kGlyphs);
    render::parseFont(given, "g.font", text.data(), text.size(), nullptr, nullptr);
    EXPECT_EQ(render::lineHeight(&empty), -1);
    EXPECT_EQ(render::lineHeight(&implicit), 10);   // the lowest code, 'A'
    EXPECT_EQ(render::lineHeight(&given), 14);
    EXPECT_EQ(render::lineHeight(nullptr), -1);
}

// broken.font holds only the word "font", so its parse fails: it stays registered but unloaded and
// empty. Names are the file's base name without directory or extension, and lookup is
// case-sensitive. deleteAllFonts empties the registry.
TEST(FontFile, RegistryLoadsEveryFontFileAndKeepsDamagedOnesEmpty) {
    fontfix::files()["ui/menu.font"] = std::vector<uint8_t>(0);
    const std::string good = fontfix::fontText("menu.dds", 64, 16, 14, kGlyphs);
    fontfix::files()["ui/menu.font"].assign(good.begin(), good.end());
    fontfix::files()["broken.font"] = {'f', 'o', 'n', 't'};
    fontfix::installMemoryContent();
    render::loadAllFonts();   // menu.dds is missing: glyphs stay, untextured
    ASSERT_EQ(render::fontCount(), 2u);
    ASSERT_NE(render::findFont("menu"), nullptr);
    EXPECT_TRUE(render::findFont("menu")->loaded);
    EXPECT_EQ(render::findFont("menu")->glyphs.size(), 5u);
    ASSERT_NE(render::findFont("broken"), nullptr);
    EXPECT_FALSE(render::findFont("broken")->loaded);
    EXPECT_TRUE(render::findFont("broken")->glyphs.empty());
    EXPECT_EQ(render::findFont("Menu"), nullptr);
    EXPECT_EQ(render::findFont("menu.font"), nullptr);
    render::deleteAllFonts();
    fontfix::removeMemoryContent();
    EXPECT_EQ(render::fontCount(), 0u);
}

// The cases sit on either side of each range edge: the digits and both letter cases, gaps such as
// 180, 215 and 247 among the higher codes, and nothing at 0xFFFF or beyond.
TEST(SymbolTable, LettersAndDigits) {
    struct Case {
        uint32_t code;
        bool allowed;
    } cases[] = {
        {0, false},      {'0', true},     {'9', true},   {':', false},  {'A', true},   {'Z', true},
        {'[', false},    {'a', true},     {'z', true},   {'{', false},  {178, true},   {179, true},
        {180, false},    {185, true},     {191, false},  {192, true},   {214, true},   {215, false},
        {216, true},     {246, true},     {247, false},  {248, true},   {696, true},   {0x0416, true},
        {0x4E2D, true},  {0x3000, false}, {65498, true}, {65500, true}, {65501, false}, {0xFFFF, false},
        {0x10000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::isSymbolAllowed(c.code), c.allowed) << c.code;
    EXPECT_GT(render::symbolRangeCount(), 300u);
}

}  // namespace
