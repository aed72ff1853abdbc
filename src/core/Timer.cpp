/*
 * Measures time with the host's performance counter. reset records the start count. elapsedMs
 * converts the ticks since then to milliseconds and subtracts the milliseconds that pause(false)
 * accumulated.
 */
#include "core/Timer.h"

#include "platform/Host.h"

Timer::Timer() : m_frequency(platform::perfFrequency()) { Timer::reset(); }

void Timer::reset() {
    m_startCount = platform::perfCounter();
    m_pausedMs = 0;
}

uint32_t Timer::elapsedMs() {
    uint64_t ticks = platform::perfCounter() - m_startCount;
    // Split the product so that it cannot overflow 64 bits.
    uint64_t ms = (ticks / m_frequency) * 1000 + (ticks % m_frequency) * 1000 / m_frequency;
    return uint32_t(ms - m_pausedMs);
}

double Timer::elapsedUs() {
    uint64_t ticks = platform::perfCounter() - m_startCount;
    return 1000000.0 / double(m_frequency) * double(ticks);
}

void Timer::pause(bool on) {
    uint64_t now = platform::perfCounter();
    if (on) {
        m_pauseStart = now;
        return;
    }
    uint64_t ticks = now - m_pauseStart;
    m_pausedMs += (ticks / m_frequency) * 1000 + (ticks % m_frequency) * 1000 / m_frequency;
}
