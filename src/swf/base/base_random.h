// Pseudo-random numbers for the player: complementary multiply-with-carry,
// lag 8. The sequence is part of observable behaviour (scripts see it).
#pragma once
#include <cstdint>

namespace swf {

void     seed_random(uint32_t seed);    // 0 behaves like 12345
uint32_t next_random();
float    get_unit_float();              // in [0, 1]

}  // namespace swf
