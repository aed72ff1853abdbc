// The TrueType registry and the text sprite layout over the DejaVu faces:
// registration rules, markup runs, tokens, wrapping and the capacities.
#include <gtest/gtest.h>

#include <cstring>

#include "FontFixtures.h"
#include "MissingPart.h"
#include "render/fonts/TextLayout.h"
#include "render/fonts/TextSprite.h"
#include "render/fonts/TrueTypeRegistry.h"
#include "render/Texture.h"

namespace {

using render::LayoutToken;
using render::TextRun;

// Serves DejaVu Sans and two unusable files from memory and registers the good face as dejavu
// before each test; a name resolves to the memory file name plus .ttf. Skips or fails when the
// font package is absent.
class TextLayout : public testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> face = fontfix::dejavu("DejaVuSans");
        if (face.empty())
            PH_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
        fontfix::files()["dejavu.ttf"] = face;
        // Only the first 200 bytes of the real face, a truncated font.
        fontfix::files()["broken.ttf"] = std::vector<uint8_t>(face.begin(), face.begin() + 200);
        // Five bytes of text, not a font.
        fontfix::files()["notes.ttf"] = {'h', 'e', 'l', 'l', 'o'};
        fontfix::installMemoryContent();
        ASSERT_TRUE(registry.registerFont("dejavu"));
    }
    void TearDown() override { fontfix::removeMemoryContent(); }

    // One run per UTF-16 unit, all on the dejavu face at one size, other fields left as TextRun
    // sets them.
    std::vector<TextRun> runs(const std::u16string& text, int size = 20) {
        std::vector<TextRun> out;
        for (char16_t c : text) {
            TextRun run;
            run.code = c;
            strcpy(run.face, "dejavu");
            run.size = size;
            out.push_back(run);
        }
        return out;
    }
    // Lays the word out in a box too wide to wrap and returns its first token's width, or 0 when
    // there is none.
    int wordWidth(const std::u16string& word) {
        render::TextLayout layout;
        render::layoutRuns(registry, runs(word), 100000, layout);
        return layout.tokens.empty() ? 0 : layout.tokens[0].width;
    }

    render::TrueTypeRegistry registry;
};

TEST_F(TextLayout, RegistersEachFaceOnceAndAtMostSixteen) {
    // A repeat name is refused and does not add to the count.
    EXPECT_FALSE(registry.registerFont("dejavu")) << "same name again";
    EXPECT_EQ(registry.count(), 1);
    // missing has no file; broken and notes have files that are not usable faces; nullptr is
    // refused as well.
    EXPECT_FALSE(registry.registerFont("missing"));
    EXPECT_FALSE(registry.registerFont("broken")) << "a damaged face";
    EXPECT_FALSE(registry.registerFont("notes")) << "not a font at all";
    EXPECT_FALSE(registry.registerFont(nullptr));
    // face1 to face15 plus dejavu fill all 16 slots, so face16 is the seventeenth and must fail.
    for (int i = 1; i < 16; ++i) {
        const std::string name = "face" + std::to_string(i);
        fontfix::files()[name + ".ttf"] = fontfix::files()["dejavu.ttf"];
        EXPECT_TRUE(registry.registerFont(name.c_str())) << name;
    }
    fontfix::files()["face16.ttf"] = fontfix::files()["dejavu.ttf"];
    EXPECT_FALSE(registry.registerFont("face16")) << "a seventeenth face";
    EXPECT_EQ(registry.count(), 16);
    EXPECT_NE(registry.face("face15"), nullptr);
}

TEST_F(TextLayout, NamesCompareOnTheirFirst32Bytes) {
    const std::string longName(40, 'x');
    fontfix::files()[longName + ".ttf"] = fontfix::files()["dejavu.ttf"];
    // The 40-byte name is matched on its first 32 bytes only, so a lookup sharing those 32 x's and
    // differing after them finds the face.
    ASSERT_TRUE(registry.registerFont(longName.c_str()));
    EXPECT_NE(registry.face((std::string(32, 'x') + "yyy").c_str()), nullptr);
}

TEST_F(TextLayout, CaretsToggleTheHighlightAndAreDropped) {
    render::TextSprite sprite(&registry);
    // Each caret toggles the highlight and yields no run: a, then b and c highlighted, then d.
    sprite.setText(u"a^bc^d");
    sprite.setSize(64, 32);
    sprite.buildRuns();
    const auto& r = sprite.runs();
    ASSERT_EQ(r.size(), 4u);
    const char16_t codes[] = {u'a', u'b', u'c', u'd'};
    const bool highlighted[] = {false, true, true, false};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].code, codes[i]);
        // No font name was set on the sprite, and its runs carry the face ptc55f.
        EXPECT_STREQ(r[i].face, "ptc55f");
        // Highlighted runs take 233,163,86 and the rest match a default Rgba; alpha is 255 in
        // both.
        const render::Rgba expected = highlighted[i] ? render::Rgba{233, 163, 86, 255} : render::Rgba{};
        EXPECT_EQ(r[i].colour.r, expected.r) << i;
        EXPECT_EQ(r[i].colour.g, expected.g) << i;
        EXPECT_EQ(r[i].colour.b, expected.b) << i;
        EXPECT_EQ(r[i].colour.a, 255) << i;
    }
}

TEST_F(TextLayout, TokensAndWrapping) {
    // Widths are measured rather than fixed, so the cases hold for whatever metrics the installed
    // font has.
    const int a = wordWidth(u"aaa"), space = wordWidth(u" ");
    ASSERT_GT(a, 0);
    ASSERT_GT(space, 0);
    // A line must stay strictly narrower than the box: a box of exactly 2a+space splits aaa aaa
    // into two lines, while one pixel more keeps them together. Spaces at line ends add nothing,
    // and each ~ ends a line.
    struct Case {
        const char* what;
        std::u16string text;
        int boxWidth;
        std::vector<int> lineWidths;
    } cases[] = {
        {"one line", u"aaa aaa", 1000, {2 * a + space}},
        {"two words fit, the third wraps", u"aaa aaa aaa", 2 * a + space + 1, {2 * a + space, a}},
        {"reaching the width wraps", u"aaa aaa", 2 * a + space, {a, a}},
        {"tilde breaks", u"aaa~aaa", 1000, {a, a}},
        {"two tildes leave an empty line", u"aaa~~aaa", 1000, {a, 0, a}},
        {"spaces at the ends do not count", u"  aaa  ", 1000, {a}},
        {"a long word gets its own line", u"aaaaaaaaaaaa aaa", a, {wordWidth(u"aaaaaaaaaaaa"), a}},
        {"empty text", u"", 100, {}},
    };
    for (const Case& c : cases) {
        render::TextLayout layout;
        render::layoutRuns(registry, runs(c.text), c.boxWidth, layout);
        // Line counts are checked first so the width loop never indexes past the lines.
        ASSERT_EQ(layout.lines.size(), c.lineWidths.size()) << c.what;
        for (size_t i = 0; i < c.lineWidths.size(); ++i)
            EXPECT_EQ(layout.lines[i].width, c.lineWidths[i]) << c.what << " line " << i;
    }
}

TEST_F(TextLayout, TokensRecordAscentAndDescent) {
    render::TextLayout layout;
    // ag, the space and x make three tokens.
    render::layoutRuns(registry, runs(u"ag x"), 1000, layout);
    ASSERT_EQ(layout.tokens.size(), 3u);
    EXPECT_EQ(layout.tokens[0].kind, LayoutToken::WORD);
    EXPECT_EQ(layout.tokens[1].kind, LayoutToken::SPACE);
    // Ascent is positive above the baseline and descent negative below it, so x, with nothing
    // below, has 0.
    EXPECT_GT(layout.tokens[0].ascent, 8);
    EXPECT_LT(layout.tokens[0].descent, 0) << "g reaches below the baseline";
    EXPECT_EQ(layout.tokens[2].descent, 0);
}

TEST_F(TextLayout, UnregisteredFacesContributeNothing) {
    std::vector<TextRun> r = runs(u"abc");
    // A face name that was never registered.
    for (TextRun& run : r)
        strcpy(run.face, "nothere");
    render::TextLayout layout;
    render::layoutRuns(registry, r, 100, layout);
    // The three characters still form one word, measured as 0 wide.
    ASSERT_EQ(layout.tokens.size(), 1u);
    EXPECT_EQ(layout.tokens[0].width, 0);
}

TEST_F(TextLayout, CapacitiesHold) {
    std::u16string manyWords, manyBreaks(500, u'~');
    // 3000 words and 3000 spaces give 6000 tokens, more than the token capacity, laid out at size
    // 4.
    for (int i = 0; i < 3000; ++i)
        manyWords += u"a ";
    render::TextLayout layout;
    render::layoutRuns(registry, runs(manyWords, 4), 100000, layout);
    EXPECT_EQ(layout.tokens.size(), render::kMaxLayoutTokens);
    // 500 forced breaks exceed the line capacity; the same layout object is used again.
    render::layoutRuns(registry, runs(manyBreaks), 100, layout);
    // Layout stops at the capacity instead of growing past it.
    EXPECT_EQ(layout.lines.size(), render::kMaxLayoutLines);
}

}  // namespace
