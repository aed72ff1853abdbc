/*
 * Builds small movies with the swfbuild helpers, loads each into a test stage, and checks
 * stage::layout, which lists each character as id@depth in depth order. The display-list tests
 * cover PlaceObject, PlaceObject2, move, replace and remove tags. The timeline tests drive
 * goto_frame and the root's advance. They check that going back undoes later frames in reverse,
 * that goto forward applies skipped frames without their actions, that looping to frame 0 prunes
 * depths it does not place, and that nested clips keep their own frame counters.
 */
#include <gtest/gtest.h>

#include "stage.h"

namespace swf::test {
namespace {

using swfbuild::Matrix;
using swfbuild::Movie;
using swfbuild::Place;
using swfbuild::Sprite;

// Two PlaceObject (tag 4) at one depth both stay; RemoveObject names the
// one to remove by id.
TEST(DisplayList, PlaceObjectKeepsBothAndRemoveObjectPicksById) {
  // Each case places characters 1 and 2 at depth 5 in frame 0 and removes one by id in frame 1.
  // left is the layout expected afterwards.
  struct remove_case {
    uint16_t removed_id;
    const char* left;
  } cases[] = {
      {1, "2@5"},
      {2, "1@5"},
  };
  for (const remove_case& c : cases) {
    Movie m;
    define_square(m, 1);
    define_square(m, 2);
    m.placeObject(1, 5, Matrix::identity()).placeObject(2, 5, Matrix::identity()).showFrame();
    m.removeObject(c.removed_id, 5).showFrame();
    stage s(m);
    EXPECT_EQ(s.layout(), "2@5 1@5");   // the later one goes in front of the same depth
    // advance(0) keeps frame 0. A 1/24 step then reaches frame 1, where the RemoveObject applies.
    s.movie()->set_play_state(PLAY, false);
    s.the_root->advance(0);
    EXPECT_EQ(s.movie()->get_current_frame(), 0);
    s.the_root->advance(1.0f / 24);
    EXPECT_EQ(s.movie()->get_current_frame(), 1);
    EXPECT_EQ(s.layout(), c.left) << "removing " << c.removed_id;
  }
}

TEST(DisplayList, PlaceObject2ReplacesTheDepth) {
  Movie m;
  define_square(m, 1);
  define_square(m, 2);
  // Placing character 2 at depth 3 replaces character 1 there. The layout is sorted by depth, not
  // by placement order.
  m.place(1, 3).place(2, 3).place(1, 1).showFrame();
  stage s(m);
  EXPECT_EQ(s.layout(), "1@1 2@3");
}

TEST(DisplayList, MoveAndReplaceKeepUnsuppliedTransforms) {
  Movie m;
  define_square(m, 1);
  define_square(m, 2);
  // Frame 0 places at (100,200), frame 1 moves to (300,400), and frame 2 replaces the character
  // with no matrix. m[0][2] and m[1][2] hold the x and y translation set by Matrix::translate.
  m.place(1, 2, Matrix::translate(100, 200)).showFrame();
  Place move = Place::moveAt(2);
  move.matrix = Matrix::translate(300, 400);
  m.place(move).showFrame();
  m.place(Place::replace(2, 2)).showFrame();   // no matrix: keeps the moved one
  stage s(m);
  sprite_instance* root_clip = s.movie();
  root_clip->goto_frame(1);
  EXPECT_EQ(root_clip->get_display_list().get(0)->get_matrix().m[0][2], 300.0f);
  root_clip->goto_frame(2);
  // The replacement is the only entry, at index 0. It has character id 2 but keeps y = 400 from
  // the move.
  character* replaced = root_clip->get_display_list().get(0);
  EXPECT_EQ(replaced->get_id(), 2);
  EXPECT_EQ(replaced->get_matrix().m[1][2], 400.0f);
}

// An undefined character id, a move on an empty depth and a removal at empty depth 7 all leave the
// list empty.
TEST(DisplayList, UnknownCharacterAndEmptyMovesAreIgnored) {
  Movie m;
  m.place(9, 1);                              // no character 9
  m.place(Place::moveAt(4)).showFrame();      // nothing to move
  stage s(m);
  EXPECT_EQ(s.layout(), "");
  s.movie()->remove_display_object(7, -1);    // nothing at that depth
  EXPECT_EQ(s.layout(), "");
}

// Collects the names of the children that receive unload, in order.
std::vector<std::string> g_unloaded;
// this_ptr is the character receiving onUnload. Its instance name is recorded so a test can check
// which children unloaded and in what order.
void note_unload(const fn_call& fn) {
  auto* ch = static_cast<character*>(fn.this_ptr);
  g_unloaded.push_back(ch->get_name().c_str());
}

// Builds an add placement carrying an instance name, so onUnload logging and stage::clip can
// identify the instance.
Place named(uint16_t id, uint16_t depth, const char* name) {
  Place p = Place::add(id, depth);
  p.name = name;
  return p;
}

// Frames 0 to 4 each add one named instance at a new depth. Jumping from frame 4 to frame 1
// removes depths 5, 4 and 3 in that order and leaves the clip stopped on frame 1.
TEST(Timeline, GoingBackUndoesLaterFramesLastFirst) {
  Movie m;
  define_square(m, 1);
  m.place(named(1, 1, "c1")).showFrame();
  m.place(named(1, 2, "c2")).showFrame();
  m.place(named(1, 3, "c3")).showFrame();
  m.place(named(1, 4, "c4")).showFrame();
  m.place(named(1, 5, "c5")).showFrame();
  stage s(m);
  sprite_instance* clip = s.movie();
  clip->goto_frame(4);
  EXPECT_EQ(s.layout(), "1@1 1@2 1@3 1@4 1@5");
  // onUnload is set only after reaching frame 4, so only unloads caused by the jump back are
  // logged.
  for (int i = 0; i < clip->get_display_list().size(); ++i) {
    clip->get_display_list().get(i)->set_member("onUnload", as_value(note_unload));
  }
  g_unloaded.clear();
  clip->goto_frame(1);
  EXPECT_EQ(g_unloaded, (std::vector<std::string>{"c5", "c4", "c3"}));
  EXPECT_EQ(s.layout(), "1@1 1@2");
  EXPECT_EQ(clip->get_current_frame(), 1);
  EXPECT_EQ(clip->get_play_state(), STOP);
}

TEST(Timeline, GoingBackRestoresWhatALaterFrameRemoved) {
  Movie m;
  define_square(m, 1);
  define_square(m, 2);
  m.place(1, 1).showFrame();
  m.remove(1).place(2, 1).showFrame();   // RemoveObject2, then a new character at the depth
  stage s(m);
  // Going back to frame 0 must rebuild character 1 at depth 1, even though frame 1 removed it and
  // put character 2 there.
  s.movie()->goto_frame(1);
  EXPECT_EQ(s.layout(), "2@1");
  s.movie()->goto_frame(0);
  EXPECT_EQ(s.layout(), "1@1");
}

TEST(Timeline, GoingBackUndoesAReplacement) {
  Movie m;
  define_square(m, 1);
  define_square(m, 2);
  m.place(1, 1).showFrame();
  m.place(Place::replace(2, 1)).showFrame();
  stage s(m);
  s.movie()->goto_frame(1);
  EXPECT_EQ(s.layout(), "2@1");
  s.movie()->goto_frame(0);
  EXPECT_EQ(s.layout(), "1@1");
}

// The alpha set on the root, 0.5, reads back as 128 of 255. The tag's own alpha of 255 does not
// override it when frame 0 replays.
TEST(Timeline, BackgroundColourTagKeepsTheRootsAlpha) {
  Movie m;
  m.backgroundColor({10, 20, 30, 255}).showFrame();
  m.showFrame();
  stage s(m);
  s.the_root->set_background_alpha(0.5f);
  s.movie()->goto_frame(1);
  s.movie()->goto_frame(0);   // frame 0 runs again and sets the colour
  const rgba& c = s.the_root->get_background_color();
  EXPECT_EQ(c.r, 10);
  EXPECT_EQ(c.g, 20);
  EXPECT_EQ(c.b, 30);
  EXPECT_EQ(c.a, 128);
}

// goto_frame(2) applies the removal from frame 1 and the placement from frame 2 without running
// their DoAction tags. Only a2 runs, on the next advance.
TEST(Timeline, GotoForwardPassesFramesAsState) {
  Movie m;
  define_square(m, 1);
  m.doAction(trace_code("a0")).place(1, 1).showFrame();
  m.doAction(trace_code("a1")).remove(1).showFrame();
  m.doAction(trace_code("a2")).place(1, 2).showFrame();
  stage s(m);
  ran_actions().clear();
  s.movie()->goto_frame(2);
  EXPECT_EQ(s.layout(), "1@2");
  EXPECT_TRUE(ran_actions().empty());   // the target's actions wait for the next advance
  s.the_root->advance(1);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"a2"}));   // a1 was passed as state
}

// With one frame, going to the current frame makes the next advance run f0 again. With two frames,
// that advance moves to frame 1, which has no action, so nothing runs.
TEST(Timeline, GotoTheCurrentFrameOfAOneFrameClipReplaysIt) {
  struct replay_case {
    int frames;
    bool replays;
  } cases[] = {{1, true}, {2, false}};
  for (const replay_case& c : cases) {
    Movie m;
    m.doAction(trace_code("f0")).showFrame();
    if (c.frames == 2) m.showFrame();
    stage s(m);
    s.the_root->advance(0);     // first frame: runs f0 once
    ran_actions().clear();
    s.movie()->goto_frame(0);
    s.the_root->advance(1);
    EXPECT_EQ(ran_actions().size(), c.replays ? 1u : 0u) << c.frames << " frames";
  }
}

// The third advance wraps to frame 0. Depth 2, placed only by frame 1, is removed, while depth 1
// from frame 0 stays.
TEST(Timeline, LoopingToFrameZeroPrunesDepthsFrameZeroDoesNotPlace) {
  Movie m;
  define_square(m, 1);
  define_square(m, 2);
  m.place(1, 1).showFrame();
  m.place(2, 2).showFrame();
  stage s(m);
  s.the_root->advance(0);   // frame 0
  s.the_root->advance(1);   // frame 1
  EXPECT_EQ(s.layout(), "1@1 2@2");
  s.the_root->advance(1);   // back to frame 0
  EXPECT_EQ(s.movie()->get_current_frame(), 0);
  EXPECT_EQ(s.layout(), "1@1");
}

// Frame 0 places nothing, so wrapping back to it removes the depth-4 instance added by frame 1.
TEST(Timeline, FrameZeroWithoutPlacementsClearsEverything) {
  Movie m;
  define_square(m, 1);
  m.showFrame();
  m.place(1, 4).showFrame();
  stage s(m);
  s.the_root->advance(0);
  s.the_root->advance(1);
  EXPECT_EQ(s.layout(), "1@4");
  s.the_root->advance(1);
  EXPECT_EQ(s.layout(), "");
}

// The inner sprite has three frames inside a one-frame main timeline, yet it advances on each root
// advance. Two steps reach its frame 2, and a third wraps it to 0.
TEST(Timeline, NestedClipsPlayTheirOwnFrames) {
  Movie m;
  define_square(m, 1);
  Sprite inner;
  inner.place(1, 1).showFrame().showFrame().showFrame();
  m.defineSprite(2, inner);
  m.place(named(2, 1, "inner")).showFrame();
  stage s(m);
  sprite_instance* clip = s.clip("inner");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->get_frame_count(), 3);
  s.the_root->advance(0);
  EXPECT_EQ(clip->get_current_frame(), 0);
  s.the_root->advance(1);
  s.the_root->advance(1);
  EXPECT_EQ(clip->get_current_frame(), 2);
  s.the_root->advance(1);
  EXPECT_EQ(clip->get_current_frame(), 0);
}

}  // namespace
}  // namespace swf::test
