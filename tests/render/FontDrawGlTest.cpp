// Bitmap text drawn with a real GL context: glyph boxes found by their
// coverage land where the glyph metrics put them, in the given colour; the
// substitution, the 256-character limit, a missing texture, and a font made
// by fontmake from a DejaVu face.
#include <algorithm>
#include <vector>

#include "FontFixtures.h"
#include "FontMaker.h"
#include "GlTestSupport.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/Texture.h"
#include "render/GL.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/TextDraw.h"

namespace {

using fontfix::GlyphRow;

using gltest::Box;
using gltest::coverage;

// Fields follow GlyphRow (code, x, y, width, height, xOffset, yOffset, advance). At pen (100,
// 100), 'A' covers x 101..108 and y 102..111. The space has no size, only an advance of 5. 0x1F600
// lies outside the BMP, so it takes a surrogate pair in UTF-16.
const std::vector<GlyphRow> kGlyphs = {
    {'A', 0, 0, 8, 10, 1, 2, 10},  {'B', 8, 0, 6, 12, 0, 0, 7}, {'_', 14, 0, 5, 2, 0, 10, 6},
    {' ', 0, 0, 0, 0, 0, 0, 5},    {'i', 20, 0, 2, 6, 0, 0, 3}, {0x1F600, 24, 0, 9, 9, 0, 1, 11},
};

// Every file load is served from the in-memory map. test.font names a 64x16 all-white texture, so
// each drawn glyph is a solid box. TearDown frees the fonts before switching loads back to the
// VFS.
class FontDraw : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        gltest::memoryFiles().clear();
        gltest::useMemoryFiles();
        setFont("white.dds", kGlyphs);
        gltest::memoryFiles()["white.dds"] = fontfix::whiteDds(64, 16);
        render::clearFrame(false);
    }
    void TearDown() override {
        render::deleteAllFonts();
        gltest::useVfs();
    }
    // Overwrites test.font, so the next load() reads the new glyphs or texture name.
    void setFont(const char* texture, const std::vector<GlyphRow>& glyphs) {
        const std::string text = fontfix::fontText(texture, 64, 16, 14, glyphs);
        gltest::memoryFiles()["test.font"].assign(text.begin(), text.end());
    }
    // loadAllFonts re-reads every font file; the font is then looked up by its base name "test".
    render::BitmapFont* load() {
        render::loadAllFonts();
        return render::findFont("test");
    }
};

struct GlyphBoxCase {
    const char* what;
    std::u16string text;
    std::vector<Box> boxes;   // expected, left to right, from pen (100, 100)
};

// Traced from pen 100: 'A' advances 10, so 'B' starts at 110 and covers 110..115 and 100..111. '?'
// has no glyph and becomes '_' at 110 (offset 0,10, 5x2); its advance of 6 puts 'B' at 116. The
// emoji advances 11, so 'B' starts at 111.
TEST_F(FontDraw, GlyphBoxesLandWhereTheirMetricsSay) {
    render::BitmapFont* font = load();
    ASSERT_NE(font, nullptr);
    const GlyphBoxCase cases[] = {
        {"one glyph: offsets and size", u"A", {{101, 102, 108, 111}}},
        {"advance moves the pen", u"AB", {{101, 102, 108, 111}, {110, 100, 115, 111}}},
        {"missing character draws _", u"A?B", {{101, 102, 108, 111}, {110, 110, 114, 111}, {116, 100, 121, 111}}},
        {"surrogate pair is one glyph", u"\U0001F600B", {{100, 101, 108, 109}, {111, 100, 116, 111}}},
        {"space advances without drawing", u"A B", {{101, 102, 108, 111}, {115, 100, 120, 111}}},
    };
    for (const GlyphBoxCase& c : cases) {
        render::clearFrame(false);
        render::drawText(font, 100, 100, c.text, render::Rgba{255, 255, 255, 255});
        int left = 96;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const Box& want = c.boxes[i];
            // Each glyph is searched only from the previous window's end to the next glyph's
            // expected left edge, or 4 pixels past the last glyph. This keeps neighbouring glyphs
            // out of the count.
            const int right = i + 1 < c.boxes.size() ? c.boxes[i + 1].x0 : want.x1 + 4;
            Box got = coverage(left, 90, right, 130);
            EXPECT_EQ(got.x0, want.x0) << c.what << " glyph " << i;
            EXPECT_EQ(got.x1, want.x1) << c.what << " glyph " << i;
            EXPECT_EQ(got.y0, want.y0) << c.what << " glyph " << i;
            EXPECT_EQ(got.y1, want.y1) << c.what << " glyph " << i;
            // Requiring the full box area shows the glyph is filled solidly, with no gaps or
            // overdraw outside the box.
            EXPECT_EQ(got.count, (want.x1 - want.x0 + 1) * (want.y1 - want.y0 + 1)) << c.what << " glyph " << i;
            left = right;
        }
    }
}

// (104, 106) lies inside the 'A' box and (99, 106) just left of it. Alpha 128 over the black frame
// blends white down to about 128 in each channel.
TEST_F(FontDraw, DrawsInTheGivenColour) {
    render::BitmapFont* font = load();
    const struct {
        render::Rgba colour;
        int r, g, b;
    } cases[] = {
        {{255, 0, 0, 255}, 255, 0, 0},
        {{0, 255, 0, 255}, 0, 255, 0},
        {{40, 80, 200, 255}, 40, 80, 200},
        {{255, 255, 255, 128}, 128, 128, 128},   // half transparent over black
    };
    for (const auto& c : cases) {
        render::clearFrame(false);
        render::drawText(font, 100, 100, u"A", c.colour);
        EXPECT_TRUE(gltest::near(gltest::readPixel(104, 106), c.r, c.g, c.b));
        EXPECT_TRUE(gltest::near(gltest::readPixel(99, 106), 0, 0, 0)) << "outside the glyph";
    }
}

// Neither an empty string nor a null font may draw anything.
TEST_F(FontDraw, EmptyStringsAndUnknownFontsDrawNothing) {
    render::BitmapFont* font = load();
    render::drawText(font, 100, 100, u"", render::Rgba{});
    render::drawText(nullptr, 100, 100, u"A", render::Rgba{});
    EXPECT_EQ(coverage(90, 90, 140, 130).count, 0);
}

// Only 256 glyphs are drawn. The last one starts at 255*3 = 765 and is 2 wide, so it ends at 766.
// The count is 256 glyphs times the 2x6 'i' box.
TEST_F(FontDraw, DrawsTheFirst256Characters) {
    // 'i' is 2 pixels wide with an advance of 3: 300 of them would reach x 900.
    render::BitmapFont* font = load();
    render::drawText(font, 0, 200, std::u16string(300, u'i'), render::Rgba{});
    const Box drawn = coverage(0, 190, 1000, 220);
    EXPECT_EQ(drawn.x0, 0);
    EXPECT_EQ(drawn.x1, 255 * 3 + 1);
    EXPECT_EQ(drawn.count, 256 * 2 * 6);
}

// With its texture file absent, the font still counts as loaded, and 'A' is drawn as an untextured
// box in the given blue at its usual place.
TEST_F(FontDraw, MissingTextureDrawsUntexturedBoxes) {
    setFont("nothere.dds", kGlyphs);
    render::BitmapFont* font = load();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->loaded);
    render::drawText(font, 100, 100, u"A", render::Rgba{0, 0, 255, 255});
    const Box box = coverage(90, 90, 130, 130);
    EXPECT_EQ(box.x0, 101);
    EXPECT_EQ(box.y0, 102);
    EXPECT_TRUE(gltest::near(gltest::readPixel(104, 106), 0, 0, 255));
}

// fontmake's output read back by the engine: every glyph is drawn where its
// record says, and its coverage stays inside that box.
TEST_F(FontDraw, FontMadeFromDejaVuDrawsInsideItsGlyphBoxes) {
    // fontmake rasterises the installed DejaVu face at 24 pixels. The 95 printable ASCII codes
    // (32..126) plus three non-ASCII characters give 98 glyphs. The texture and font text it
    // returns are stored as in-memory files and loaded under the name "made".
    fontmake::Options options;
    const std::vector<uint8_t> face = fontfix::dejavu("DejaVuSans");
    if (face.empty())
        PH_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
    options.ttf = face;
    options.pixelSize = 24;
    options.padding = 2;
    options.textureFile = "made.dds";
    fontmake::addRange("32-126", options.codes);
    fontmake::addCharacters("Жё€", options.codes);
    fontmake::sortUnique(options.codes);
    fontmake::Result result;
    std::string error;
    ASSERT_TRUE(fontmake::makeFont(options, result, error)) << error;
    EXPECT_EQ(result.glyphCount, 95 + 3);
    EXPECT_TRUE(result.missing.empty());
    gltest::memoryFiles()["made.font"].assign(result.fontText.begin(), result.fontText.end());
    gltest::memoryFiles()["made.dds"] = result.dds;
    render::loadAllFonts();
    render::BitmapFont* font = render::findFont("made");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->texture && font->texture->onGpu());
    // The glyph's coverage must fall inside the box its record gives, offset from pen (200, 200).
    // The count above 10 shows that something was actually drawn.
    for (char16_t c : std::u16string(u"HgЖ€")) {
        const render::Glyph* g = font->glyph(c);
        ASSERT_NE(g, nullptr);
        render::clearFrame(false);
        render::drawText(font, 200, 200, std::u16string(1, c), render::Rgba{});
        const Box box = coverage(150, 150, 300, 300);
        ASSERT_GT(box.count, 10) << char(c);
        EXPECT_GE(box.x0, 200 + g->xOffset);
        EXPECT_LE(box.x1, 200 + g->xOffset + g->width - 1);
        EXPECT_GE(box.y0, 200 + g->yOffset);
        EXPECT_LE(box.y1, 200 + g->yOffset + g->height - 1);
        EXPECT_LE(box.x1 - box.x0, g->width);
    }
    // Baselines line up: 'H' and 'x' end on the same row.
    render::clearFrame(false);
    render::drawText(font, 200, 200, u"H", render::Rgba{});
    const int hBottom = coverage(150, 150, 300, 300).y1;
    render::clearFrame(false);
    render::drawText(font, 200, 200, u"x", render::Rgba{});
    EXPECT_EQ(coverage(150, 150, 300, 300).y1, hBottom);
}

}  // namespace
