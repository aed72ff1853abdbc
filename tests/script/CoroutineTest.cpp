// createNewThread / resumeThread / yieldThread and the current-state switch.
#include "ScriptFixture.h"

namespace {

using Coroutines = ScriptFixture;

// With nothing yielded or returned, resumeThread gives back the thread itself.
TEST_F(Coroutines, FirstResumePassesTheArguments) {
    run("function f(a, b) got = a .. ',' .. b end"
        " th = createNewThread() r = resumeThread(th, f, 1, 2)");
    EXPECT_EQ(text("got"), "1,2");
    EXPECT_TRUE(truth("r == th"));   // returned without values
}

// A yield with values makes resume return the last of them, so r1 is 8. The next resume's
// argument, 'passed', becomes the value that yieldThread returns inside f.
TEST_F(Coroutines, ResumeReturnsTheLastYieldedValue) {
    run("function f(a) local x = yieldThread(7, 8) second = x local y = yieldThread() third = y end"
        " th = createNewThread()"
        " r1 = resumeThread(th, f, 1)"
        " r2 = resumeThread(th, 'passed')"
        " r3 = resumeThread(th, 'again')");
    EXPECT_EQ(number("r1"), 8);
    EXPECT_EQ(text("second"), "passed");
    EXPECT_TRUE(truth("r2 == th"));   // yielded nothing
    EXPECT_EQ(text("third"), "again");
    EXPECT_TRUE(truth("r3 == th"));
    EXPECT_EQ(script::currentState(), script::mainState());
}

// The error text is returned as resume's value. Resuming the failed thread again must not disturb
// the switch back to the main state.
TEST_F(Coroutines, ErrorComesBackAsTheValue) {
    run("function f() error('inside') end th = createNewThread() r = resumeThread(th, f)"
        " again = resumeThread(th, 'x')");
    EXPECT_NE(text("r").find("inside"), std::string::npos);
    EXPECT_EQ(script::currentState(), script::mainState());
}

// Engine calls inside the thread run on the thread's own stack: Vec2(3, 4):len() is 5 at the
// yield, and the x of a Vec2 made after resuming is 1.
TEST_F(Coroutines, EngineFunctionsSeeTheCoroutineStack) {
    run("function f() local v = Vec2(3, 4) yieldThread(v:len()) return Vec2(1, 1).x end"
        " th = createNewThread() r1 = resumeThread(th, f) r2 = resumeThread(th)");
    EXPECT_EQ(number("r1"), 5);
    EXPECT_EQ(number("r2"), 1);
}

TEST_F(Coroutines, StandardCoroutinesCanCallEngineFunctions) {
    // Bound functions always use the state that called them.
    run("co = coroutine.wrap(function() coroutine.yield(Vec2(6, 8):len()) end) r = co()");
    EXPECT_EQ(number("r"), 10);
}

// run returns 0 for success and 1 for a runtime error. A bad handle, an empty thread, and a thread
// that resumes itself from inside all complete with 0.
TEST_F(Coroutines, MisuseIsHarmless) {
    EXPECT_EQ(run("r = resumeThread(5)"), 0);
    EXPECT_EQ(run("th = createNewThread() r = resumeThread(th)"), 0);   // nothing to run
    EXPECT_EQ(run("yieldThread(1)"), 1);   // not inside a coroutine
    EXPECT_EQ(run("th = createNewThread() r = resumeThread(th, function() return resumeThread(th) end)"), 0);
    // A resumes B, B tries to resume A (which is waiting on B).
    EXPECT_EQ(run("a = createNewThread() b = createNewThread()"
                  " function fb() r = resumeThread(a, 'x') return 'b done' end"
                  " function fa() return resumeThread(b, fb) end"
                  " out = resumeThread(a, fa)"),
              0);
    // The nested resume of the waiting thread 'a' fails without stopping fb, so fb's return
    // reaches out.
    EXPECT_EQ(text("out"), "b done");
    EXPECT_EQ(script::currentState(), script::mainState());
}

}  // namespace
