/*
 * Tests array capacity growth, shrinking and element handling, and the hash table's growth,
 * collision chains, erasure, iteration and power-of-two sizing. The hash tests compare it against
 * std::map under randomized operations and use deliberately weak hashers to force collisions.
 */
#include <gtest/gtest.h>

#include <map>

#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/base/hash.h"

namespace swf {
namespace {

TEST(Array, CapacityFollowsTheHalfAgainRule) {
  array<int> a;
  // Growth sets capacity to size plus half: 2 gives 3, 4 gives 6, 10 gives 15. Shrinking to 8
  // keeps 15, but 7 drops to 10 and 5 to 7.
  struct { int size; int capacity; } steps[] = {{1, 1}, {2, 3}, {3, 3}, {4, 6}, {10, 15}, {8, 15}, {7, 10}, {5, 7}, {0, 0}};
  for (auto s : steps) {
    a.resize(s.size);
    EXPECT_EQ(a.capacity(), s.capacity) << s.size;
  }
  a.resize(3);
  EXPECT_EQ(a[2], 0);   // new plain elements are zeroed
}

TEST(Array, PushBackOfOwnElementAndRemove) {
  array<base_string> a;
  a.push_back("first string on the heap");
  // Each push passes a reference into the array's own storage, which can move as the array grows;
  // a[5] still reads the original text.
  for (int i = 0; i < 5; ++i) a.push_back(a[0]);
  EXPECT_EQ(a.size(), 6);
  EXPECT_EQ(a[5], "first string on the heap");
  a.remove(0);
  a.insert(0, "x");
  EXPECT_EQ(a[0], "x");
  EXPECT_EQ(a.size(), 6);
}

TEST(Hash, GrowsJustBeforeTheTwelfthInsertion) {
  hash<int, int> h;
  for (int i = 0; i < 11; ++i) {
    h.add(i * 7, i);
    // Eleven entries fit in 16 slots; adding the twelfth doubles the table to 32, and every
    // earlier key is still found after the move.
    EXPECT_EQ(h.table_size(), 16) << i;
  }
  h.add(1000, 11);
  EXPECT_EQ(h.table_size(), 32);
  for (int i = 0; i < 11; ++i) {
    int v = -1;
    EXPECT_TRUE(h.get(i * 7, &v));
    EXPECT_EQ(v, i);
  }
}

TEST(Hash, CollidingChainsAndRemovals) {
  // Keys whose hashes share the low bits form chains and displace each other.
  struct low_bits { uint32_t operator()(const int& k) const { return uint32_t(k); } };
  hash<int, int, low_bits> h;
  const int keys[] = {1, 17, 33, 2, 18, 3, 49};
  for (int k : keys) h.set(k, k * 10);
  for (int k : keys) {
    int v = 0;
    ASSERT_TRUE(h.get(k, &v)) << k;
    EXPECT_EQ(v, k * 10);
  }
  // Removing 17 from the middle of its chain must leave the later entries 33 and 49 reachable.
  EXPECT_TRUE(h.erase(17));
  EXPECT_FALSE(h.contains(17));
  EXPECT_TRUE(h.contains(33));
  EXPECT_TRUE(h.contains(49));
  h.set(65, 650);
  EXPECT_TRUE(h.contains(65));
  EXPECT_EQ(h.size(), 7);
}

TEST(Hash, RepeatedInsertAndEraseNeverFillsTheTable) {
  hash<int, int> h;
  for (int i = 0; i < 10000; ++i) {
    h.add(i, i);
    if (i >= 5) {
      // Only five keys are live at any time, so freed slots are reused and the table stays at 32
      // or fewer.
      EXPECT_TRUE(h.erase(i - 5));
    }
  }
  EXPECT_EQ(h.size(), 5);
  EXPECT_LE(h.table_size(), 32);
}

TEST(Hash, MatchesAReferenceMapUnderRandomInsertsAndErases) {
  // A weak hash (many equal low bits) makes chains cross each other.
  struct weak { uint32_t operator()(const int& k) const { return uint32_t(k % 37) * 16u; } };
  hash<int, int, weak> h;
  std::map<int, int> reference;
  uint32_t state = 12345;
  for (int step = 0; step < 20000; ++step) {
    // A fixed linear congruential sequence makes the run repeatable, with keys 0 to 299 and
    // roughly one step in three an erase.
    state = state * 1103515245u + 12345u;
    int key = int((state >> 8) % 300);
    if ((state >> 20) % 3 == 0) {
      EXPECT_EQ(h.erase(key), reference.erase(key) == 1) << step;
    } else {
      h.set(key, step);
      reference[key] = step;
    }
  }
  ASSERT_EQ(h.size(), int(reference.size()));
  for (const auto& [key, value] : reference) {
    int v = -1;
    ASSERT_TRUE(h.get(key, &v)) << key;
    EXPECT_EQ(v, value);
  }
  int live = 0;
  // Iteration must visit only live entries, so the count of keys also in the reference equals
  // size().
  for (const auto& e : h) live += reference.count(e.first) ? 1 : 0;
  EXPECT_EQ(live, h.size());
}

TEST(Hash, ReservedHashValueIsRemapped) {
  // Every key gets the hash 0xFFFFFFFF, which the table remaps; both keys are still stored, and
  // iteration sums their values to 3.
  struct minus_one { uint32_t operator()(const int&) const { return 0xFFFFFFFFu; } };
  hash<int, int, minus_one> h;
  h.set(1, 1);
  h.set(2, 2);
  EXPECT_TRUE(h.contains(1));
  EXPECT_TRUE(h.contains(2));
  int count = 0;
  for (const auto& e : h) count += e.second;
  EXPECT_EQ(count, 3);
}

TEST(Hash, StringKeysCaseSensitiveAndNot) {
  hash<base_string, int, string_hash> exact;
  exact.set("Name", 1);
  EXPECT_FALSE(exact.contains("name"));
  hash<base_stringi, int, stringi_hash> loose;
  loose.set(base_stringi("_X"), 1);
  EXPECT_TRUE(loose.contains(base_stringi("_x")));
}

TEST(Hash, SetCapacityRoundsToAPowerOfTwo) {
  hash<int, int> h;
  // 20 rounds up to 32; 3 yields 16, the smallest table seen in these tests.
  h.set_capacity(20);
  EXPECT_EQ(h.table_size(), 32);
  h.set_capacity(3);
  EXPECT_EQ(h.table_size(), 16);
}

}  // namespace
}  // namespace swf
