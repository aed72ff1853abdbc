/*
 * Tests that build small movies with the swfbuild helpers, load them into a stage and inspect the
 * instances the display code creates. They cover an edit-text field's members, hit testing and
 * draw callback, clip actions turned into script members, init actions that run only once, and the
 * kind of instance each definition kind yields. Any global callback a test installs is cleared
 * again before that test ends.
 */
#include <gtest/gtest.h>

#include "stage.h"
#include "swf/display/edit_text_character.h"

namespace swf::test {
namespace {

using swfbuild::Matrix;
using swfbuild::Movie;
using swfbuild::Place;
using swfbuild::px;
using swfbuild::Sprite;

// Filled by note_text during a display pass; the test clears it just before drawing, so only that
// pass's text is compared.
std::vector<std::string> g_drawn_text;
void note_text(edit_text_character* text) { g_drawn_text.push_back(text->get_text().c_str()); }

TEST(EditText, TextMembersAndDrawCallback) {
  Movie m;
  swfbuild::EditText t;
  t.bounds = swfbuild::Rect::fromXYWH(0, 0, px(100), px(20));
  t.text = "hello";
  t.border = true;
  m.defineEditText(1, t);
  Place p = Place::add(1, 1);
  p.name = "field";
  p.matrix = Matrix::translate(px(10), px(10));
  m.place(p).showFrame();
  stage s(m);
  auto* field = dynamic_cast<edit_text_character*>(s.child("field"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->is(AS_EDIT_TEXT));
  as_value v;
  ASSERT_TRUE(field->get_member("text", &v));
  EXPECT_STREQ(v.to_string(), "hello");
  // The member name matches regardless of case, so "TEXT" changes the same text that get_text
  // returns.
  field->set_member("TEXT", as_value("bye"));
  EXPECT_STREQ(field->get_text().c_str(), "bye");
  field->get_member("border", &v);
  EXPECT_TRUE(v.to_bool());
  // After the 10 px translation the field covers 10..110 px across and 10..30 px down, so (50, 15)
  // hits it and (5, 5) misses.
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(50), px(15)), field);
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(5), px(5)), nullptr);
  register_drawtext_callback(note_text);
  g_drawn_text.clear();
  s.the_root->display();
  register_drawtext_callback(nullptr);
  EXPECT_EQ(g_drawn_text, std::vector<std::string>{"bye"});
}

TEST(ClipEvents, HandlersBecomeMembersAndConstructFollowsTheAdd) {
  Movie m;
  define_square(m, 1);
  Sprite inner;
  inner.place(1, 1).showFrame();
  m.defineSprite(2, inner);
  Place p = Place::add(2, 1);
  p.name = "clip";
  swfbuild::ClipAction press;
  // One clip action with two event flags yields two members, onPress and onRelease.
  press.events = swfbuild::EventPress | swfbuild::EventRelease;
  press.actions = trace_code("pressed");
  swfbuild::ClipAction load;
  load.events = swfbuild::EventLoad;
  load.actions = trace_code("loaded");
  p.clipActions = {press, load};
  m.place(p).showFrame();
  stage s(m);
  character* clip = s.child("clip");
  ASSERT_NE(clip, nullptr);
  for (const char* name : {"onPress", "onRelease", "onLoad"}) {
    as_value v;
    ASSERT_TRUE(clip->get_member(name, &v)) << name;
    EXPECT_TRUE(v.is_function()) << name;
    EXPECT_TRUE(v.to_object()->is(AS_S_FUNCTION)) << name;
  }
  // No action names roll-over, so the member is absent; nullptr is accepted as the result pointer
  // for a plain presence check.
  EXPECT_FALSE(clip->get_member("onRollOver", nullptr));
  EXPECT_TRUE(clip->can_handle_mouse_event());
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(5), px(5)), clip);
}

TEST(InitActions, RunOncePerFrameAndInstance) {
  Movie m;
  Sprite inner;
  inner.showFrame();
  m.defineSprite(5, inner);
  // Sprite 5 is never placed, yet its init block runs once while the stage is built, before any
  // frame advance.
  m.doInitAction(5, swfbuild::Actions().trace("init"));
  m.doAction(trace_code("frame0")).showFrame();
  m.showFrame();
  stage s(m);
  EXPECT_EQ(ran_actions(), std::vector<std::string>{"init"});
  s.the_root->advance(0);
  s.movie()->goto_frame(1);
  s.movie()->goto_frame(0);
  // Coming back to frame 0 runs its action again, but the init block does not repeat.
  s.the_root->advance(1);
  EXPECT_EQ(ran_actions(), (std::vector<std::string>{"init", "frame0", "frame0"}));
}

TEST(Factory, InstancesByDefinitionKind) {
  Movie m;
  define_square(m, 1);
  Sprite inner;
  inner.showFrame();
  m.defineSprite(2, inner);
  m.place(1, 1).place(2, 2).showFrame();
  stage s(m);
  const display_list& dl = s.movie()->get_display_list();
  ASSERT_EQ(dl.size(), 2);
  // Index 0 is the square at depth 1, a plain character; index 1 is the sprite.
  EXPECT_FALSE(dl.get(0)->is(AS_SPRITE));
  EXPECT_TRUE(dl.get(0)->is(AS_CHARACTER));
  EXPECT_TRUE(dl.get(1)->is(AS_SPRITE));
  as_value v(dl.get(1));
  EXPECT_STREQ(v.type_of(), "movieclip");
  EXPECT_EQ(dl.get(1)->get_parent(), s.movie());
  EXPECT_EQ(dl.get(1)->get_root_movie(), s.movie());
  EXPECT_EQ(dl.get(1)->get_character_def(), s.def->get_character_def(2));
}

}  // namespace
}  // namespace swf::test
