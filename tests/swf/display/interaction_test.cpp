/*
 * Tests how instances respond to input and how they draw. They cover mouse state turned into clip
 * and button events, hit testing, dragging, lookups by name, property reads and writes, cloning
 * and replacing clips, nested masks during display, morph mesh caching, button condition blocks
 * and key codes, removal events and triangles in pixels. Most tests share the movie builders
 * clip_movie and named_tree. Results are observed through global recorders such as g_hook_events,
 * g_draw_log and g_press_calls, which each test clears before the step it checks. Render and mask
 * handlers are installed only around the call under test and reset to nullptr afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stage.h"
#include "swf/display/button_character_instance.h"
#include "swf/display/render_calls.h"
#include "swf/define/mesh_set.h"
#include "swf/define/morph.h"
#include "swf/render/null_handler.h"

namespace swf::test {
namespace {

using swfbuild::Matrix;
using swfbuild::Movie;
using swfbuild::Place;
using swfbuild::px;
using swfbuild::Sprite;

// Builds an add placement carrying a name and matrix, so tests can find the instance through
// s.child.
Place named(uint16_t id, uint16_t depth, const char* name, Matrix m = Matrix::identity()) {
  Place p = Place::add(id, depth);
  p.name = name;
  p.matrix = m;
  return p;
}

std::vector<int> g_hook_events;
// Event hook that records each event's id number and returns 0 for every event.
int record_hook(character*, const event_id& id) {
  g_hook_events.push_back(id.id);
  return 0;
}

int g_press_calls = 0;
void on_press(const fn_call&) { ++g_press_calls; }

// A clip "target" holding a 10 x 10 px square at (100, 100) px.
Movie clip_movie() {
  Movie m;
  define_square(m, 1);
  Sprite inner;
  inner.place(1, 1).showFrame();
  m.defineSprite(2, inner);
  m.place(named(2, 1, "target", Matrix::translate(px(100), px(100)))).showFrame();
  return m;
}

TEST(MouseState, EventsFromPointerAndButton) {
  stage s(clip_movie());
  character* target = s.child("target");
  ASSERT_NE(target, nullptr);
  target->set_member("onPress", as_value(on_press));
  target->set_event_hook(record_hook);
  g_press_calls = 0;

  // x and y are pointer pixels, buttons is the current button state and last the previous one, and
  // events lists the hook ids expected after that step.
  struct step {
    int x, y, buttons, last;
    std::vector<int> events;
  } steps[] = {
      {105, 105, 0, 0, {event_id::ROLL_OVER}},
      {105, 105, 1, 0, {event_id::PRESS}},
      {105, 105, 1, 1, {event_id::PRESS_DRAG}},
      {105, 105, 1, 1, {event_id::PRESS_DRAG}},
      {50, 50, 1, 1, {event_id::DRAG_OUT}},
      {50, 50, 1, 1, {}},
      {105, 105, 1, 1, {event_id::DRAG_OVER}},
      {105, 105, 0, 1, {event_id::PRESS_DRAG, event_id::RELEASE}},
      {50, 50, 0, 0, {event_id::ROLL_OUT}},
      {105, 105, 0, 0, {event_id::ROLL_OVER}},
      {105, 105, 1, 0, {event_id::PRESS}},
      {50, 50, 0, 1, {event_id::DRAG_OUT, event_id::RELEASE_OUTSIDE, event_id::ROLL_OUT}},
  };
  int n = 0;
  for (const step& st : steps) {
    g_hook_events.clear();
    // The square covers 100..110 px on both axes, so (105, 105) is over the clip and (50, 50) is
    // outside it; the table moves between these two points to produce over, out, drag-over and
    // drag-out.
    s.the_root->notify_mouse_state(st.x, st.y, st.buttons, st.last);
    s.the_root->advance(0);
    EXPECT_EQ(g_hook_events, st.events) << "step " << n;
    ++n;
  }
  EXPECT_EQ(g_press_calls, 2);   // press-and-drag calls no script method
}

TEST(MouseState, TopmostSkipsInvisibleAndNeedsAHandler) {
  stage s(clip_movie());
  character* target = s.child("target");
  // Without a handler the hit shape is reported, not the clip.
  character* hit = s.movie()->get_topmost_mouse_entity(px(105), px(105));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->get_parent(), target);
  // Any mouse handler, here onRelease, makes the clip itself the topmost entity at the same point
  // instead of its square.
  target->set_member("onRelease", as_value(on_press));
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(105), px(105)), target);
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(50), px(50)), nullptr);
  // An invisible clip is skipped by hit testing.
  target->set_visible(false);
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(105), px(105)), nullptr);
  target->set_visible(true);
  // A disabled clip reports that it cannot take mouse events, even though it still has a handler.
  static_cast<sprite_instance*>(target)->set_enabled(false);
  EXPECT_FALSE(target->can_handle_mouse_event());
}

TEST(Dragging, LockCentreFollowsThePointerWithinBounds) {
  // Each case gives the lock and bound flags and the _x, _y the clip should hold after one pointer
  // move to (50, 60) px.
  struct drag_case {
    bool lock, bound;
    float x, y;   // expected _x, _y
  } cases[] = {
      {true, false, 50, 60},
      {true, true, 30, 60},
      {false, false, 100, 100},
  };
  // With lock the clip's origin jumps to the pointer, (50, 60). With the bound on as well, x is
  // clamped into 0..30 px, giving 30, while y = 60 already lies inside 0..300. Without lock the
  // clip stays at (100, 100).
  for (const drag_case& c : cases) {
    // A fresh stage per case, so each drag starts from the placement at (100, 100) px.
    stage s(clip_movie());
    character* target = s.child("target");
    drag_state ds;
    ds.m_character = target;
    ds.m_lock_center = c.lock;
    ds.m_bound = c.bound;
    ds.m_bound_x0 = 0;
    ds.m_bound_x1 = px(30);
    ds.m_bound_y0 = 0;
    ds.m_bound_y1 = px(300);
    s.the_root->set_drag_state(ds);
    s.the_root->notify_mouse_state(50, 60, 0, 0);
    s.the_root->advance(0);
    as_value x, y;
    target->get_member("_x", &x);
    target->get_member("_y", &y);
    EXPECT_FLOAT_EQ(float(x.to_number()), c.x);
    EXPECT_FLOAT_EQ(float(y.to_number()), c.y);
    // stop_drag empties the drag state held by the root.
    target->stop_drag();
    EXPECT_EQ(s.the_root->get_drag_state().m_character.get(), nullptr);
  }
}

// root: a (clip with x and y), b (shape)
Movie named_tree() {
  Movie m;
  define_square(m, 1);
  Sprite inner;
  inner.place(named(1, 1, "x")).place(named(1, 2, "y")).showFrame();
  m.defineSprite(2, inner);
  m.place(named(2, 1, "a")).place(named(1, 2, "b")).showFrame();
  return m;
}

// Joins the names in list order, so "abxy" means a, b, x, y in that order.
std::string names(const array<gc_ptr<character>>& list) {
  std::string out;
  for (const auto& ch : list) out += ch->get_name().c_str();
  return out;
}

TEST(CharacterByName, EmptyNameWithAListCollectsChildren) {
  stage s(named_tree());
  struct list_case {
    bool recursive;
    const char* expected;
  } cases[] = {{false, "ab"}, {true, "abxy"}};
  for (const list_case& c : cases) {
    array<gc_ptr<character>> list;
    // An empty name collects instances into the list instead of matching a name. The recursive
    // search adds clip a's children x and y after the top-level a and b. The return value is the
    // first instance collected.
    character* first = s.movie()->get_character_by_name("", c.recursive, &list);
    EXPECT_EQ(names(list), c.expected);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->get_name().c_str(), "a");
  }
}

TEST(CharacterByName, NamedLookups) {
  stage s(named_tree());
  // y lives inside clip a, so a non-recursive search from the root misses it.
  EXPECT_EQ(s.movie()->get_character_by_name("y", false, nullptr), nullptr);
  character* y = s.movie()->get_character_by_name("y", true, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_STREQ(y->get_name().c_str(), "y");
  EXPECT_EQ(s.movie()->get_character_by_name("Y", true, nullptr), nullptr);   // exact case
  array<gc_ptr<character>> list;
  // A failed search leaves the list empty.
  EXPECT_EQ(s.movie()->get_character_by_name("none", true, &list), nullptr);
  EXPECT_TRUE(list.empty());
}

TEST(Properties, TargetPaths) {
  Movie m;
  Sprite inner;
  inner.showFrame();
  m.defineSprite(1, inner);
  Sprite outer;
  // The second placement has no name, so its path segment becomes "noname".
  outer.place(named(1, 1, "a")).place(Place::add(1, 2)).showFrame();
  m.defineSprite(2, outer);
  m.place(named(2, 1, "b")).showFrame();
  stage s(m);
  auto target_of = [](character* ch) {
    as_value v;
    ch->get_member("_target", &v);
    return std::string(v.to_string());
  };
  EXPECT_EQ(target_of(s.movie()), "/");
  EXPECT_EQ(target_of(s.child("b")), "/b");
  EXPECT_EQ(target_of(s.child("a")), "/b/a");
  character* unnamed = s.clip("b")->get_display_list().get(1);
  EXPECT_EQ(target_of(unnamed), "/b/noname");
}

TEST(Properties, GetAndSet) {
  stage s(named_tree());
  character* b = s.child("b");   // a 10 px square at the origin
  struct prop_case {
    const char* name;
    double set;      // NaN: read only
    double expected;
  } cases[] = {
      {"_width", NAN, 10},  {"_x", 5, 5},           {"_Y", 7.5, 7.5},
      {"_xscale", 200, 200}, {"_yscale", 50, 50},   {"_alpha", 40, 40},
      {"_rotation", 90, 90}, {"_width", NAN, 5},    {"_highquality", 0, 1},
      {"_soundbuftime", 9, 0},
      {"_focusrect", 1, 0},
  };
  // Cases run in order on the same square, so each one sees the earlier writes. After _xscale 200,
  // _yscale 50 and _rotation 90, _width reads 5, because the turned square is as wide as its 10 px
  // height at half scale. The writes to _highquality, _soundbuftime and _focusrect are not read
  // back: 0 reads 1, 9 reads 0 and 1 reads 0.
  for (const prop_case& c : cases) {
    if (!std::isnan(c.set)) b->set_member(c.name, as_value(c.set));
    as_value v;
    ASSERT_TRUE(b->get_member(c.name, &v)) << c.name;
    EXPECT_NEAR(v.to_number(), c.expected, 1e-3) << c.name;
  }
  EXPECT_FLOAT_EQ(b->get_matrix().m[0][2], 100.0f);   // _x in twips
  as_value v;
  // For this top-level shape, _parent and _root both lead to the root clip, and _droptarget reads
  // "/_root".
  b->get_member("_droptarget", &v);
  EXPECT_STREQ(v.to_string(), "/_root");
  b->get_member("_url", &v);
  EXPECT_STREQ(v.to_string(), "swf");
  b->get_member("_parent", &v);
  EXPECT_EQ(v.to_object(), s.movie());
  b->get_member("_root", &v);
  EXPECT_EQ(v.to_object(), s.movie());
  b->get_member("_global", &v);
  EXPECT_EQ(v.to_object(), s.the_player->get_global());
  // A NaN _x is stored as 0 in the matrix.
  b->set_member("_x", as_value(NAN));
  EXPECT_EQ(b->get_matrix().m[0][2], 0.0f);
  b->set_member("_visible", as_value(false));
  EXPECT_FALSE(b->get_visible());
}

TEST(Properties, ClipFramePropertiesAndChildren) {
  stage s(named_tree());
  as_value v;
  ASSERT_TRUE(s.movie()->get_member("_currentframe", &v));
  EXPECT_EQ(v.to_number(), 1.0);
  ASSERT_TRUE(s.movie()->get_member("_totalframes", &v));
  EXPECT_EQ(v.to_number(), 1.0);
  ASSERT_TRUE(s.movie()->get_member("A", &v));   // children by name, any case
  EXPECT_EQ(v.to_object(), s.child("a"));
  // Disabling the root clip also disables its child a.
  s.movie()->set_member("enabled", as_value(false));
  EXPECT_FALSE(s.child("a")->get_enabled());
  // Writing _width rescales the shape: 20 px on the 10 px square is an _xscale of 200.
  s.child("b")->set_member("_width", as_value(20));
  s.child("b")->get_member("_xscale", &v);
  EXPECT_NEAR(v.to_number(), 200, 1e-3);
}

TEST(Clone, DuplicateCopiesMembersAndPlacement) {
  stage s(named_tree());
  sprite_instance* a = s.clip("a");
  // foo is a script member and _x a placement property; the clone has to carry both.
  a->set_member("foo", as_value(7));
  a->set_member("_x", as_value(12));
  // The clone joins a's parent at depth 10 under the new name and shares a's definition id.
  sprite_instance* copy = a->clone_display_object("copy", 10);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(s.child("copy"), copy);
  EXPECT_EQ(copy->get_depth(), 10);
  EXPECT_EQ(copy->get_id(), a->get_id());
  EXPECT_EQ(s.layout(copy), "1@1 1@2");   // ran its frame 0
  as_value v;
  copy->get_member("foo", &v);
  EXPECT_EQ(v.to_number(), 7.0);
  copy->get_member("_x", &v);
  EXPECT_EQ(v.to_number(), 12.0);
  EXPECT_EQ(s.movie()->clone_display_object("again", 3), nullptr);   // the root can't
}

TEST(Clone, ReplaceTakesOverNameDepthAndTransform) {
  stage s(named_tree());
  sprite_instance* a = s.clip("a");
  // 4 px of _y is 80 twips, which the replacement's matrix keeps.
  a->set_member("_y", as_value(4));
  character_def* square = s.def->get_character_def(1);
  // The square definition takes over a's depth, name and transform in the root's display list.
  gc_ptr<character> replacement = a->replace_me(square);
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(s.child("a"), replacement.get());
  EXPECT_EQ(replacement->get_depth(), 1);
  EXPECT_FLOAT_EQ(replacement->get_matrix().m[1][2], 80.0f);
  EXPECT_EQ(s.layout(), "-1@1 1@2");
}

// Records the drawing order: mask calls and display hooks.
std::vector<std::string> g_draw_log;
// Mask renderer that logs each mask call into g_draw_log, interleaved in order with the display
// hooks.
struct recording_masks : mask_renderer {
  void begin_submit_mask() override { g_draw_log.push_back("begin"); }
  void end_submit_mask() override { g_draw_log.push_back("end"); }
  void disable_mask() override { g_draw_log.push_back("disable"); }
};
// Display hook that logs the name passed as user data and returns 0.
int note_display(void* user) {
  g_draw_log.push_back(static_cast<const char*>(user));
  return 0;
}

TEST(Display, ClipDepthMasksTheDepthsItCovers) {
  Movie m;
  define_square(m, 1);
  Place mask = named(1, 1, "m");
  // clipDepth 3 turns the shape at depth 1 into a mask for depths 2 and 3. It is drawn between
  // begin and end, c2 and c3 draw under it, and the mask is disabled before c4 at depth 4.
  mask.clipDepth = 3;
  m.place(mask).place(named(1, 2, "c2")).place(named(1, 3, "c3")).place(named(1, 4, "c4"));
  m.place(named(1, 5, "hidden")).showFrame();
  stage s(m);
  for (const char* name : {"m", "c2", "c3", "c4", "hidden"}) {
    s.child(name)->set_display_hook(note_display, const_cast<char*>(name));
  }
  // Hidden instances are not drawn, so "hidden" never reaches the log.
  s.child("hidden")->set_visible(false);
  recording_masks masks;
  set_mask_renderer(&masks);
  g_draw_log.clear();
  s.the_root->display();
  set_mask_renderer(nullptr);
  EXPECT_EQ(g_draw_log, (std::vector<std::string>{"begin", "m", "end", "c2", "c3", "disable", "c4"}));
}

// A mask starting inside another mask's range nests inside it; each level
// is closed once, and a character above both ranges draws unmasked.
TEST(Display, OverlappingMasksCloseEveryLevelTheyOpen) {
  Movie m;
  define_square(m, 1);
  Place a = named(1, 1, "a");
  // a masks depths up to 10, and b at depth 5 masks up to 8. So "in" at 6 sits under both, a_only
  // at 9 under a alone, and top at 20 under neither; one disable closes each level as its range
  // ends.
  a.clipDepth = 10;
  Place b = named(1, 5, "b");
  b.clipDepth = 8;
  m.place(a).place(b).place(named(1, 6, "in")).place(named(1, 9, "a_only")).place(named(1, 20, "top"));
  m.showFrame();
  stage s(m);
  for (const char* name : {"a", "b", "in", "a_only", "top"}) {
    s.child(name)->set_display_hook(note_display, const_cast<char*>(name));
  }
  recording_masks masks;
  set_mask_renderer(&masks);
  g_draw_log.clear();
  s.the_root->display();
  set_mask_renderer(nullptr);
  EXPECT_EQ(g_draw_log, (std::vector<std::string>{"begin", "a", "end", "begin", "b", "end", "in", "disable",
                                                  "a_only", "disable", "top"}));
}

// A morph instance tessellates for its own pixel scale (1), not for the
// scale of the clip it sits in, and asking it for its triangles in pixels
// leaves the one mesh set it draws with alone.
TEST(Display, MorphKeepsItsOwnToleranceAndItsMeshSet) {
  swfbuild::MorphShape ms;
  int f = ms.addFill({swfbuild::FillStyle::solid({255, 0, 0}), swfbuild::FillStyle::solid({0, 0, 255})});
  ms.start().fill0(f).rectangle(0, 0, px(100), px(100));
  ms.end().rectangle(px(50), 0, px(100), px(100));
  Movie m;
  m.defineMorphShape(1, ms);
  Place p = named(1, 1, "morph");
  p.ratio = 0;
  m.place(p).showFrame();
  stage s(m);
  // 1100 x 800 px gives the root a pixel scale of 2, but the morph's mesh keeps the tolerance it
  // has at its own scale.
  s.the_root->set_display_viewport(0, 0, 1100, 800);   // twice the 550 x 400 stage
  auto* def = dynamic_cast<morph2_character_def*>(s.def->get_character_def(1));
  ASSERT_NE(def, nullptr);
  null_handler handler;
  set_render_handler(&handler);
  s.the_root->display();
  ASSERT_EQ(def->get_cached_meshes().size(), 1);
  EXPECT_FLOAT_EQ(def->get_cached_meshes()[0]->get_tolerance(), 15);
  // Scaling the morph by 10 leaves its cached mesh in place while the ratio stays the same.
  s.child("morph")->set_matrix([] {
    matrix big;
    big.m[0][0] = big.m[1][1] = 10;
    return big;
  }());
  s.the_root->display();
  const mesh_set* fine = def->get_cached_meshes()[0];
  EXPECT_FLOAT_EQ(fine->get_tolerance(), 15);   // same ratio: the kept set stays
  array<point> points;
  // Asking for pixel triangles must neither add nor swap a cached mesh set, as the next two checks
  // confirm.
  EXPECT_TRUE(s.child("morph")->get_triangles_in_pixels(&points));
  EXPECT_GT(points.size(), 0);
  ASSERT_EQ(def->get_cached_meshes().size(), 1);
  EXPECT_EQ(def->get_cached_meshes()[0], fine);
  set_render_handler(nullptr);
}

TEST(Display, MaskSetOnAClipWrapsItsChildren) {
  stage s(named_tree());
  sprite_instance* a = s.clip("a");
  character* b = s.child("b");
  // With b as a's mask, a's display draws b between begin and end, then its children x and y, then
  // disables the mask. b is drawn here even though it is hidden, and it stays hidden afterwards.
  a->set_mask(b);
  b->set_visible(false);
  for (const char* name : {"x", "y", "b"}) {
    s.child(name)->set_display_hook(note_display, const_cast<char*>(name));
  }
  recording_masks masks;
  set_mask_renderer(&masks);
  g_draw_log.clear();
  a->display();
  set_mask_renderer(nullptr);
  EXPECT_EQ(g_draw_log, (std::vector<std::string>{"begin", "b", "end", "x", "y", "disable"}));
  EXPECT_FALSE(b->get_visible());
}

// A button with an up square and every condition block.
Movie button_movie() {
  Movie m;
  define_square(m, 1);
  swfbuild::Button b;
  swfbuild::ButtonRecord rec;
  // The one record shows the square in the up state and uses it for hit testing, so the button
  // both draws and can be hit.
  rec.states = swfbuild::StateUp | swfbuild::StateOver | swfbuild::StateDown | swfbuild::StateHitTest;
  rec.character = 1;
  b.records.push_back(rec);
  // Each pair is a condition value and the label its block traces. Key conditions are the key code
  // shifted left by 9, so key 13 becomes 6656.
  const std::pair<uint16_t, const char*> conds[] = {
      {4, "press"},     {8, "release"},  {64, "releaseOutside"}, {1, "rollOver"},
      {2, "rollOut"},   {32, "dragOver"}, {16, "dragOut"},
      {uint16_t(13 << 9), "enter"}, {uint16_t('a' << 9), "key_a"},
  };
  for (const auto& c : conds) b.actions.push_back({c.first, trace_code(c.second)});
  m.defineButton2(2, b);
  m.place(named(2, 1, "button")).showFrame();
  return m;
}

TEST(Button, StatesHookAndConditionBlocks) {
  stage s(button_movie());
  character* ch = s.child("button");
  ASSERT_NE(ch, nullptr);
  auto* button = dynamic_cast<button_character_instance*>(ch);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->can_handle_mouse_event());
  button->set_event_hook(record_hook);
  // Cases run in order on one button, so each starts from the state the previous one left. Each
  // expects the new state, the single number the hook receives and the one block that ran.
  struct button_case {
    event_id::id_code event;
    int state;
    int hook;
    const char* block;
  } cases[] = {
      {event_id::ROLL_OVER, button_character_instance::OVER, 4, "rollOver"},
      {event_id::PRESS, button_character_instance::DOWN, 1, "press"},
      {event_id::DRAG_OUT, button_character_instance::OVER, 7, "dragOut"},
      {event_id::DRAG_OVER, button_character_instance::DOWN, 1, "dragOver"},
      {event_id::RELEASE, button_character_instance::OVER, 2, "release"},
      {event_id::ROLL_OUT, button_character_instance::UP, 5, "rollOut"},
      {event_id::RELEASE_OUTSIDE, button_character_instance::UP, 3, "releaseOutside"},
  };
  for (const button_case& c : cases) {
    g_hook_events.clear();
    ran_actions().clear();
    button->on_event(event_id(c.event));
    EXPECT_EQ(button->get_mouse_state(), c.state) << int(c.event);
    EXPECT_EQ(g_hook_events, std::vector<int>{c.hook}) << int(c.event);
    EXPECT_EQ(ran_actions(), std::vector<std::string>{c.block}) << int(c.event);
  }
}

TEST(Button, KeyCodesPickTheirBlocks) {
  stage s(button_movie());
  auto* button = dynamic_cast<button_character_instance*>(s.child("button"));
  ASSERT_NE(button, nullptr);
  // A key condition block makes the button a key-press listener on its root.
  EXPECT_TRUE(button->has_keypress_event());
  EXPECT_EQ(s.the_root->get_keypress_listeners().size(), 1);
  struct key_case {
    int key;
    std::vector<std::string> blocks;
  } cases[] = {{13, {"enter"}}, {'a', {"key_a"}}, {37, {}}};
  for (const key_case& c : cases) {
    ran_actions().clear();
    s.the_root->notify_key_press(c.key);
    EXPECT_EQ(ran_actions(), c.blocks) << c.key;
  }
  EXPECT_EQ(button_key_to_key_code(1), 37);
  EXPECT_EQ(button_key_to_key_code(18), 9);
  EXPECT_EQ(button_key_to_key_code(7), 0);
}

TEST(Button, HitTestThroughThePointer) {
  stage s(button_movie());
  character* button = s.child("button");
  // The hit area is the 10 px square at the origin, so (50, 5) misses.
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(5), px(5)), button);
  EXPECT_EQ(s.movie()->get_topmost_mouse_entity(px(50), px(5)), nullptr);
  button->set_event_hook(record_hook);
  g_hook_events.clear();
  s.the_root->notify_mouse_state(5, 5, 1, 0);
  s.the_root->advance(0);
  // A press at (5, 5) from rest gives the same two hook numbers the condition table shows for
  // roll-over and then press.
  EXPECT_EQ(g_hook_events, (std::vector<int>{4, 1}));
}

TEST(Events, RemovalSendsKillFocusAndUnload) {
  stage s(named_tree());
  character* b = s.child("b");
  // Static so the lambdas, which capture nothing, can reach it; cleared because it outlives the
  // test.
  static std::vector<std::string> seen;
  seen.clear();
  b->set_member("onKillFocus", as_value([](const fn_call&) { seen.push_back("kill"); }));
  b->set_member("onUnload", as_value([](const fn_call&) { seen.push_back("unload"); }));
  // Keeps b alive after its removal so its depth can still be read.
  gc_ptr<character> hold(b);
  s.movie()->remove_display_object("b");
  EXPECT_EQ(seen, (std::vector<std::string>{"kill", "unload"}));
  // Removal resets the depth to 0.
  EXPECT_EQ(b->get_depth(), 0);
  EXPECT_EQ(s.child("b"), nullptr);
}

TEST(Triangles, ShapePointsInScreenPixels) {
  Movie m;
  define_square(m, 1, 10);
  Sprite inner;
  inner.place(1, 1, Matrix::translate(px(5), 0)).showFrame();
  m.defineSprite(2, inner);
  m.place(named(2, 1, "clip", Matrix::translate(px(100), px(50)))).showFrame();
  m.place(named(1, 2, "square", Matrix::translate(px(300), px(300)))).showFrame();
  stage s(m);
  array<point> points;
  ASSERT_TRUE(s.child("clip")->get_triangles_in_pixels(&points));
  ASSERT_GE(points.size(), 3);
  EXPECT_EQ(points.size() % 3, 0);
  // The world translation (105, 50) px arrives in pixels; the shape's own
  // points were divided by 20 before the matrix, so the 10 px square
  // spans half a pixel.
  for (const point& p : points) {
    EXPECT_GE(p.x, 105.0f - 1e-3f);
    EXPECT_LE(p.x, 105.5f + 1e-3f);
    EXPECT_GE(p.y, 50.0f - 1e-3f);
    EXPECT_LE(p.y, 50.5f + 1e-3f);
  }
  array<point> from_root;
  ASSERT_TRUE(s.movie()->get_triangles_in_pixels(&from_root));   // the first child that has any
  // The root has no shape of its own, so its triangles come from clip and match clip's count.
  EXPECT_EQ(from_root.size(), points.size());
  array<point> text_points;
  // The qualified call runs the base class version, bypassing the sprite's override.
  EXPECT_FALSE(s.movie()->character::get_triangles_in_pixels(&text_points));   // the default
  EXPECT_TRUE(text_points.empty());
}

}  // namespace
}  // namespace swf::test
