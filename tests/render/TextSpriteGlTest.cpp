// Text sprites drawn with a real GL context over a DejaVu face: wrapping at
// the box width, alignment, line height, highlight colours, renders only
// after a change, and a sprite that survives a re-created GL context.
#include <algorithm>
#include <vector>

#include "FontFixtures.h"
#include "GlTestSupport.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/DrawBatch.h"
#include "render/Texture.h"
#include "render/GL.h"
#include "render/Texture.h"
#include "render/fonts/TextSprite.h"
#include "render/fonts/TrueTypeRegistry.h"

namespace {

// Columns and rows of the logical rectangle that hold any lit pixel.
struct Extent {
    // Starts inverted, so the first lit pixel sets both ends of each range, and an x1 of -1 means
    // nothing was lit.
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    std::vector<bool> rows;   // per row of the rectangle: lit
};

// Reads the back buffer over the logical rectangle x0..x1, y0..y1, ends exclusive, with y growing
// downwards, and returns the bounds of pixels whose brightest channel reaches 60.
Extent litExtent(int x0, int y0, int x1, int y1) {
    std::vector<uint8_t> rgba(size_t(x1 - x0) * size_t(y1 - y0) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // Queued draws must reach the back buffer before it is read.
    render::flushDraws();
    // GL counts rows from the bottom, so the rectangle's lower edge y1 becomes logicalHeight() -
    // y1; e.g. logical height 600 and y1 356 start the read at GL row 244.
    glReadPixels(x0, render::logicalHeight() - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Extent e;
    e.rows.assign(size_t(y1 - y0), false);
    for (int row = 0; row < y1 - y0; ++row)
        for (int col = 0; col < x1 - x0; ++col) {
            const uint8_t* p = &rgba[(size_t(row) * size_t(x1 - x0) + size_t(col)) * 4];
            // Pixels below 60 on every channel count as background.
            if (std::max({p[0], p[1], p[2]}) < 60)
                continue;
            // Row 0 of the read data is the bottom row, y1 - 1.
            const int x = x0 + col, y = y1 - 1 - row;
            e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
            e.rows[size_t(y - y0)] = true;
        }
    return e;
}

// Runs of lit rows: one per drawn line of text.
std::vector<std::pair<int, int>> lineBands(const Extent& e, int y0) {
    // Walks the lit flags top to bottom; a lit row right below the current band extends it, and
    // any gap starts a new one. Rows lit at 105..118 and 125..138 give two bands.
    std::vector<std::pair<int, int>> bands;
    for (size_t i = 0; i < e.rows.size(); ++i) {
        if (!e.rows[i])
            continue;
        if (!bands.empty() && bands.back().second == y0 + int(i) - 1)
            bands.back().second = y0 + int(i);
        else
            bands.push_back({y0 + int(i), y0 + int(i)});
    }
    return bands;
}

class TextSpriteGl : public testing::Test {
protected:
    // Skips when there is no GL context or no DejaVu font; the face is then served from memory as
    // dejavu.ttf.
    void SetUp() override {
        REQUIRE_GL();
        const std::vector<uint8_t> face = fontfix::dejavu("DejaVuSans");
        if (face.empty())
            PH_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
        gltest::memoryFiles().clear();
        gltest::memoryFiles()["dejavu.ttf"] = face;
        gltest::useMemoryFiles();
        // Deleted in TearDown before the file source is switched back to the VFS.
        registry = new render::TrueTypeRegistry;
        ASSERT_TRUE(registry->registerFont("dejavu"));
        // Each test starts from a cleared frame.
        render::clearFrame(false);
    }
    void TearDown() override {
        delete registry;
        gltest::useVfs();
    }
    // The caller owns the returned sprite and deletes it.
    render::TextSprite* make(const std::u16string& text, int width, int height) {
        auto* sprite = new render::TextSprite(registry);
        sprite->setFontName("dejavu");
        sprite->setSize(width, height);
        sprite->setText(text);
        return sprite;
    }
    // Renders and draws the sprite with its top-left corner at (x, y).
    void show(render::TextSprite& sprite, int x, int y) {
        // render(false) lays out again only when something relevant changed since the last render,
        // as RendersOnlyAfterAChange checks.
        sprite.render(false);
        render::beginOverlay();
        glTranslatef(float(x), float(y), 0);
        sprite.draw();
        render::endOverlay();
    }

    render::TrueTypeRegistry* registry = nullptr;
};

TEST_F(TextSpriteGl, WrapsAtTheBoxWidthAndHonoursTheLineHeight) {
    struct Case {
        const char* what;
        std::u16string text;
        int lineHeight;
        size_t lines;
    } cases[] = {
        {"fits on one line", u"Hello", -1, 1},
        {"wraps into three lines", u"Hello world today", -1, 3},
        {"tilde breaks", u"Hi~there", -1, 2},
        {"long word keeps its own line", u"Unbreakableword x", -1, 2},
        {"line height 40", u"Hi~there", 40, 2},
    };
    for (const Case& c : cases) {
        render::clearFrame(false);
        // An 80-wide box at (100,100); the read-back area is 300 columns wide, so text spilling
        // past the box would still be seen.
        render::TextSprite* sprite = make(c.text, 80, 256);
        sprite->setAlignment(render::TextSprite::ALIGN_LEFT);
        sprite->setLineHeight(c.lineHeight);
        show(*sprite, 100, 100);
        const Extent e = litExtent(100, 100, 400, 356);
        const auto bands = lineBands(e, 100);
        EXPECT_EQ(bands.size(), c.lines) << c.what;
        if (bands.size() >= 2) {
            const int expected = c.lineHeight >= 0 ? c.lineHeight : 20;
            EXPECT_NEAR(bands[1].second - bands[0].second, expected, 1) << c.what << " (baselines)";
        }
        // Ink must stay left of the box's right edge at 180, except in the case starting with U,
        // where the unbreakable word may run up to 200 pixels further.
        EXPECT_LT(e.x1, 100 + 80 + (c.lines == 2 && c.text[0] == u'U' ? 200 : 0)) << c.what;
        delete sprite;
    }
}

TEST_F(TextSpriteGl, AlignsLeftRightAndCentre) {
    int left = 0, width = 0;
    // 0, 1 and 2 act as left, right and centre, judged by the checks below.
    for (int alignment : {0, 1, 2}) {
        render::clearFrame(false);
        render::TextSprite* sprite = make(u"Text", 200, 32);
        sprite->setAlignment(alignment);
        show(*sprite, 100, 100);
        const Extent e = litExtent(100, 100, 300, 132);
        ASSERT_GT(e.x1, 0);
        if (alignment == 0) {
            // Left alignment runs first and records the ink width the other two are compared with.
            left = e.x0, width = e.x1 - e.x0;
            EXPECT_LE(left, 103);
        } else if (alignment == 1) {
            // Right-aligned ink ends within the last four columns of the 200-wide box, which ends
            // at 300.
            EXPECT_GE(e.x1, 296);
            EXPECT_LE(e.x1, 300);
        } else {
            // The middle of the ink sits near 200, the middle of the box.
            EXPECT_NEAR((e.x0 + e.x1) / 2, 200, 3);
        }
        EXPECT_NEAR(e.x1 - e.x0, width, 1);
        delete sprite;
    }
}

TEST_F(TextSpriteGl, HighlightedPartsTakeTheSpecialColour) {
    // Carets highlight the middle lll, so the stems read left to right go white, highlight, white.
    render::TextSprite* sprite = make(u"l^lll^l", 128, 32);
    sprite->setAlignment(render::TextSprite::ALIGN_LEFT);
    sprite->setFontSize(30);
    show(*sprite, 100, 100);
    // The stems of "l": white first, then the highlight colour, then white.
    std::vector<gltest::Pixel> stems;
    for (int x = 100; x < 228; ++x) {
        // Row 120 is 20 pixels below the sprite's top, inside the letters at size 30.
        gltest::Pixel p = gltest::readPixel(x, 120);
        if (std::max({p.r, p.g, p.b}) > 200)
            stems.push_back(p);
    }
    ASSERT_GE(stems.size(), 5u);
    EXPECT_TRUE(gltest::near(stems.front(), 255, 255, 255, 30));
    // The middle stem belongs to the highlighted lll whenever five stems are found.
    EXPECT_TRUE(gltest::near(stems[stems.size() / 2], 233, 163, 86, 30));
    EXPECT_TRUE(gltest::near(stems.back(), 255, 255, 255, 30));
    delete sprite;
}

TEST_F(TextSpriteGl, RendersOnlyAfterAChange) {
    render::TextSprite* sprite = make(u"Count", 128, 32);
    struct Step {
        const char* what;
        void (*change)(render::TextSprite&);
        // The cumulative render count expected after the step.
        uint32_t renders;
    } steps[] = {
        {"first render", [](render::TextSprite&) {}, 1},
        {"nothing changed", [](render::TextSprite&) {}, 1},
        {"same text", [](render::TextSprite& s) { s.setText(u"Count"); }, 1},
        {"colour only tints the quad", [](render::TextSprite& s) { s.setColor({255, 0, 0, 255}); }, 1},
        {"new text", [](render::TextSprite& s) { s.setText(u"Other"); }, 2},
        {"new size", [](render::TextSprite& s) { s.setFontSize(12); }, 3},
        {"same size", [](render::TextSprite& s) { s.setFontSize(12); }, 3},
        {"alignment", [](render::TextSprite& s) { s.setAlignment(0); }, 4},
        {"line height", [](render::TextSprite& s) { s.setLineHeight(30); }, 5},
        {"stroke width", [](render::TextSprite& s) { s.setStrokeWidth(1); }, 6},
        {"face", [](render::TextSprite& s) { s.setFontName("other"); }, 7},
        {"box", [](render::TextSprite& s) { s.setSize(64, 32); }, 8},
    };
    // Each step changes the sprite and then calls render(false); the count rises only when layout
    // state changed. Repeated text or size and a colour change leave it alone, while alignment,
    // line height, stroke width, face (even an unregistered one) and box each add one.
    for (const Step& step : steps) {
        step.change(*sprite);
        sprite->render(false);
        EXPECT_EQ(sprite->renderCount(), step.renders) << step.what;
    }
    // render(true) renders whether or not anything changed.
    sprite->render(true);
    EXPECT_EQ(sprite->renderCount(), 9u) << "forced";
    delete sprite;
}

TEST_F(TextSpriteGl, UnregisteredFaceRendersTransparent) {
    render::TextSprite* sprite = make(u"Nothing", 128, 32);
    // Only dejavu is registered in this fixture, so ptc55f draws nothing and x1 stays -1.
    sprite->setFontName("ptc55f");
    show(*sprite, 100, 100);
    EXPECT_EQ(litExtent(100, 100, 228, 132).x1, -1);
    delete sprite;
}

TEST_F(TextSpriteGl, SpriteListFollowsLifetimes) {
    // Other sprites may already exist, so positions are counted from before.
    const size_t before = render::textSpriteCount();
    render::TextSprite* a = make(u"a", 8, 8);
    render::TextSprite* b = make(u"b", 8, 8);
    EXPECT_EQ(render::textSpriteCount(), before + 2);
    // New sprites are appended in creation order.
    EXPECT_EQ(render::textSpriteAt(before + 1), b);
    delete a;
    EXPECT_EQ(render::textSpriteCount(), before + 1);
    // Deleting a removes it and moves b down one place.
    EXPECT_EQ(render::textSpriteAt(before), b);
    delete b;
}

TEST_F(TextSpriteGl, SurvivesARecreatedContext) {
    render::TextSprite* sprite = make(u"Again", 128, 32);
    show(*sprite, 100, 100);
    const Extent before = litExtent(100, 100, 228, 132);
    // Ensures the first draw lit something, so equal bounds later mean the same text came back.
    ASSERT_GT(before.x1, 0);
    render::setFullscreen(true);
    render::setFullscreen(false);   // new windows and contexts
    render::clearFrame(false);
    show(*sprite, 100, 100);
    const Extent after = litExtent(100, 100, 228, 132);
    // The ink bounds must match those drawn before the context change.
    EXPECT_EQ(after.x0, before.x0);
    EXPECT_EQ(after.x1, before.x1);
    EXPECT_EQ(after.y0, before.y0);
    EXPECT_EQ(after.y1, before.y1);
    // One render before the switch and one after, though the sprite itself did not change.
    EXPECT_EQ(sprite->renderCount(), 2u) << "rendered again for the new context";
    delete sprite;
}

}  // namespace
