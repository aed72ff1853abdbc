/*
 * Tests of timeline playback: play ranges with loop counts, range settings passed down to
 * children, frame labels, calling a frame's actions directly, the action queue, the root's frame
 * timing, the first advance's load event and flash vars, viewport scale, background alpha, and
 * which script objects survive the per-frame collection pass. frames() builds empty timelines at
 * 30 frames per second. play() advances one second per step and records the frame; each step moves
 * one frame, as the expected sequences show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stage.h"

namespace swf::test {
namespace {

using swfbuild::Movie;
using swfbuild::Place;
using swfbuild::Sprite;

Movie frames(int count) {
  Movie m;
  m.frameRate(30);
  for (int i = 0; i < count; ++i) m.showFrame();
  return m;
}

// The frames a clip stands on after each of n advances.
std::vector<int> play(stage& s, int n) {
  std::vector<int> seen;
  for (int i = 0; i < n; ++i) {
    s.the_root->advance(1);
    seen.push_back(s.movie()->get_current_frame());
  }
  return seen;
}

TEST(PlayRange, LoopCountTwoPlaysTheRangeTwiceAndStopsOnItsEnd) {
  stage s(frames(8));
  s.the_root->advance(0);
  sprite_instance* clip = s.movie();
  // setFramesForPlay moves the clip to the range start at once, before any advance.
  clip->setFramesForPlay(3, 5, false);
  EXPECT_EQ(clip->get_current_frame(), 3);
  clip->set_loop_count(2, false);
  clip->set_play_state(PLAY, false);
  // Two passes over 3..5 give 4, 5, 3, 4, 5. The count then reaches 0, and the clip stops and
  // stays on 5.
  EXPECT_EQ(play(s, 7), (std::vector<int>{4, 5, 3, 4, 5, 5, 5}));
  EXPECT_EQ(clip->get_play_state(), STOP);
  EXPECT_EQ(clip->get_loop_count(), 0);
  EXPECT_FALSE(clip->get_loops_remaining());
}

TEST(PlayRange, EndlessLoopCountKeepsCycling) {
  stage s(frames(8));
  s.the_root->advance(0);
  sprite_instance* clip = s.movie();
  clip->setFramesForPlay(3, 5, false);
  clip->set_play_state(PLAY, false);
  // With no set_loop_count call the count reads -1, and the range repeats without end.
  EXPECT_EQ(clip->get_loop_count(), -1);
  std::vector<int> seen = play(s, 30);
  // For i = 0, 1, 2 the expected frames are 4, 5, 3, and the pattern then repeats.
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 3 + int((i + 1) % 3)) << i;
  EXPECT_EQ(clip->get_play_state(), PLAY);
}

TEST(PlayRange, WithoutALoopEndTheClipWrapsAtItsLastFrame) {
  stage s(frames(3));
  s.the_root->advance(0);
  // With three frames and no range, play wraps from 2 back to 0.
  EXPECT_EQ(play(s, 4), (std::vector<int>{1, 2, 0, 1}));
}

TEST(PlayRange, LoopCountOneStopsOnTheLastFrame) {
  stage s(frames(3));
  s.the_root->advance(0);
  s.movie()->set_loop_count(1, false);
  // One pass ends on frame 2, and the clip stays there.
  EXPECT_EQ(play(s, 4), (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(s.movie()->get_play_state(), STOP);
}

TEST(PlayRange, RecursiveCallsReachChildren) {
  Movie m;
  Sprite inner;
  for (int i = 0; i < 6; ++i) inner.showFrame();
  m.defineSprite(1, inner);
  Place p = Place::add(1, 1);
  p.name = "inner";
  m.place(p).showFrame();
  for (int i = 0; i < 5; ++i) m.showFrame();
  stage s(m);
  // The true flags pass the range, the count and the play state down to the child clip too.
  s.movie()->setFramesForPlay(2, 4, true);
  s.movie()->set_loop_count(3, true);
  s.movie()->set_play_state(PLAY, true);
  sprite_instance* inner_clip = s.clip("inner");
  ASSERT_NE(inner_clip, nullptr);
  EXPECT_EQ(inner_clip->get_current_frame(), 2);
  EXPECT_EQ(inner_clip->get_loop_start(), 2);
  EXPECT_EQ(inner_clip->get_loop_end(), 4);
  EXPECT_EQ(inner_clip->get_loop_count(), 3);
  EXPECT_EQ(inner_clip->get_play_state(), PLAY);
  EXPECT_TRUE(inner_clip->get_recursive_play());
}

TEST(Labels, LookupAndGoto) {
  Movie m;
  m.showFrame();
  // The label names the frame that the following showFrame closes, here frame 1.
  m.frameLabel("middle").showFrame();
  m.showFrame();
  Sprite inner;
  inner.showFrame().frameLabel("second").showFrame();
  m.defineSprite(1, inner);
  Place p = Place::add(1, 1);
  p.name = "inner";
  m.place(p).showFrame();
  stage s(m);
  sprite_instance* clip = s.movie();
  EXPECT_EQ(clip->getLabeledFrame("middle"), 1);
  EXPECT_EQ(clip->getLabeledFrame("nowhere"), -1);
  EXPECT_TRUE(clip->goto_labeled_frame("middle"));
  EXPECT_EQ(clip->get_current_frame(), 1);
  EXPECT_FALSE(clip->goto_labeled_frame("nowhere"));
  base_string label;
  EXPECT_FALSE(clip->getFrameLabel(1, &label));   // only sprite definitions answer
  // The inner clip is placed on frame 3, so the root has to stand there before s.clip can find it.
  clip->goto_frame(3);
  sprite_instance* inner_clip = s.clip("inner");
  ASSERT_NE(inner_clip, nullptr);
  EXPECT_TRUE(inner_clip->getFrameLabel(1, &label));
  EXPECT_STREQ(label.c_str(), "second");
  EXPECT_FALSE(inner_clip->getFrameLabel(0, &label));
}

TEST(CallFrame, RunsTheFramesActionsAtOnce) {
  Movie m;
  m.doAction(trace_code("first")).showFrame();
  m.frameLabel("two").doAction(trace_code("second")).showFrame();
  stage s(m);
  ran_actions().clear();
  // A label and a frame number both run that frame's blocks right away without moving the
  // playhead.
  s.movie()->call_frame_actions(as_value("two"));
  s.movie()->call_frame_actions(as_value(1));
  s.movie()->call_frame_actions(as_value(7));   // logged, nothing runs
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(s.movie()->get_current_frame(), 0);
}

TEST(Actions, QueuedBlocksRunAfterTheFrameInOrder) {
  Movie m;
  m.doAction(trace_code("a")).doAction(trace_code("b")).showFrame();
  stage s(m);
  s.the_root->advance(0);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"a", "b"}));
  // The count stays at 2 after replaying frame 0, so the blocks queued without a runner were
  // discarded.
  set_action_runner(nullptr);   // no interpreter: blocks are dropped
  s.movie()->goto_frame(0);
  s.the_root->advance(1);
  EXPECT_EQ(ran_actions().size(), 2u);
}

// Frame advance timing of the root: the remainder starts at a second, so the
// first advance always plays; later ones play once a frame time gathered.
TEST(RootAdvance, FramesPerAdvance) {
  struct timing_case {
    bool force_realtime;
    float delta;
    int frames;
  } cases[] = {
      {false, 0.1f, 1},
      {true, 0.1f, 3},
      {false, 0.01f, 0},
      {true, 0.01f, 0},
  };
  for (const timing_case& c : cases) {
    // At 30 fps a frame lasts about 0.0333 s, and the setup leaves about 0.0167 s over. Adding 0.1
    // gives 0.1167: three whole frames with forcing on, but only one with it off. Adding 0.01
    // gives 0.0267, short of a frame in both modes.
    stage s(frames(100));
    s.movie()->set_play_state(PLAY, false);
    s.the_player->set_force_realtime_framerate(c.force_realtime);
    s.the_root->advance(0);
    // Half a frame left over, away from the edges where float rounding
    // decides.
    s.the_player->set_force_realtime_framerate(false);
    s.the_root->advance(1.0f / 30 + 1.0f / 60);
    s.the_player->set_force_realtime_framerate(c.force_realtime);
    int before = s.movie()->get_current_frame();
    s.the_root->advance(c.delta);
    EXPECT_EQ(s.movie()->get_current_frame() - before, c.frames)
        << "force " << c.force_realtime << " delta " << c.delta;
  }
}

TEST(RootAdvance, FirstAdvanceSendsLoadAndAppliesFlashVars) {
  stage s(frames(2));
  // Comma-separated name=value pairs; each becomes a string member of the root clip on the first
  // advance.
  s.the_root->set_flash_vars("a=1,b=x");
  int loads = 0;
  static int* load_counter;
  load_counter = &loads;
  s.movie()->set_member("onLoad", as_value([](const fn_call&) { ++*load_counter; }));
  s.the_root->advance(0);
  EXPECT_EQ(loads, 1);
  as_value a, b;
  ASSERT_TRUE(s.movie()->get_member("a", &a));
  ASSERT_TRUE(s.movie()->get_member("b", &b));
  EXPECT_STREQ(a.to_string(), "1");
  EXPECT_TRUE(a.is_string());
  EXPECT_STREQ(b.to_string(), "x");
  // A second advance sends no further onLoad.
  s.the_root->advance(1);
  EXPECT_EQ(loads, 1);
}

TEST(RootAdvance, ViewportAndBackground) {
  Movie m;
  m.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(400), swfbuild::px(400))).showFrame();
  stage s(m);
  s.the_root->set_display_viewport(0, 0, 800, 600);
  // 800 px across a 400 px wide frame gives a scale of 2, and the root clip reports the same.
  EXPECT_FLOAT_EQ(s.the_root->get_pixel_scale(), 2.0f);
  EXPECT_FLOAT_EQ(s.movie()->get_pixel_scale(), 2.0f);
  // Alpha is clamped: 1.5 gives 255 and -1 gives 0.
  s.the_root->set_background_alpha(1.5f);
  EXPECT_EQ(s.the_root->get_background_color().a, 255);
  s.the_root->set_background_alpha(-1.0f);
  EXPECT_EQ(s.the_root->get_background_color().a, 0);
}

// Script objects hung on a clip survive the per-frame pass; loose ones go.
TEST(RootAdvance, ReachabilityKeepsWhatClipsReach) {
  stage s(frames(2));
  player* p = s.the_player.get();
  as_object* kept = new as_object(p);
  as_object* loose = new as_object(p);
  // loose points only to itself, so nothing reachable from the root leads to it, and the pass
  // frees it despite the cycle.
  loose->set_member("self", as_value(loose));
  s.movie()->set_member("data", as_value(kept));
  weak_ptr<as_object> loose_ref(loose);
  s.the_root->advance(0);
  EXPECT_TRUE(p->is_in_heap(kept));
  EXPECT_FALSE(loose_ref.get());
  EXPECT_TRUE(p->is_in_heap(s.movie()));
}

// Several movies share one player: each one's pass keeps the others' clips.
TEST(RootAdvance, MoviesOnOnePlayerKeepEachOthersObjects) {
  stage a(frames(2));
  swfbuild::Bytes other_bytes = frames(2).bytes();
  gc_ptr<movie_def_impl> other_def = load_movie(other_bytes);
  // The second root shares a's player but is never advanced, so a's passes alone must keep its
  // data alive.
  gc_ptr<root> other = new root(a.the_player.get(), other_def.get());
  as_object* data = new as_object(a.the_player.get());
  other->get_root_movie()->set_member("data", as_value(data));
  weak_ptr<as_object> data_ref(data);
  a.the_root->advance(0);
  a.the_root->advance(1);
  ASSERT_TRUE(data_ref.get());
  EXPECT_TRUE(a.the_player->is_in_heap(data));
  as_value v;
  ASSERT_TRUE(other->get_root_movie()->get_member("data", &v));
  EXPECT_EQ(v.to_object(), data);
}

}  // namespace
}  // namespace swf::test
