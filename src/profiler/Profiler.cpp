/*
 * Keeps the added nodes in one fixed static table, plus a separately stored frame node, and turns
 * each frame's ticks into last-frame values and period averages. profilerBeginFrame zeroes every
 * node's ticks and calls, scopes add to them through enterNode and leaveNode, and profilerEndFrame
 * closes the frame, steps every period and gathers the entered nodes into the active list. The
 * overlay's selection follows d_profile through an attached callback that pushes each choice onto
 * a navigation stack, which switchProfiler pops to go back.
 */
#include "profiler/Profiler.h"

#include <cstring>

#include "profiler/ProfilerCVars.h"
#include "profiler/Stats.h"

namespace profiler {

namespace {

// Marks the overhead as not yet measured; the first initNode measures it.
constexpr int64_t kOverheadUnmeasured = -100;

struct State {
    ProfilerNode nodes[kMaxNodes];
    int nodeCount = 0;
    ProfilerNode* active[kMaxActiveNodes] = {};
    int activeCount = 0;
    ProfilerNode* navigation[kMaxNavigation] = {};   // newest first
    int navigationDepth = 0;
    ProfilerNode* selected = nullptr;
    bool profileOverlay = false;
    bool statsOverlay = false;
    bool callbacksAttached = false;
};

// Read by leaveNode through timerOverhead; while it is being measured the loop still subtracts the
// sentinel.
int64_t overhead = kOverheadUnmeasured;

State& state() {
    // Allocated once and never freed, so it still exists for code that runs from static
    // initialisers or at exit.
    static State* s = new State;   // used from static initialisers and at exit
    return *s;
}

// The cost of one scope exit: 5000 of them timed back to back.
void measureOverhead(ProfilerNode& node) {
    const int64_t t0 = counterNow();
    for (int i = 0; i < 5000; ++i)
        node.ticks += counterNow() - node.startTick - overhead;
    const int64_t t1 = counterNow();
    overhead = (t1 - t0) / 5001;
    node.ticks = 0;
}

void initNode(ProfilerNode& node, const char* name) {
    node = ProfilerNode{};
    // strncpy leaves no terminator when it truncates, hence the explicit one; names keep at most
    // 63 characters.
    strncpy(node.name, name ? name : "", kNodeNameSize - 1);
    node.name[kNodeNameSize - 1] = '\0';
    const uint64_t frequency = platform::perfFrequency();
    // A zero frequency becomes 1, so ticksToMs never divides by zero.
    node.frequency = frequency ? float(frequency) : 1.0f;
    if (overhead == kOverheadUnmeasured)
        measureOverhead(node);
}

// With periodFrames 10, the tenth frame sets averageTicks to periodTicks / 10 and starts a new
// period. A periodFrames of 0 closes the period every frame with an average of 0.
void periodStep(ProfilerNode& node) {
    ++node.framesInPeriod;
    node.periodTicks += node.ticks;
    node.lastTicks = node.ticks;
    node.lastCalls = node.calls;
    if (unsigned(node.framesInPeriod) >= unsigned(node.periodFrames)) {
        node.averageTicks = node.periodFrames ? node.periodTicks / node.periodFrames : 0;
        node.periodTicks = 0;
        node.framesInPeriod = 0;
    }
}

// Every choice of d_profile is remembered, so dbg_switch_profiler(-1) can
// go back to the one before.
void onProfileChanged(CVar& var) {
    State& s = state();
    s.selected = findProfilerNode(var.text.c_str());
    // Once the stack is full the selection still changes, but no further choice is recorded.
    if (s.navigationDepth >= kMaxNavigation)
        return;
    // Older entries move one place down; the newest sits at index 0.
    memmove(&s.navigation[1], &s.navigation[0], sizeof(ProfilerNode*) * size_t(s.navigationDepth));
    s.navigation[0] = s.selected;
    ++s.navigationDepth;
}

void onStats0Changed(CVar& var) { setSlotBlock(0, findStatsBlock(var.text.c_str())); }

}  // namespace

ProfilerNode& frameNode() {
    // The lambda runs on the first call only, and initNode measures the overhead if no node did
    // before.
    static ProfilerNode& node = [] () -> ProfilerNode& {
        static ProfilerNode frame;
        initNode(frame, "frame");
        return frame;
    }();
    return node;
}

namespace {
// The frame node exists from static initialisation on, like the overhead.
[[maybe_unused]] ProfilerNode& frameAtStart = frameNode();
}  // namespace

int64_t timerOverhead() { return overhead; }

ProfilerNode* addProfilerNode(const char* name) {
    State& s = state();
    if (s.nodeCount >= kMaxNodes)
        return nullptr;
    ProfilerNode& node = s.nodes[s.nodeCount++];
    initNode(node, name);
    // The period is read at creation, so a later change of d_profilerAvgFrames leaves existing
    // nodes as they are; the frame node keeps its default of 10.
    node.periodFrames = cvars::d_profilerAvgFrames->value.i;
    return &node;
}

ProfilerNode* engineNode(ProfilerNode*& cache, const char* name) {
    // The switch is checked on every call, so turning it off yields null even when a node is
    // cached; the node itself stays in the table.
    if (!cvars::d_profileEngine->value.b)
        return nullptr;
    if (!cache)
        cache = addProfilerNode(name);
    return cache;
}

ProfilerNode* findProfilerNode(const char* name) {
    if (!name)
        return nullptr;
    // "frame" is matched before the table, so an added node with that name can never be found.
    if (strcmp(name, "frame") == 0)
        return &frameNode();
    State& s = state();
    for (int i = 0; i < s.nodeCount; ++i)
        if (strcmp(s.nodes[i].name, name) == 0)
            return &s.nodes[i];
    return nullptr;
}

int addedNodeCount() { return state().nodeCount; }

void profilerBeginFrame() {
    State& s = state();
    for (int i = 0; i < s.nodeCount; ++i) {
        s.nodes[i].calls = 0;
        s.nodes[i].ticks = 0;
    }
    ProfilerNode& frame = frameNode();
    frame.ticks = 0;
    // The frame node counts exactly one call per frame.
    frame.calls = 1;
    frame.startTick = counterNow();
}

void profilerEndFrame() {
    ProfilerNode& frame = frameNode();
    frame.ticks += counterNow() - frame.startTick - overhead;
    periodStep(frame);
    State& s = state();
    s.activeCount = 0;
    for (int i = 0; i < s.nodeCount; ++i) {
        periodStep(s.nodes[i]);
        // The active list follows table order and stops at kMaxActiveNodes, so later entered nodes
        // go unlisted that frame.
        if (s.nodes[i].calls != 0 && s.activeCount < kMaxActiveNodes)
            s.active[s.activeCount++] = &s.nodes[i];
    }
}

int activeNodeCount() { return state().activeCount; }
ProfilerNode* activeNode(int index) {
    return index >= 0 && index < state().activeCount ? state().active[index] : nullptr;
}

ProfilerNode* selectedNode() { return state().selected; }
int navigationDepth() { return state().navigationDepth; }

void attachOverlayCallbacks() {
    State& s = state();
    if (s.callbacksAttached)
        return;
    s.callbacksAttached = true;
    cvars::d_profile->attach(onProfileChanged);
    cvars::d_stats0->attach(onStats0Changed);
}

bool profileOverlayOn() { return state().profileOverlay; }
bool statsOverlayOn() { return state().statsOverlay; }

void toggleProfilers() {
    State& s = state();
    // Which way it toggles depends on d_profile's text, not on profileOverlay.
    if (cvars::d_profile->text.empty()) {
        s.profileOverlay = true;
        assignText(*cvars::d_profile, "frame");
    } else {
        s.profileOverlay = false;
        assignText(*cvars::d_profile, "");
    }
}

void toggleStats() { state().statsOverlay = !state().statsOverlay; }

void switchProfiler(int index) {
    State& s = state();
    if (index >= 0) {
        if (index < s.activeCount)
            assignText(*cvars::d_profile, s.active[index]->name);
        return;
    }
    // Going back needs two entries: index 0 is the current choice and index 1 the one before.
    if (s.navigationDepth < 2)
        return;
    ProfilerNode* back = s.navigation[1];
    // Both the current and the previous entries are dropped, since assigning the previous name
    // records it again as newest: [c, b, a] becomes [a], and then b is pushed, giving [b, a].
    memmove(&s.navigation[0], &s.navigation[2], sizeof(ProfilerNode*) * size_t(s.navigationDepth - 2));
    s.navigationDepth -= 2;
    assignText(*cvars::d_profile, back ? back->name : "");
}

void resetProfilerForTests() {
    State& s = state();
    s.activeCount = 0;
    s.navigationDepth = 0;
    s.selected = nullptr;
    s.profileOverlay = false;
    s.statsOverlay = false;
}

}  // namespace profiler
