// The profiler's nodes, periods, active list and navigation, the
// statistics slots and the load-profile scopes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "profiler/LoadProfile.h"
#include "profiler/Profiler.h"
#include "profiler/ProfilerCVars.h"
#include "profiler/Stats.h"

namespace {

using namespace profiler;

// Real sleeps give scopes a measurable time; they can run long, so lower bounds are tight and
// upper bounds loose.
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A node of its own per test: nodes are never removed.
ProfilerNode* freshNode(const std::string& name, int period) {
    // The averaging period is read from d_profilerAvgFrames as the node is added: the period-3
    // node below still averages over three frames after the cvar goes back to 10.
    setFromText(*cvars::d_profilerAvgFrames, std::to_string(period).c_str());
    ProfilerNode* node = addProfilerNode(name.c_str());
    setFromText(*cvars::d_profilerAvgFrames, "10");
    return node;
}

class Profiler : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with both overlays off (d_profile and d_stats0 empty) and with counters
        // and lines cleared, so nothing carries over between tests in one process.
        attachOverlayCallbacks();
        resetProfilerForTests();
        resetStatsForTests();
        assignText(*cvars::d_profile, "");
        assignText(*cvars::d_stats0, "");
        resetProfilerForTests();
        profilerBeginFrame();   // earlier tests' nodes start from nothing
        profilerEndFrame();
    }
};

TEST_F(Profiler, NestedScopesSumTheirOwnTime) {
    // Each frame gives inner about 20 ms over two entries and outer about 25 ms, since outer's
    // time includes the inner scope it encloses.
    ProfilerNode* outer = freshNode("nested outer", 2);
    ProfilerNode* inner = freshNode("nested inner", 2);
    for (int frame = 0; frame < 2; ++frame) {
        profilerBeginFrame();
        {
            ProfileScope a(outer);
            sleepMs(5);
            // Declared after a, b is destroyed first at the closing brace, so the inner interval
            // ends inside the outer one.
            ProfileScope b(inner);
            sleepMs(20);
        }
        {
            // An empty scope adds one call and next to no time, so inner gets lastCalls 2.
            ProfileScope again(inner);   // a second entry in the frame
        }
        profilerEndFrame();
    }
    // Sleeps last at least as long as asked; the upper bounds only catch
    // a scope counted twice or not left.
    const double innerMs = ticksToMs(*inner, inner->lastTicks);
    const double outerMs = ticksToMs(*outer, outer->lastTicks);
    EXPECT_GE(innerMs, 19.5);
    EXPECT_LT(innerMs, 200);
    EXPECT_GE(outerMs, innerMs + 4.5);
    EXPECT_LT(outerMs, innerMs + 200);
    EXPECT_EQ(inner->lastCalls, 2);
    EXPECT_EQ(outer->lastCalls, 1);
    // The period of two frames is complete: the average is per frame.
    EXPECT_GE(ticksToMs(*inner, inner->averageTicks), 19.5);
    EXPECT_LT(ticksToMs(*inner, inner->averageTicks), 200);
    // The frame node spans each whole frame, so it holds at least the outer scope's time and one
    // call.
    const ProfilerNode& frame = frameNode();
    EXPECT_GE(ticksToMs(frame, frame.lastTicks), outerMs);
    EXPECT_EQ(frame.lastCalls, 1);
}

TEST_F(Profiler, PeriodAveragesCompleteEveryPeriodFrames) {
    // Period 3: frames of 30, 60 and 90 ticks complete a period with (30 + 60 + 90) / 3 = 60, and
    // before that the average is 0. The two frames of 300 then begin a period that is still open,
    // so the average stays 60 while 2 frames and 600 ticks are gathered.
    ProfilerNode* node = freshNode("period", 3);
    const int64_t perFrame[] = {30, 60, 90, 300, 300};
    const int64_t averageAfter[] = {0, 0, 60, 60, 60};
    for (size_t i = 0; i < std::size(perFrame); ++i) {
        profilerBeginFrame();
        // Writing calls and ticks directly gives exact tick counts in place of timed scopes.
        node->calls = 1;
        node->ticks = perFrame[i];
        profilerEndFrame();
        EXPECT_EQ(node->lastTicks, perFrame[i]) << i;
        EXPECT_EQ(node->averageTicks, averageAfter[i]) << i;
    }
    EXPECT_EQ(node->framesInPeriod, 2);
    EXPECT_EQ(node->periodTicks, 600);
}

TEST_F(Profiler, ActiveNodesAreThoseEnteredLastFrameAtMost32) {
    // All nodes but nodes[3] are entered, in order; of those 39 only the first kMaxActiveNodes are
    // listed, so index 3 holds nodes[4] and index 31 holds nodes[32].
    ProfilerNode* nodes[40];
    for (int i = 0; i < 40; ++i)
        nodes[i] = freshNode("active " + std::to_string(i), 10);
    profilerBeginFrame();
    for (int i = 0; i < 40; ++i)
        if (i != 3) {
            ProfileScope scope(nodes[i]);
        }
    profilerEndFrame();
    ASSERT_EQ(activeNodeCount(), kMaxActiveNodes);
    EXPECT_EQ(activeNode(0), nodes[0]);
    EXPECT_EQ(activeNode(3), nodes[4]);   // the node not entered is not listed
    EXPECT_EQ(activeNode(31), nodes[32]);
    // A frame with no scopes empties the list, which holds only the last frame's nodes.
    profilerBeginFrame();
    profilerEndFrame();
    EXPECT_EQ(activeNodeCount(), 0);
}

TEST_F(Profiler, ToggleProfilersSwitchesBetweenFrameAndNothing) {
    EXPECT_FALSE(profileOverlayOn());
    toggleProfilers();
    EXPECT_TRUE(profileOverlayOn());
    EXPECT_EQ(cvars::d_profile->text, "frame");
    EXPECT_EQ(selectedNode(), &frameNode());
    toggleProfilers();
    EXPECT_FALSE(profileOverlayOn());
    EXPECT_EQ(cvars::d_profile->text, "");
    EXPECT_EQ(selectedNode(), nullptr);
}

// The engine's own steps are nodes only while d_profileEngine is on: by
// default a frame that times them leaves the active list empty.
TEST_F(Profiler, EngineStepsAreNodesOnlyWhileSwitchedOn) {
    // While d_profileEngine is false, engineNode returns null, leaves the cache null and adds no
    // node, and a scope given null records nothing.
    ProfilerNode* cache = nullptr;
    ASSERT_FALSE(cvars::d_profileEngine->value.b);
    const int added = addedNodeCount();
    profilerBeginFrame();
    { ProfileScope scope(engineNode(cache, "engine step")); }
    profilerEndFrame();
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(addedNodeCount(), added);
    EXPECT_EQ(activeNodeCount(), 0);

    setFromText(*cvars::d_profileEngine, "true");
    profilerBeginFrame();
    { ProfileScope scope(engineNode(cache, "engine step")); }
    profilerEndFrame();
    ASSERT_NE(cache, nullptr);
    EXPECT_STREQ(cache->name, "engine step");
    ASSERT_EQ(activeNodeCount(), 1);
    EXPECT_EQ(activeNode(0), cache);
    ProfilerNode* first = cache;
    // Once the cache is filled, the call returns the cached node without adding another.
    EXPECT_EQ(engineNode(cache, "engine step"), first);   // added once
    EXPECT_EQ(addedNodeCount(), added + 1);
    setFromText(*cvars::d_profileEngine, "false");
    // Switched off again, the call returns null although the cache was filled.
    EXPECT_EQ(engineNode(cache, "engine step"), nullptr);
}

TEST_F(Profiler, SwitchingWalksTheActiveNodesAndBack) {
    ProfilerNode* a = freshNode("switch a", 10);
    ProfilerNode* b = freshNode("switch b", 10);
    profilerBeginFrame();
    { ProfileScope sa(a); }
    { ProfileScope sb(b); }
    profilerEndFrame();
    ASSERT_EQ(activeNodeCount(), 2);

    // Stepping back needs at least two entries on the navigation stack, and an index at or past
    // activeNodeCount is ignored; each forward switch pushes one entry.
    switchProfiler(-1);   // depth below 2: nothing
    EXPECT_EQ(navigationDepth(), 0);
    switchProfiler(2);    // past the active nodes: nothing
    EXPECT_EQ(navigationDepth(), 0);
    switchProfiler(0);
    EXPECT_EQ(selectedNode(), a);
    switchProfiler(1);
    EXPECT_EQ(selectedNode(), b);
    EXPECT_EQ(navigationDepth(), 2);
    switchProfiler(-1);   // back to a: the stack ends one entry shorter
    EXPECT_EQ(selectedNode(), a);
    EXPECT_EQ(cvars::d_profile->text, "switch a");
    EXPECT_EQ(navigationDepth(), 1);
    // The selection is looked up by d_profile's text, so a name with no node selects nothing.
    assignText(*cvars::d_profile, "no such node");
    EXPECT_EQ(selectedNode(), nullptr);
}

TEST_F(Profiler, NamesAreCutAndFoundExactly) {
    // Names keep at most 63 characters; lookup is exact and case sensitive, so FRAME misses the
    // frame node.
    const std::string longName(80, 'n');
    ProfilerNode* node = freshNode(longName, 10);
    EXPECT_EQ(std::string(node->name), longName.substr(0, 63));
    EXPECT_EQ(findProfilerNode(longName.substr(0, 63).c_str()), node);
    EXPECT_EQ(findProfilerNode("frame"), &frameNode());
    EXPECT_EQ(findProfilerNode("FRAME"), nullptr);
}

// --- statistics ----------------------------------------------------------------

TEST_F(Profiler, TheFirstBlockShowsInSlot3UntilD_stats0PicksIt) {
    // A name already registered gets its old index back; the index is 0 only if no earlier test in
    // the process registered a block.
    const int stats = registerStatsBlock("stats");
    ASSERT_EQ(stats, 0) << "the first block registered in this process";
    EXPECT_EQ(registerStatsBlock("stats"), stats);
    const int other = registerStatsBlock("other block");
    {
        // While d_stats0 names no block, block 0's lines go to slot 3. A nested scope of a block
        // shown nowhere makes statsShown false and drops its lines, and leaving it makes the outer
        // block current again.
        StatsBlockScope scope(stats);
        EXPECT_TRUE(statsShown());
        addStatsLine("batches/frame", 12);
        {
            StatsBlockScope inner(other);   // shown nowhere: dropped
            EXPECT_FALSE(statsShown());
            addStatsLine("lost", 1);
        }
        addStatsLine("speed", 1.5f);
    }
    EXPECT_EQ(slotLineCount(3), 2);
    // Each line pads the name to 20 characters and adds a tab; integers print as they are and
    // floats with three decimals, so 1.5 becomes 1.500.
    EXPECT_EQ(std::string(slotLine(3, 0)), "batches/frame       \t12");
    EXPECT_EQ(std::string(slotLine(3, 1)), "speed               \t1.500");

    assignText(*cvars::d_stats0, "stats");   // now in slot 0, which wins
    resetStatsLines();
    {
        StatsBlockScope scope(stats);
        addStatsLine("name", "value");
        addStatsLine("v3", 1, 2, 3);
        addStatsLine("v4", 1, 2, 3, 4);
    }
    // Once d_stats0 names the block, slot 0 takes its lines and slot 3 gets none of them.
    EXPECT_EQ(slotLineCount(3), 0);
    ASSERT_EQ(slotLineCount(0), 3);
    // A string value is padded to 20 characters as well; several numbers are separated by tabs.
    EXPECT_EQ(std::string(slotLine(0, 0)), "name                \tvalue               ");
    EXPECT_EQ(std::string(slotLine(0, 1)), "v3                  \t1.000\t2.000\t3.000");
    EXPECT_EQ(std::string(slotLine(0, 2)), "v4                  \t1.000\t2.000\t3.000\t4.000");
    assignText(*cvars::d_stats0, "unknown");
    // An unknown name leaves slot 0 with block -1, and a scope of -1 is shown nowhere.
    EXPECT_EQ(slotBlock(0), -1);
    StatsBlockScope none(-1);   // what a full block table hands out
    EXPECT_FALSE(statsShown());
}

TEST_F(Profiler, A33rdLineInOneFrameIsDropped) {
    // Of 40 lines only kMaxStatsLines are kept, the last with value 31; resetStatsLines empties
    // the slot.
    const int stats = registerStatsBlock("stats");
    StatsBlockScope scope(stats);
    for (int i = 0; i < 40; ++i)
        addStatsLine("line", i);
    EXPECT_EQ(slotLineCount(3), kMaxStatsLines);
    EXPECT_EQ(std::string(slotLine(3, 31)), "line                \t31");
    resetStatsLines();
    EXPECT_EQ(slotLineCount(3), 0);
}

// --- load-profile scopes -----------------------------------------------------------

TEST(LoadProfile, FinishedScopesAddTheirTimeAndCount) {
    float total = 0;
    int count = 0;
    {
        // The time runs until the scope is destroyed, not until finish, so the 10 ms sleep after
        // finish counts; an unfinished scope leaves the count alone.
        LoadProfileScope scope(total, count);
        scope.finish("site", "Loaded swf: x.swf");
        EXPECT_EQ(scope.message(), "Loaded swf: x.swf");
        sleepMs(10);
    }
    EXPECT_EQ(count, 1);
    EXPECT_GE(total, 9.5f);
    EXPECT_LT(total, 1000.0f);
    {
        LoadProfileScope unfinished(total, count);
    }
    EXPECT_EQ(count, 1);
}

}  // namespace
