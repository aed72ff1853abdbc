// Script functions of the application core and the logging entry points.
#include <gtest/gtest.h>

#include <string>

#include "render/Display.h"
#include "main/Root.h"
#include "main/RootCVars.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"

namespace {

// Each test gets a fresh script host, and TearDown puts back the globals the tests change (the
// frame delay, the pending aspect toggle and d_Pause), so the tests do not depend on the order
// they run in.
class AppFunctions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(script::init()); }
    void TearDown() override {
        script::shutdown();
        frameDelayMs = 1;
        aspectTogglePending = false;
        setFromText(*cvars::d_Pause, "false");
    }
    // Runs the expression as an assignment to the Lua global __r, then reads __r back from the
    // stack and pops it so the stack stays balanced. A failed chunk is reported but still returns
    // a number, and a value that is not a number reads as 0 through lua_tonumber.
    double number(const std::string& expr) {
        EXPECT_EQ(script::execString(("__r = " + expr).c_str()), 0) << expr;
        lua_State* L = script::currentState();
        lua_getglobal(L, "__r");
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
};

// A plain counter, because the callback is a free function that only receives the CVar.
int pauseCallbacks = 0;
void countPause(CVar&) { ++pauseCallbacks; }

TEST_F(AppFunctions, TogglePauseInvertsTheCVarAndRunsItsCallback) {
    cvars::d_Pause->attach(countPause);
    pauseCallbacks = 0;
    EXPECT_EQ(script::execString("toggle_pause()"), 0);
    EXPECT_TRUE(cvars::d_Pause->value.b);
    EXPECT_EQ(script::execString("toggle_pause()"), 0);
    EXPECT_FALSE(cvars::d_Pause->value.b);
    EXPECT_EQ(pauseCallbacks, 2);
    // Detaches the counter so that TearDown's reset of d_Pause and the later tests no longer call
    // countPause.
    cvars::d_Pause->callback = nullptr;
}

TEST_F(AppFunctions, FrameDelayAndTick) {
    script::execString("set_frame_delay(25)");
    EXPECT_EQ(frameDelayMs, 25);
    script::execString("set_frame_delay('x')");   // mistyped: reads 0
    EXPECT_EQ(frameDelayMs, 0);
    EXPECT_EQ(number("get_current_tick()"), 0);
}

TEST_F(AppFunctions, AspectToggles) {
    script::execString("switch_aspect(false)");
    EXPECT_TRUE(aspectTogglePending);
    aspectTogglePending = false;
    // Precondition: keep-aspect starts off. set_keep_aspect(false) is then no change and leaves no
    // toggle pending, while set_keep_aspect(true) is a change and sets one.
    ASSERT_FALSE(render::keepAspect());
    script::execString("set_keep_aspect(false)");
    EXPECT_FALSE(aspectTogglePending);
    script::execString("set_keep_aspect(true)");
    EXPECT_TRUE(aspectTogglePending);
}

TEST_F(AppFunctions, WindowTitleIsStored) {
    script::execString("set_window_title('Adventure')");
    EXPECT_EQ(render::displayState().title, "Adventure");
    script::execString("set_window_title()");   // a missing argument keeps the title
    EXPECT_EQ(render::displayState().title, "Adventure");
}

// Both streams are captured so the test can show that none of these calls, whether their arguments
// are missing, mistyped or huge, writes any output.
TEST_F(AppFunctions, LoggingAcceptsAnything) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(script::execString("log_message() log_message(5) log_message(string.rep('x', 100000))"
                                 " log_error() log_error({}) set_log_level('high') set_log_level()"),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
