// The overlays drawn for real: the profile rows and plot lines, the
// statistics lines with the batch counts the SWF renderer issued, and the
// switches that turn both on and off.
#include <gtest/gtest.h>

#include <string>

#include "render/FontFixtures.h"
#include "render/GlTestSupport.h"
#include "layers/SwfLayerFixture.h"
#include "layers/SwfLayerGlFixture.h"
#include "profiler/Profiler.h"
#include "profiler/ProfilerCVars.h"
#include "profiler/Stats.h"
#include "profiler/overlay/ProfilerOverlay.h"
#include "render/Display.h"
#include "render/Quad.h"
#include "render/fonts/BitmapFont.h"

namespace {

using namespace profiler;
using gltest::near;
using gltest::readPixel;

class ProfilerOverlayGl : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        // "debug_font": every printable character a filled 6 x 10 box.
        std::vector<fontfix::GlyphRow> glyphs;
        for (uint32_t c = 32; c < 127; ++c)
            glyphs.push_back({c, 0, 0, c == ' ' ? 0 : 6, c == ' ' ? 0 : 10, 0, 0, 7});
        const std::string text = fontfix::fontText("white.dds", 64, 16, 12, glyphs);
        gltest::memoryFiles().clear();
        gltest::memoryFiles()["debug_font.font"].assign(text.begin(), text.end());
        gltest::memoryFiles()["white.dds"] = fontfix::whiteDds(64, 16);
        gltest::useMemoryFiles();
        render::loadAllFonts();
        ASSERT_NE(render::findFont("debug_font"), nullptr);
        attachOverlayCallbacks();
        resetProfilerForTests();
        resetStatsForTests();
        assignText(*cvars::d_profile, "");
        assignText(*cvars::d_stats0, "");
        resetProfilerForTests();
        render::clearFrame(false);
    }
    void TearDown() override {
        resetProfilerForTests();
        render::deleteAllFonts();
        gltest::useVfs();
    }
};

// A node holding 40 ms per frame plots at 40 / 16 = 2.5 of the 5 ms scale:
// halfway up the screen, once the ring of 512 samples is full.
TEST_F(ProfilerOverlayGl, RowsAndPlotLinesOfTheActiveNodes) {
    setFromText(*cvars::d_profilerAvgFrames, "1");
    ProfilerNode* node = addProfilerNode("overlay node");
    setFromText(*cvars::d_profilerAvgFrames, "10");
    toggleProfilers();
    const int64_t fortyMs = int64_t(double(node->frequency) * 0.040);
    for (int frame = 0; frame < 520; ++frame) {
        profilerBeginFrame();
        node->calls = 2;
        node->ticks = fortyMs;
        profilerEndFrame();
        render::clearFrame(false);
        drawProfilerOverlays();
    }
    EXPECT_EQ(std::string(overlayTitle()), "PROFILE DATA for frame");
    ASSERT_EQ(overlayRowCount(), 1);
    const std::string row = overlayRow(0);
    EXPECT_EQ(row.substr(0, 35), "1. overlay node                    ") << row;
    EXPECT_NE(row.find("    40.000          2     20.000"), std::string::npos) << row;
    // The first colour is red; the line runs across the screen at y 384.
    EXPECT_TRUE(near(readPixel(500, 384), 255, 0, 0));
    EXPECT_TRUE(near(readPixel(500, 300), 0, 0, 0));
    // Title, header and the row, from (10, 76) one line of 0.027 apart.
    EXPECT_GT(gltest::coverage(10, 76, 300, 86).count, 100);
    EXPECT_GT(gltest::coverage(10, 97, 300, 107).count, 100);
    EXPECT_GT(gltest::coverage(10, 118, 300, 128).count, 100);

    toggleProfilers();   // off: nothing more is drawn
    render::clearFrame(false);
    drawProfilerOverlays();
    EXPECT_EQ(gltest::coverage(0, 0, 1024, 768).count, 0);

    setFromText(*cvars::d_plot, "0");   // rows without plots, in white
    toggleProfilers();
    render::clearFrame(false);
    drawProfilerOverlays();
    EXPECT_TRUE(near(readPixel(500, 384), 0, 0, 0));
    EXPECT_GT(gltest::coverage(10, 118, 300, 128).count, 100);
    setFromText(*cvars::d_plot, "1");
}

// The statistics overlay shows, in slot 3, a line per SWF layer with the
// batches its pass added, then "batches/frame" with the frame's count.
TEST_F(ProfilerOverlayGl, StatisticsShowTheBatchesTheRendererIssued) {
    swflayer::PlayerScope players;
    swflayer::GlRenderScope renderScope;
    using namespace swfbuild;
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(1024), px(768)));
    for (uint16_t i = 1; i <= 3; ++i) {
        m.defineShape(i, Shape::filledRect(0, 0, px(50), px(50), {uint8_t(80 * i), 0, 0, 255}), 3);
        m.place(i, i, Matrix::translate(px(600 + 60 * i), px(500)));
    }
    m.showFrame();
    swflayer::movies()["three.swf"] = m.bytes();
    RenderLayerSWF layer("three");
    ASSERT_TRUE(layer.init());

    toggleStats();
    resetStatsLines();
    render::batchCount() = 5;   // issued earlier in the frame
    swflayer::drawLayer(layer);
    const int layerBatches = render::batchCount() - 5;
    EXPECT_GE(layerBatches, 3);
    recordFrameBatches();
    EXPECT_EQ(render::batchCount(), 0);
    ASSERT_EQ(slotLineCount(3), 2);
    EXPECT_EQ(std::string(slotLine(3, 0)), "three               \t" + std::to_string(layerBatches));
    EXPECT_EQ(std::string(slotLine(3, 1)), "batches/frame       \t" + std::to_string(layerBatches + 5));
    drawProfilerOverlays();
    EXPECT_GT(gltest::coverage(10, 76, 300, 86).count, 100);    // "STATS for stats"
    EXPECT_GT(gltest::coverage(10, 118, 300, 128).count, 100);  // the second line
    EXPECT_TRUE(near(readPixel(740, 520), 160, 0, 0));          // the movie is drawn too

    toggleStats();
    render::clearFrame(false);
    drawProfilerOverlays();
    EXPECT_EQ(gltest::coverage(0, 0, 1024, 768).count, 0);
}

}  // namespace
