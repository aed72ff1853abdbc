// Millisecond and high-resolution clocks of the player.
#pragma once
#include <cstdint>

namespace swf {

uint64_t get_ticks();                       // milliseconds, monotonic
double   ticks_to_seconds(uint64_t ticks);  // ticks * 0.001
double   ticks_to_seconds();                // for the current ticks
uint64_t get_systime();                     // calendar seconds
void     sleep(int milliseconds);
uint64_t get_profile_ticks();               // high-resolution counter
double   profile_ticks_to_seconds(uint64_t ticks);

}  // namespace swf
