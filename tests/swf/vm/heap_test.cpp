/*
 * Tests how a player's object heap decides which objects a garbage pass drops. Objects built with
 * a player join its heap, and set_as_garbage starts a pass. clear_garbage then removes every heap
 * object that is not reached from the global object, not marked with this_alive, and not made
 * after the pass began, and returns how many it removed. Removal destroys an object unless a
 * gc_ptr outside the heap still holds it. The calls must run in that order: set_as_garbage, any
 * marking, then clear_garbage.
 */
#include <gtest/gtest.h>

#include "swf/vm/as_object.h"
#include "swf/vm/player.h"

namespace swf {
namespace {

// Counts destructions so the tests can see what the pass freed.
int g_destroyed = 0;
class counted_object : public as_object {
 public:
  explicit counted_object(player* p) : as_object(p) {}
  ~counted_object() override { ++g_destroyed; }
};

TEST(ObjectHeap, UnreachableCycleIsFreed) {
  gc_ptr<player> p = new player;
  // g_destroyed is shared by every test, so each one resets it before it makes any counted
  // objects.
  g_destroyed = 0;
  as_object* a = new counted_object(p.get());
  as_object* b = new counted_object(p.get());
  a->set_member("other", as_value(b));
  b->set_member("other", as_value(a));
  EXPECT_EQ(p->heap_size(), 3);   // the global object too
  p->set_as_garbage();
  // a and b reference each other, but nothing from the global reaches them, so the cycle keeps
  // neither: 2 are removed and only the global is left.
  EXPECT_EQ(p->clear_garbage(), 2);
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_EQ(p->heap_size(), 1);
}

TEST(ObjectHeap, ObjectsReachedFromTheGlobalStay) {
  gc_ptr<player> p = new player;
  g_destroyed = 0;
  as_object* kept = new counted_object(p.get());
  as_object* deep = new counted_object(p.get());
  kept->set_member("child", as_value(deep));
  p->get_global()->set_member("kept", as_value(kept));
  p->set_as_garbage();
  // Marking follows members transitively, so deep survives through kept even though the global
  // holds only kept.
  EXPECT_EQ(p->clear_garbage(), 0);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_TRUE(p->is_in_heap(deep));
}

TEST(ObjectHeap, ObjectsMarkedDuringTheFrameStay) {
  gc_ptr<player> p = new player;
  g_destroyed = 0;
  gc_ptr<as_object> clip = new counted_object(p.get());
  p->set_as_garbage();
  // This mark holds only for the pass in progress; the second pass below has no mark, so it drops
  // the clip.
  clip->this_alive();   // what an advancing clip does
  EXPECT_EQ(p->clear_garbage(), 0);
  p->set_as_garbage();
  EXPECT_EQ(p->clear_garbage(), 1);   // not marked: the heap lets go
  EXPECT_EQ(g_destroyed, 0);          // but our reference keeps it
  EXPECT_FALSE(p->is_in_heap(clip.get()));
}

TEST(ObjectHeap, ObjectsMadeDuringAPassSurviveIt) {
  gc_ptr<player> p = new player;
  p->set_as_garbage();
  // An object made after set_as_garbage counts as reached for that pass and becomes a candidate
  // only in the next one; the weak_ptr sees it destroyed then, because the heap held it alone.
  as_object* fresh = new as_object(p.get());
  weak_ptr<as_object> fresh_ref(fresh);
  EXPECT_EQ(p->clear_garbage(), 0);
  EXPECT_TRUE(p->is_reached(fresh));
  p->set_as_garbage();
  EXPECT_EQ(p->clear_garbage(), 1);
  EXPECT_FALSE(fresh_ref.get());
}

TEST(ObjectHeap, LongChainsAreMarkedWithoutRecursion) {
  gc_ptr<player> p = new player;
  as_object* head = new as_object(p.get());
  p->get_global()->set_member("head", as_value(head));
  as_object* cur = head;
  // A chain 20000 links deep: marking it must finish and keep the tail without one stack frame per
  // link.
  for (int i = 0; i < 20000; ++i) {
    as_object* next = new as_object(p.get());
    cur->set_member("next", as_value(next));
    cur = next;
  }
  p->set_as_garbage();
  EXPECT_EQ(p->clear_garbage(), 0);
  EXPECT_TRUE(p->is_in_heap(cur));
}

TEST(ObjectHeap, DestroyingThePlayerFreesEverything) {
  g_destroyed = 0;
  {
    gc_ptr<player> p = new player;
    as_object* a = new counted_object(p.get());
    // The object references itself, yet destroying the player at the end of the block still
    // destroys it.
    a->set_member("self", as_value(a));
  }
  EXPECT_EQ(g_destroyed, 1);
}

}  // namespace
}  // namespace swf
