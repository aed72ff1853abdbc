// The frame summary of --stats: after a warm-up, the wall time and CPU time
// of the frames presented, and what they drew, printed as one line when the
// run ends. The whole-frame benchmark (bench/frame) reads that line.
#pragma once

#include <cstdint>

#include "render/DrawBatch.h"

class FrameReport {
public:
    // Frames before measuring starts: loading, first texture uploads and
    // the driver compiling its state are not what a frame costs.
    static constexpr uint32_t kWarmupFrames = 60;

    // Called after every presented frame with the count so far.
    void framePresented(uint32_t framesPresented);
    // Prints "stats: summary ..." when any frame was measured.
    void print() const;

private:
    // The clocks and counters at the end of one frame.
    struct Sample {
        uint64_t counter = 0;
        double processCpu = 0, threadCpu = 0;
        long glDraws = 0;
        render::DrawCounts counts;
        static Sample now();
    };

    uint32_t m_firstFrame = 0;    // frames presented when measuring began
    uint32_t m_lastFrame = 0;
    Sample m_start, m_end;
};
