/*
 * Times a scope with the platform's performance counter and, when it ends, adds its milliseconds
 * to the caller's total and counts one more load, but only after finish() was called.
 */
#include "profiler/LoadProfile.h"

#include "platform/Host.h"

namespace profiler {

LoadProfileScope::LoadProfileScope(float& total, int& count)
    : m_startTick(int64_t(platform::perfCounter())), m_total(total), m_count(count) {}

LoadProfileScope::~LoadProfileScope() {
    if (!m_finished)
        return;
    const uint64_t frequency = platform::perfFrequency();
    const double ticks = double(int64_t(platform::perfCounter()) - m_startTick);
    // 3,000,000 ticks at 10,000,000 per second add 300 ms; a zero frequency is treated as 1.
    m_total += float(ticks / double(frequency ? frequency : 1) * 1000.0);
    ++m_count;
}

void LoadProfileScope::finish(const char* name, const std::string& message) {
    m_name = name ? name : "";
    m_message = message;
    m_finished = true;
}

}  // namespace profiler
