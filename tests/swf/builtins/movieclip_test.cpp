// MovieClip methods: script depths, clips made and removed by scripts,
// frames, bounds, hit tests, the frame rate and the drawing canvas.
#include <gtest/gtest.h>

#include "builtin_stage.h"
#include "swf/define/shape.h"

namespace swf::test {
namespace {

// A square shape (id 1), a three-frame sprite (id 2) with the label
// "third" on its last frame, placed as "clip" at depth 1.
swfbuild::Movie clip_movie() {
  // The sprite places the square on its first frame and labels its third frame; the root places
  // the sprite once and shows one frame.
  swfbuild::Movie m;
  m.frameRate(12);
  define_square(m, 1, 10);
  swfbuild::Sprite sprite;
  sprite.place(1, 1).showFrame().showFrame().frameLabel("third").showFrame();
  m.defineSprite(2, sprite);
  swfbuild::Place p = swfbuild::Place::add(2, 1);
  p.name = "clip";
  m.place(p);
  m.showFrame();
  return m;
}

// Wraps the root's child of that name as a script value.
as_value clip_value(builtin_stage& s, const char* name) { return as_value(s.child(name)); }

TEST(MovieClipMethods, ScriptDepthsAreOffset) {
  builtin_stage s(clip_movie());
  as_value root(s.movie());
  // The placed clip sits at display-list depth 1: script depth 1 - 16384.
  EXPECT_EQ(s.call(clip_value(s, "clip"), "getDepth").to_number(), 1 - 16384);
  // The only child sits at a negative script depth, so the next highest depth is 0.
  EXPECT_EQ(s.call(root, "getNextHighestDepth").to_number(), 0);

  as_value made = s.call(root, "createEmptyMovieClip", {"made", 5});
  ASSERT_TRUE(made.to_object());
  // Script depth 5 is stored on the display list as 5 + 16384 = 16389, and getDepth reads 5 back;
  // the next highest depth then is 6, and made, which has no children, reports 0.
  EXPECT_EQ(static_cast<character*>(made.to_object())->get_depth(), 5 + 16384);
  EXPECT_EQ(s.call(made, "getDepth").to_number(), 5);
  EXPECT_EQ(s.call(root, "getNextHighestDepth").to_number(), 6);
  EXPECT_EQ(s.call(made, "getNextHighestDepth").to_number(), 0);
  EXPECT_EQ(s.member(root, "made").to_object(), made.to_object());   // found by name

  // Swapping with a free depth moves; with an occupied one exchanges.
  s.call(made, "swapDepths", {9});
  EXPECT_EQ(s.call(made, "getDepth").to_number(), 9);
  // Passing a clip instead of a number swaps with that clip, so made takes -16383 and clip takes
  // 9; swapping made to 9 again exchanges them back.
  s.call(made, "swapDepths", {clip_value(s, "clip")});
  EXPECT_EQ(s.call(made, "getDepth").to_number(), 1 - 16384);
  EXPECT_EQ(s.call(clip_value(s, "clip"), "getDepth").to_number(), 9);
  s.call(made, "swapDepths", {9});
  EXPECT_EQ(s.call(clip_value(s, "clip"), "getDepth").to_number(), 1 - 16384);
  // Entries are id@depth: the placed sprite 2 at depth 1, and the script clip, id -1, at 9 + 16384
  // = 16393.
  EXPECT_EQ(s.layout(), "2@1 -1@16393");   // the list stays ordered by depth

  // Each misuse logs a message: the root cannot swap, and a missing argument, a non-numeric one or
  // a too-short argument list is rejected.
  s.call(root, "swapDepths", {3});
  EXPECT_NE(logged().find("can't do _root.swapDepths"), std::string::npos);
  s.call(made, "swapDepths");
  EXPECT_NE(logged().find("swapDepths needs one arg"), std::string::npos);
  s.call(made, "swapDepths", {"text"});
  EXPECT_NE(logged().find("swapDepths has received invalid arg"), std::string::npos);
  s.call(root, "createEmptyMovieClip", {"lonely"});
  EXPECT_NE(logged().find("createEmptyMovieClip needs 2 args"), std::string::npos);
}

TEST(MovieClipMethods, DuplicateAndRemoveScriptClips) {
  builtin_stage s(clip_movie());
  as_value root(s.movie());
  as_value made = s.call(root, "createEmptyMovieClip", {"made", 2});
  // A script member and a fill are started on made, and both are expected on the copy.
  made.to_object()->set_member(base_stringi("score"), as_value(10));
  s.call(made, "beginFill", {0xFF0000});
  s.call(made, "lineTo", {10, 0});
  as_value init = s.call_global("Object");
  init.to_object()->set_member(base_stringi("extra"), as_value("yes"));

  // The members of the third argument are added to the copy as well.
  as_value copy = s.call(made, "duplicateMovieClip", {"copy", 3, init});
  ASSERT_TRUE(copy.to_object());
  EXPECT_EQ(s.call(copy, "getDepth").to_number(), 3);
  EXPECT_EQ(s.member(copy, "score").to_number(), 10);            // script members copied
  EXPECT_EQ(builtin_stage::text(s.member(copy, "extra")), "yes");
  auto* copy_clip = static_cast<sprite_instance*>(copy.to_object());
  ASSERT_NE(copy_clip->get_canvas(false), nullptr);             // the drawing comes along
  // The copy has a canvas of its own, not the canvas of made.
  EXPECT_NE(copy_clip->get_canvas(false), static_cast<sprite_instance*>(made.to_object())->get_canvas(false));

  s.call(made, "duplicateMovieClip", {"bad"});
  EXPECT_NE(logged().find("duplicateMovieClip needs 2 or 3 args"), std::string::npos);

  // Removing copy makes its name read as undefined, and removing made leaves only the placed
  // sprite.
  s.call(copy, "removeMovieClip");
  EXPECT_TRUE(s.member(root, "copy").is_undefined());
  s.call(made, "removeMovieClip");
  EXPECT_EQ(s.layout(), "2@1");
  // Duplicating the root is refused.
  EXPECT_TRUE(s.call(root, "duplicateMovieClip", {"r", 1}).is_undefined());
}

TEST(MovieClipMethods, FramesByNumberTextAndLabel) {
  builtin_stage s(clip_movie());
  as_value clip = clip_value(s, "clip");
  auto* c = static_cast<sprite_instance*>(clip.to_object());
  struct {
    as_value frame;
    int expected;   // 0-based
  } cases[] = {{as_value(2), 1}, {as_value(1), 0}, {as_value("3"), 2}, {as_value("third"), 2},
               {as_value("2"), 1}, {as_value("nolabel"), 1}, {as_value(1.0 / 0.0 * 0), 1}};
  // Frames given as numbers are 1-based, so 2 goes to index 1; the text "3" goes to 2, and so does
  // the label "third"; an unknown label and NaN (1/0 * 0) leave the frame where the preceding case
  // put it, index 1.
  for (const auto& k : cases) {
    s.call(clip, "gotoAndStop", {k.frame});
    EXPECT_EQ(c->get_current_frame(), k.expected) << k.frame.to_string();
    EXPECT_EQ(s.call(clip, "getPlayState").to_bool(), false);
  }
  // gotoAndPlay goes to the frame and starts playing; prevFrame from index 1 reaches 0, and a
  // second call stays at 0.
  s.call(clip, "gotoAndPlay", {1});
  EXPECT_EQ(c->get_current_frame(), 0);
  EXPECT_TRUE(s.call(clip, "getPlayState").to_bool());
  s.call(clip, "nextFrame");
  EXPECT_EQ(c->get_current_frame(), 1);
  s.call(clip, "prevFrame");
  s.call(clip, "prevFrame");
  EXPECT_EQ(c->get_current_frame(), 0);
  // Without an argument, gotoAndStop logs an error.
  s.call(clip, "gotoAndStop");
  EXPECT_NE(logged().find("error: sprite_goto_and_stop needs one arg"), std::string::npos);
}

TEST(MovieClipMethods, HitTestNeedsOverlapNotTouch) {
  builtin_stage s(clip_movie());
  as_value root(s.movie());
  as_value a = s.call(root, "createEmptyMovieClip", {"a", 1});
  as_value b = s.call(root, "createEmptyMovieClip", {"b", 2});
  // a and b each get the same 10 x 10 filled square drawn from their own origins.
  for (const as_value& c : {a, b}) {
    s.call(c, "beginFill", {0});
    s.call(c, "moveTo", {0, 0});
    s.call(c, "lineTo", {10, 0});
    s.call(c, "lineTo", {10, 10});
    s.call(c, "lineTo", {0, 10});
    s.call(c, "endFill");
  }
  // At _x 10, b's left edge lies on a's right edge, which is no hit; at 9 they share one unit and
  // hit.
  b.to_object()->set_member(base_stringi("_x"), as_value(10));    // touching edges
  EXPECT_FALSE(s.call(a, "hitTest", {b}).to_bool());
  b.to_object()->set_member(base_stringi("_x"), as_value(9));
  EXPECT_TRUE(s.call(a, "hitTest", {b}).to_bool());
  EXPECT_TRUE(s.call(a, "hitTest", {"_root.b"}).to_bool());           // a path
  EXPECT_FALSE(s.call(a, "hitTest", {"_root.nothing"}).to_bool());
  EXPECT_NE(logged().find("hitTest: can't find target"), std::string::npos);
  // The point form returns false and logs that it is not implemented.
  EXPECT_FALSE(s.call(a, "hitTest", {1, 2, true}).to_bool());
  EXPECT_NE(logged().find("hitTest(x,y,flag) is't implemented yet"), std::string::npos);

  // With no argument, bounds are in b's own space, 0 to 10; relative to the root they shift by b's
  // _x, so xMin is 9.
  as_value bounds = s.call(b, "getBounds");
  EXPECT_EQ(s.member(bounds, "xMin").to_number(), 0);
  EXPECT_EQ(s.member(bounds, "xMax").to_number(), 10);
  bounds = s.call(b, "getBounds", {root});
  EXPECT_EQ(s.member(bounds, "xMin").to_number(), 9);
  as_value pt = s.call_global("Object");
  pt.to_object()->set_member(base_stringi("x"), as_value(1));
  pt.to_object()->set_member(base_stringi("y"), as_value(2));
  // localToGlobal changes pt in place: x 1 becomes 1 + 9 = 10, and globalToLocal turns it back to
  // 1.
  s.call(b, "localToGlobal", {pt});
  EXPECT_EQ(s.member(pt, "x").to_number(), 10);
  s.call(b, "globalToLocal", {pt});
  EXPECT_EQ(s.member(pt, "x").to_number(), 1);
}

TEST(MovieClipMethods, SetFpsKeepsToItsRange) {
  builtin_stage s(clip_movie());
  as_value root(s.movie());
  float before = s.the_root->get_frame_time();
  // 0 and 300 are both ignored, leaving the frame time as it was; 40 sets it to 1/40 s.
  s.call(root, "setFPS", {0});
  s.call(root, "setFPS", {300});
  EXPECT_FLOAT_EQ(s.the_root->get_frame_time(), before);
  s.call(root, "setFPS", {40});
  EXPECT_FLOAT_EQ(s.the_root->get_frame_time(), 1.0f / 40);
}

TEST(MovieClipMethods, CreateTextFieldAndConstructors) {
  builtin_stage s(clip_movie());
  as_value root(s.movie());
  // The arguments are name, depth, x, y, width and height; depth 4 is stored as 4 + 16384.
  as_value field = s.call(root, "createTextField", {"label", 4, 10, 20, 100, 30});
  ASSERT_TRUE(field.to_object() && field.to_object()->is(AS_EDIT_TEXT));
  EXPECT_EQ(s.member(field, "_x").to_number(), 10);
  EXPECT_EQ(static_cast<character*>(field.to_object())->get_depth(), 4 + 16384);
  // The text field has no MovieClip methods, so getDepth gives undefined.
  EXPECT_TRUE(s.call(field, "getDepth").is_undefined());   // not a clip: no MovieClip methods
  // Fewer than six arguments return null and log an error.
  EXPECT_TRUE(s.call(root, "createTextField", {"x", 1}).is_null());
  EXPECT_NE(logged().find("createTextField: the number of arguments must be 6"), std::string::npos);

  // MovieClip and TextField called as functions make a sprite at depth 0 and an edit text;
  // TextFormat sets font, size, color and bold from its arguments and leaves italic undefined.
  as_value mc = s.call_global("MovieClip");
  ASSERT_TRUE(mc.to_object() && mc.to_object()->is(AS_SPRITE));
  EXPECT_EQ(static_cast<character*>(mc.to_object())->get_depth(), 0);
  as_value tf = s.call_global("TextField");
  ASSERT_TRUE(tf.to_object() && tf.to_object()->is(AS_EDIT_TEXT));
  as_value format = s.call_global("TextFormat", {"Arial", 12, 0xFF0000, true});
  EXPECT_EQ(builtin_stage::text(s.member(format, "font")), "Arial");
  EXPECT_EQ(s.member(format, "color").to_number(), 0xFF0000);
  EXPECT_TRUE(s.member(format, "bold").to_bool());
  EXPECT_TRUE(s.member(format, "italic").is_undefined());
}

TEST(MovieClipMethods, UnknownMethodsAreUndefined) {
  builtin_stage s(clip_movie());
  // These names are not MovieClip members, so each one reads as undefined.
  for (const char* name : {"attachAudio", "getURL", "beginGradientFill"}) {
    EXPECT_TRUE(s.member(as_value(s.movie()), name).is_undefined()) << name;
  }
  // addFrameScript is one of the MovieClip methods, also on ActionScript 1/2 clips.
  EXPECT_TRUE(s.member(as_value(s.movie()), "addFrameScript").is_function());
}

}  // namespace
}  // namespace swf::test
