/*
 * Player-wide pseudo-random generator: complementary multiply-with-carry over a lag of eight
 * 32-bit words. make_state fills those words from a seed with an xorshift sequence. next_random
 * then advances one shared global state; get_unit_float scales its output to a float in [0, 1].
 * The state is a single unguarded static that seed_random replaces.
 */
#include "swf/base/base_random.h"

namespace swf {
namespace {

constexpr uint64_t MULTIPLIER = 716514398u;  // 0x2AB5245E
constexpr int LAG = 8;

struct cmwc_state {
  uint32_t q[LAG];
  uint32_t carry;
  uint32_t index;
};

cmwc_state make_state(uint32_t seed) {
  cmwc_state s{};
  // Xorshift from 0 stays 0, so seed 0 is replaced.
  uint32_t x = seed ? seed : 12345u;
  for (uint32_t& word : s.q) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    word = x;
  }
  s.carry = 362436u;
  s.index = LAG - 1;
  return s;
}

cmwc_state s_state = make_state(987654321u);

}  // namespace

void seed_random(uint32_t seed) { s_state = make_state(seed); }

uint32_t next_random() {
  cmwc_state& s = s_state;
  // LAG is a power of two, so the mask wraps the index: 7 becomes 0.
  s.index = (s.index + 1) & (LAG - 1);
  uint64_t t = MULTIPLIER * s.q[s.index] + s.carry;
  s.carry = uint32_t(t >> 32);
  uint32_t x = uint32_t(t) + s.carry;
  // Adding the carry to the low word overflowed; the extra 1 goes into both the value and the
  // carry.
  if (x < s.carry) {
    x++;
    s.carry++;
  }
  s.q[s.index] = 0xFFFFFFFEu - x;
  return s.q[s.index];
}

// Keeps the top 24 bits and divides by 2^24-1, so both 0 and 1 can come out.
float get_unit_float() { return float((next_random() >> 8) / 16777215.0); }

}  // namespace swf
