/*
 * Tests of the display fitting arithmetic against a 1024x768 logical screen. computeDesktopFit
 * fills a DesktopFit with bar sizes, crops and the keep-aspect and desktop-resolution flags; it
 * also reads fullScreenDesktop and the bar fields on entry, so each case sets them before the
 * call. viewportFor then turns one such fit into a viewport for each window mode, and
 * scaleCursorPosition maps cursor coordinates.
 */
#include <gtest/gtest.h>

#include "render/Display.h"

namespace {

using render::DesktopFit;

// fullScreenDesktopBefore is the flag's value going into the call; the two 1920x1080 rows differ
// only in it and give different bars and crops.
struct FitCase {
    int dw, dh;
    bool fullScreenDesktopBefore;
    DesktopFit expected;
};

TEST(FitDesktop, BarsAndCropsForCommonDesktops) {
    const float gameAspect = 1024.0f / 768.0f;
    const FitCase cases[] = {
        // 16:9, bars rescaled to the logical size: 480 -> 256, crop -72
        {1920, 1080, false, {256, 0, 0, -72, false, false}},
        // the same desktop, fullscreen at desktop resolution: bars stay desktop-sized
        {1920, 1080, true, {480, 0, 0, -135, false, true}},
        {2560, 1440, false, {256, 0, 0, -72, false, false}},
        // 5:4: 64 rows of bars on the desktop, 48 logical
        {1280, 1024, false, {0, 48, -30, 0, false, false}},
        {1280, 1024, true, {0, 64, -40, 0, false, true}},
        // same aspect: no bars
        {1024, 768, false, {0, 0, 0, 0, false, false}},
        // smaller than the logical screen: desktop resolution forced
        {800, 600, false, {0, 0, 0, 0, false, true}},
        {1280, 720, false, {320, 0, 0, -90, false, true}},
        // portrait: keep-aspect on and desktop resolution forced
        {768, 1024, false, {0, 448, -168, 0, true, true}},
    };
    // Each case starts from a default DesktopFit with only fullScreenDesktop preset, so earlier
    // cases cannot leak into later ones.
    for (const FitCase& c : cases) {
        DesktopFit fit;
        fit.fullScreenDesktop = c.fullScreenDesktopBefore;
        render::computeDesktopFit(1024, 768, c.dw, c.dh, gameAspect, fit);
        SCOPED_TRACE(testing::Message() << c.dw << "x" << c.dh << (c.fullScreenDesktopBefore ? " desktop" : ""));
        EXPECT_EQ(fit.barWidth, c.expected.barWidth);
        EXPECT_EQ(fit.barHeight, c.expected.barHeight);
        EXPECT_EQ(fit.cropX, c.expected.cropX);
        EXPECT_EQ(fit.cropY, c.expected.cropY);
        EXPECT_EQ(fit.keepAspect, c.expected.keepAspect);
        EXPECT_EQ(fit.fullScreenDesktop, c.expected.fullScreenDesktop);
    }
}

// A bar on the other axis that is already set is kept and rescaled rather than zeroed; the crop on
// that axis follows it, from -72 to -7.
TEST(FitDesktop, OtherBarKeepsItsValue) {
    DesktopFit fit;
    fit.barHeight = 12;   // e.g. set by the script function fry
    render::computeDesktopFit(1024, 768, 1920, 1080, 1024.0f / 768.0f, fit);
    EXPECT_EQ(fit.barWidth, 256);
    EXPECT_EQ(fit.barHeight, 8);   // kept, then rescaled: floor(768 / 1080 * 12)
    EXPECT_EQ(fit.cropX, -7);
}

// Expected viewports come from the fit's numbers: 2048x1536 is twice the logical size, 128 is half
// the 256 bar, and 144 is twice the 72 crop.
TEST(Viewport, EveryMode) {
    DesktopFit fit{256, 0, 0, -72, false, false};
    struct Case { bool doubled, fullscreen, desktop, keep; render::Viewport expected; };
    const Case cases[] = {
        {true, false, false, false, {0, 0, 2048, 1536}},
        {false, false, false, true, {0, 0, 1024, 768}},
        {false, true, false, false, {0, 0, 1024, 768}},
        {false, true, false, true, {128, 0, 768, 768}},
        {false, true, true, false, {128, 0, 1920 - 256, 1080}},
        {false, true, true, true, {0, 0, 1920, 1080 + 144}},
    };
    for (const Case& c : cases) {
        render::Viewport v = render::viewportFor(c.doubled, c.fullscreen, c.desktop, c.keep, 1024, 768,
                                                 1920, 1080, fit);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

}  // namespace

namespace {

// Scaling multiplies by desktop/logical and truncates: 512*1920/1024 = 960 and 384*1080/768 = 540;
// 1023*1280/1024 = 1278.75 gives 1278 and 767*1024/768 = 1022.67 gives 1022.
TEST(CursorPosition, ScaledOnlyInADesktopSizedWindow) {
    struct Case { int x, y; bool desktopSized; int dw, dh; int ex, ey; };
    const Case cases[] = {
        {512, 384, true, 1920, 1080, 960, 540},
        {512, 384, false, 1920, 1080, 512, 384},
        {1023, 767, true, 1280, 1024, 1278, 1022},   // truncated, not rounded
        {10, 10, true, 1024, 768, 10, 10},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        render::scaleCursorPosition(x, y, c.desktopSized, c.dw, c.dh);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y << " on " << c.dw << "x" << c.dh;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y << " on " << c.dw << "x" << c.dh;
    }
}

}  // namespace
