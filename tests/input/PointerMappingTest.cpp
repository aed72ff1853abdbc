// Window pixels to logical-screen pixels, for every display mode.
#include <gtest/gtest.h>

#include "input/PointerMapping.h"

namespace {

using input::PointerSpace;

// 1024 x 768 on a 1920 x 1080 desktop: 480 pixels of side bars in the
// centred mode; the aspect-keeping mode crops 180 above and below.
PointerSpace desktop(bool fullscreen, bool desktopSized, bool hardware, bool keepAspect) {
    // The fields mapPointer reads, set to the 1024 x 768 on 1920 x 1080 desktop described above.
    PointerSpace s;
    s.fullscreen = fullscreen;
    s.fullScreenDesktop = desktopSized;
    s.hardwareCursor = hardware;
    s.keepAspect = keepAspect;
    s.width = 1024;
    s.height = 768;
    s.desktopWidth = 1920;
    s.desktopHeight = 1080;
    s.barWidth = 480;
    s.barHeight = 0;
    s.offsetX = 0;
    s.offsetY = -180;
    return s;
}

TEST(PointerMapping, EachModeInvertsItsViewport) {
    struct Case {
        const char* mode;
        PointerSpace space;
        int x, y;
        int wantX, wantY;
    };
    // Worked cases: desktop-sized software 960 * 1024 / 1920 = 512 and 540 * 768 / 1080 = 384; the
    // corner 1919 and 1079 give 1023 and 767 after truncation; centred hardware subtracts half the
    // bars, 240, so (960 - 240) * 1024 / 1440 = 512, and inside the bar (100 - 240) * 1024 / 1440
    // truncates toward zero to -99. The window and logical-sized modes leave the position as it
    // is.
    const Case cases[] = {
        {"window", desktop(false, true, true, true), 1919, 1079, 1919, 1079},
        {"fullscreen, logical-sized", desktop(true, false, false, false), 700, 500, 700, 500},
        {"desktop-sized, software cursor", desktop(true, true, false, false), 960, 540, 512, 384},
        {"desktop-sized, software, corner", desktop(true, true, false, true), 1919, 1079, 1023, 767},
        {"hardware, centred: left bar edge", desktop(true, true, true, false), 240, 0, 0, 0},
        {"hardware, centred: middle", desktop(true, true, true, false), 960, 540, 512, 384},
        {"hardware, centred: inside the bar", desktop(true, true, true, false), 100, 10, -99, 7},
        // (y - 2 * -180) * 768 / 1440: the crop lies above the picture.
        {"hardware, aspect-keeping", desktop(true, true, true, true), 960, 540, 512, 480},
        {"hardware, aspect-keeping: top", desktop(true, true, true, true), 0, 0, 0, 192},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        input::mapPointer(c.space, x, y);
        EXPECT_EQ(x, c.wantX) << c.mode;
        EXPECT_EQ(y, c.wantY) << c.mode;
    }
}

// A zero-sized desktop, and a bar as wide as the whole desktop, which leaves no picture width,
// keep the position unchanged.
TEST(PointerMapping, DegenerateDesktopsLeaveThePositionAlone) {
    PointerSpace s = desktop(true, true, false, false);
    s.desktopWidth = s.desktopHeight = 0;
    int x = 10, y = 20;
    input::mapPointer(s, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    s = desktop(true, true, true, false);
    s.barWidth = s.desktopWidth;
    // x and y still hold 10 and 20 from the first call.
    input::mapPointer(s, x, y);
    EXPECT_EQ(x, 10);
}

}  // namespace
