#include "main/FrameTimer.h"

#include "main/RootCVars.h"

void FrameTimer::update() {
    uint32_t raw = elapsedMs();
    reset();
    advance(raw);
}

void FrameTimer::advance(uint32_t rawMs) {
    ++frameCount;
    history[frameCount % kHistory] = float(rawMs) * 0.001f;
    float sum = 0;
    for (float h : history)
        sum += h;
    // Entries not yet written are 0: the first 100 frames read short.
    dt = sum * 0.01f;
    if (dt > cvars::d_DTMax->value.f)
        dt = cvars::d_DTMax->value.f;
}
