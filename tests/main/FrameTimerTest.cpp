/*
 * Checks that FrameTimer's dt is the average of the last hundred frame times, given in
 * milliseconds and returned in seconds, with unfilled slots counted as zero and the result capped
 * by the global d_DTMax, and that Root's PAUSED flag freezes dt and sets the global frameDelayMs,
 * while update refuses a frame whose dt is zero.
 */
#include <gtest/gtest.h>

#include "main/FrameTimer.h"
#include "main/Root.h"
#include "main/RootCVars.h"

namespace {

TEST(FrameTimer, AveragesOverOneHundredFrames) {
    FrameTimer timer;
    EXPECT_FLOAT_EQ(timer.dt, 0.02f);
    timer.advance(10);
    EXPECT_FLOAT_EQ(timer.dt, 0.0001f);   // the unwritten entries count as 0
    for (int i = 1; i < 100; ++i)
        timer.advance(10);
    EXPECT_NEAR(timer.dt, 0.01f, 1e-6);
    EXPECT_EQ(timer.frameCount, 100u);
    // The hundred slots now hold 50 frames of 10 ms and 50 of 30 ms, so the average is 2000 ms /
    // 100 = 20 ms, a dt of 0.02.
    for (int i = 0; i < 50; ++i)
        timer.advance(30);
    EXPECT_NEAR(timer.dt, 0.02f, 1e-6);
}

TEST(FrameTimer, CapsAtDTMax) {
    FrameTimer timer;
    for (int i = 0; i < 100; ++i)
        timer.advance(1000);
    EXPECT_FLOAT_EQ(timer.dt, cvars::d_DTMax->value.f);
    // The cap is global and shared by every test, so it is restored at the end.
    float saved = cvars::d_DTMax->value.f;
    cvars::d_DTMax->value.f = 0.5f;
    timer.advance(1000);
    EXPECT_FLOAT_EQ(timer.dt, 0.5f);
    cvars::d_DTMax->value.f = saved;
}

TEST(Root, PauseFreezesTheTimerAndSlowsTheLoop) {
    Root root;
    EXPECT_EQ(Root::instance(), &root);
    root.setFlag(Root::PAUSED, true);
    EXPECT_EQ(frameDelayMs, 100);
    float frozen = root.dt();
    EXPECT_TRUE(root.update());
    EXPECT_EQ(root.dt(), frozen);
    EXPECT_EQ(root.frameCount(), 0u);
    root.setFlag(Root::PAUSED, false);
    EXPECT_EQ(frameDelayMs, 1);
}

TEST(Root, ZeroFrameTimeSkipsTheFrame) {
    Root root;
    root.timer().dt = 0;
    root.setFlag(Root::PAUSED, true);   // keeps the timer from measuring
    EXPECT_FALSE(root.update());
    root.setFlag(Root::PAUSED, false);
}

}  // namespace
