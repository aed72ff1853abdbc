// High-resolution stopwatch with pause accounting.
#pragma once

#include <cstdint>

class Timer {
public:
    Timer();
    virtual ~Timer() = default;

    virtual void reset();
    // Whole milliseconds since the last reset, paused time excluded (mod 2^32).
    virtual uint32_t elapsedMs();
    // Microseconds since the last reset, paused time included.
    virtual double elapsedUs();

    // pause(true) starts a pause interval, pause(false) ends it and adds it
    // to the paused milliseconds. A second pause(true) restarts the interval.
    void pause(bool on);

protected:
    uint64_t m_startCount = 0;
    uint64_t m_pausedMs = 0;
    uint64_t m_pauseStart = 0;
    uint64_t m_frequency = 1;
};
