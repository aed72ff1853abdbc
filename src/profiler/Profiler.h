// The frame profiler: named timing nodes that sum the time spent in their
// scopes during a frame and average it over a period of frames, plus the
// built-in node "frame" that times the whole frame.
//
//     static profiler::ProfilerNode* node = profiler::addProfilerNode("physics");
//     { profiler::ProfileScope scope(node); ...work... }
//
// The frame loop calls profilerBeginFrame first and profilerEndFrame last in
// every frame; the profile overlay lists the nodes entered in the frame
// before. Every interval has the measured cost of one scope exit taken off.
// Storage is static and fixed in size; main thread only.
#pragma once

#include <cstdint>

#include "platform/Host.h"

namespace profiler {

constexpr int kMaxNodes = 2048;        // added nodes; the frame node is extra
constexpr int kMaxActiveNodes = 32;    // listed in the overlay per frame
constexpr int kMaxNavigation = 127;    // entries of the d_profile history
constexpr int kNodeNameSize = 64;      // longer names keep 63 characters

struct ProfilerNode {
    char name[kNodeNameSize] = {};
    int framesInPeriod = 0;
    int periodFrames = 10;
    int calls = 0;             // scope entries in the current frame
    int lastCalls = 0;         // calls of the last finished frame
    float frequency = 1;       // counter ticks per second
    int64_t ticks = 0;         // inside the node's scopes this frame
    int64_t lastTicks = 0;     // ticks of the last finished frame
    int64_t startTick = 0;     // counter at the last entry
    int64_t periodTicks = 0;   // sum over the current period
    int64_t averageTicks = 0;  // per frame, of the last completed period
};

// The counter the nodes read.
inline int64_t counterNow() { return int64_t(platform::perfCounter()); }
// The cost of one scope exit, subtracted from every interval (measured
// when the first node is initialised).
int64_t timerOverhead();
inline double ticksToMs(const ProfilerNode& node, int64_t ticks) {
    return double(ticks) / double(node.frequency) * 1000.0;
}

// A new node with the period of d_profilerAvgFrames; null once kMaxNodes
// exist. Names are not checked for duplicates.
ProfilerNode* addProfilerNode(const char* name);
// "frame", else the first added node of exactly that name, else null.
ProfilerNode* findProfilerNode(const char* name);
ProfilerNode& frameNode();
// A node for one of the engine's own steps (the script's frame, the layer
// passes, presenting). Games see only the nodes they add themselves, so
// these exist only while d_profileEngine is on: null otherwise, added on
// the first call made with it on and kept in cache from then on.
ProfilerNode* engineNode(ProfilerNode*& cache, const char* name);
int addedNodeCount();

inline void enterNode(ProfilerNode* node) {
    ++node->calls;
    node->startTick = counterNow();
}
inline void leaveNode(ProfilerNode* node) { node->ticks += counterNow() - node->startTick - timerOverhead(); }

// Enters a node for the lifetime of the scope; a null node is not timed.
class ProfileScope {
public:
    explicit ProfileScope(ProfilerNode* node) : m_node(node) {
        if (m_node)
            enterNode(m_node);
    }
    ~ProfileScope() {
        if (m_node)
            leaveNode(m_node);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    ProfilerNode* m_node;
};

void profilerBeginFrame();   // frame loop, first step
void profilerEndFrame();     // frame loop, last step: periods and active nodes

// Nodes entered in the last finished frame, in table order (at most 32).
int activeNodeCount();
ProfilerNode* activeNode(int index);

// --- what the overlay shows ----------------------------------------------------
// The node d_profile names (null: none) and the stack of earlier choices.
ProfilerNode* selectedNode();
int navigationDepth();
// Attaches the callbacks of d_profile and d_stats0, once; they run at once
// with the current values.
void attachOverlayCallbacks();

bool profileOverlayOn();
bool statsOverlayOn();
// toggle_profilers: on with d_profile "frame", off with d_profile empty.
void toggleProfilers();
void toggleStats();   // toggle_stats
// dbg_switch_profiler: an active node's index selects it; a negative index
// goes one step back along the stack; anything else does nothing.
void switchProfiler(int index);

// Back to the state at start (tests): overlays off, no active nodes, an
// empty stack and no selection. Added nodes stay (their users keep
// pointers to them), and so do the callbacks.
void resetProfilerForTests();

}  // namespace profiler
