/*
 * Provides the player's clocks: monotonic milliseconds from steady_clock, calendar seconds from
 * time(), and nanosecond counts from high_resolution_clock for profiling. It also has a sleep that
 * ignores non-positive delays.
 */
#include "swf/base/base_timer.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace swf {

using steady = std::chrono::steady_clock;

uint64_t get_ticks() {
  auto since = steady::now().time_since_epoch();
  // The epoch of steady_clock is unspecified, so only differences between ticks have meaning.
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

double ticks_to_seconds(uint64_t ticks) { return double(ticks) * 0.001; }
double ticks_to_seconds() { return ticks_to_seconds(get_ticks()); }

uint64_t get_systime() { return uint64_t(std::time(nullptr)); }

void sleep(int milliseconds) {
  // Zero or negative delays return at once without yielding.
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t get_profile_ticks() {
  auto since = std::chrono::high_resolution_clock::now().time_since_epoch();
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

// The counter above runs at one tick per nanosecond.
double profile_ticks_to_seconds(uint64_t ticks) { return double(ticks) / 1e9; }

}  // namespace swf
