#include <gtest/gtest.h>

#include "core/Timer.h"
#include "platform/Host.h"

TEST(Timer, PausedTimeIsLeftOutOfMillisecondsOnly) {
    Timer timer;
    timer.pause(true);
    platform::sleepMs(200);
    timer.pause(false);
    double totalMs = timer.elapsedUs() / 1000.0;
    uint32_t runningMs = timer.elapsedMs();
    EXPECT_GE(totalMs, 200.0);
    // However slow the machine, at least the 200 paused ms are missing.
    EXPECT_LE(double(runningMs), totalMs - 200.0 + 1.0);
}

TEST(Timer, ResetForgetsPausedTime) {
    Timer timer;
    timer.pause(true);
    platform::sleepMs(20);
    timer.pause(false);
    timer.reset();
    // Without the reset the subtraction would wrap to a huge value.
    EXPECT_LT(timer.elapsedMs(), 1000u);
}
