/*
 * Covers ref_counted with gc_ptr and weak_ptr, the random generator's seeding and first draw,
 * routing and truncation of log callbacks, timer conversion factors, and base_loadlib with a
 * missing library.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/base/base_loadlib.h"
#include "swf/base/base_random.h"
#include "swf/base/base_timer.h"
#include "swf/base/log.h"
#include "swf/base/ref_counted.h"

namespace swf {
namespace {

struct tracked : ref_counted {
  explicit tracked(bool* flag) : destroyed(flag) {}
  // Setting the caller's flag lets a test see the exact moment the last strong reference goes
  // away.
  ~tracked() override { *destroyed = true; }
  bool* destroyed;
};

TEST(RefCounted, LastStrongReferenceDeletes) {
  bool destroyed = false;
  gc_ptr<tracked> a = new tracked(&destroyed);
  EXPECT_EQ(a->get_ref_count(), 1);
  gc_ptr<tracked> b = a;
  a = b;   // same object: nothing changes
  EXPECT_EQ(b->get_ref_count(), 2);
  a = nullptr;
  EXPECT_FALSE(destroyed);
  b = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST(RefCounted, WeakPointerToADeadObjectReadsNull) {
  bool destroyed = false;
  weak_ptr<tracked> weak;
  {
    gc_ptr<tracked> strong = new tracked(&destroyed);
    weak = strong;
    EXPECT_EQ(weak.get(), strong.get());
  }
  EXPECT_TRUE(destroyed);
  // Once the object is destroyed, the weak pointer reads null and tests false.
  EXPECT_EQ(weak.get(), nullptr);
  EXPECT_FALSE(weak);
}

TEST(RefCounted, ReassigningTheOnlyOwnerToItsOwnChild) {
  struct node : ref_counted { gc_ptr<node> next; };
  gc_ptr<node> head = new node;
  head->next = new node;
  head = head->next;   // the old head dies, the new one was referenced first
  // A count of 1 shows the old head released its reference to the child while head still holds
  // one.
  EXPECT_EQ(head->get_ref_count(), 1);
}

TEST(Random, SeedZeroBehavesLikeSeed12345) {
  // Seeds 0 and 12345 must produce the same first four draws.
  seed_random(0);
  uint32_t a[4];
  for (uint32_t& v : a) v = next_random();
  seed_random(12345);
  for (uint32_t v : a) EXPECT_EQ(next_random(), v);
}

TEST(Random, KnownSequenceAfterSeeding12345) {
  // Worked through by hand from the generator's definition for the first
  // draw: state word 0 is 12345 after one xorshift step.
  uint32_t x = 12345;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  uint64_t t = 716514398ull * x + 362436u;
  uint32_t carry = uint32_t(t >> 32);
  uint32_t r = uint32_t(t) + carry;
  // The high word is folded into the low word, with one added when that sum wraps.
  if (r < carry) ++r;
  seed_random(12345);
  // The first draw is 0xFFFFFFFE minus the folded value computed above.
  EXPECT_EQ(next_random(), 0xFFFFFFFEu - r);
  float f = get_unit_float();
  EXPECT_GE(f, 0.0f);
  EXPECT_LE(f, 1.0f);
}

std::vector<std::pair<bool, std::string>> g_lines;
void capture(bool is_error, const char* text) { g_lines.emplace_back(is_error, text); }

TEST(Log, CallbackReceivesTruncatedTextAndNullSilences) {
  g_lines.clear();
  log_callback old = get_log_callback();
  register_log_callback(capture);
  log_msg("value %d\n", 5);
  // The 800-character error reaches the callback cut to 499 characters.
  log_error("%s", std::string(800, 'e').c_str());
  register_log_callback(nullptr);
  // With no callback registered the message is dropped, so only two lines are captured.
  log_error("nobody hears this");
  register_log_callback(old);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0], std::make_pair(false, std::string("value 5\n")));
  EXPECT_TRUE(g_lines[1].first);
  EXPECT_EQ(g_lines[1].second.size(), 499u);
}

TEST(Timer, ConversionsUseFixedFactors) {
  // 1500 ticks give 1.5 s, so a tick is a millisecond; 2e9 profile ticks give 2 s, so a profile
  // tick is a nanosecond.
  EXPECT_DOUBLE_EQ(ticks_to_seconds(1500), 1.5);
  EXPECT_DOUBLE_EQ(profile_ticks_to_seconds(2000000000ull), 2.0);
  EXPECT_GT(get_systime(), 0u);
}

TEST(LoadLib, MissingLibraryGivesNullFunctions) {
  base_loadlib lib("definitely_not_a_library_name");
  // A library that fails to load reports not loaded and returns null for every lookup.
  EXPECT_FALSE(lib.is_loaded());
  EXPECT_EQ(lib.get_function("anything"), nullptr);
}

}  // namespace
}  // namespace swf
