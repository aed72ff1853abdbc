// Frame time measurement: whole-millisecond frame times averaged over the
// last 100 frames and capped by d_DTMax.
#pragma once

#include <cstdint>

#include "core/Timer.h"

class FrameTimer : public Timer {
public:
    static constexpr int kHistory = 100;

    // Measures the frame that just ended and restarts the stopwatch.
    void update();
    // The bookkeeping of update() for a given raw frame time.
    void advance(uint32_t rawMs);

    uint32_t frameCount = 0;
    float dt = 0.02f;
    float history[kHistory] = {};
};
