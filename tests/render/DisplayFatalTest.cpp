// A display that cannot start ends the process with the fixed message and
// exit code 1 (run in a fresh child process).
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/Display.h"

namespace {

TEST(DisplayDeathTest, UnusableVideoDriverEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            render::initDisplay();
        },
        testing::ExitedWithCode(1), "^Unable to init SDL: .*\n");
}

}  // namespace
