// The drawing API drawn for real: movies whose frame script draws on the
// root clip through the MovieClip methods, played through the swfplay loop
// with the OpenGL handler and checked at chosen pixels: inside a fill, in
// its hole, outside, inside and outside a curve, and on the outline.
#include <gtest/gtest.h>

#include <vector>

#include "render/GlTestSupport.h"
#include "swf/base/log.h"
#include "swfbuild/Movie.h"
#include "swfplay/swfplay.h"

namespace {

using gltest::near;
using gltest::readPixel;
using swfbuild::Actions;
using swfbuild::Op;
using swfbuild::PushValue;

// _root.method(args...) with the result dropped.
void call_root(Actions& a, const char* method, std::vector<PushValue> args) {
  for (auto it = args.rbegin(); it != args.rend(); ++it) a.push(*it);
  a.push(int(args.size())).push("_root").op(Op::GetVariable).push(method).op(Op::CallMethod).op(Op::Pop);
}

void play(const Actions& code) {
  swfbuild::Movie m;
  m.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(400), swfbuild::px(300)));
  m.doAction(code).showFrame();
  ASSERT_TRUE(m.ok()) << m.error();
  const std::vector<unsigned char> bytes = m.bytes();
  swfplay::use_logical_size(400, 300);
  swfplay::options o;
  o.frames = 1;
  ASSERT_EQ(swfplay::play_movie(bytes, o), 0);
}

class DrawingApiGl : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    swf::register_log_callback(nullptr);
  }
  void TearDown() override { swfplay::use_logical_size(1024, 768); }
};

void square(Actions& a, int x0, int y0, int x1, int y1) {
  call_root(a, "moveTo", {x0, y0});
  call_root(a, "lineTo", {x1, y0});
  call_root(a, "lineTo", {x1, y1});
  call_root(a, "lineTo", {x0, y1});
  call_root(a, "lineTo", {x0, y0});
}

TEST_F(DrawingApiGl, FillWithAHoleACurveAndALine) {
  Actions a;
  // A red square with a square hole: the inner contour of the same fill.
  call_root(a, "beginFill", {0xFF0000});
  square(a, 50, 50, 250, 250);
  square(a, 100, 100, 200, 200);
  call_root(a, "endFill", {});
  // A blue cap under a curve, left open: endFill closes it.
  call_root(a, "beginFill", {0x0000FF});
  call_root(a, "moveTo", {270, 100});
  call_root(a, "curveTo", {320, 0, 370, 100});
  call_root(a, "endFill", {});
  // A green line 4 pixels wide, without a fill.
  call_root(a, "lineStyle", {4, 0x00FF00, 100});
  call_root(a, "moveTo", {20, 280});
  call_root(a, "lineTo", {380, 280});
  play(a);

  EXPECT_TRUE(near(readPixel(70, 70), 255, 0, 0));        // inside the fill
  EXPECT_TRUE(near(readPixel(150, 150), 255, 255, 255));  // in its hole
  EXPECT_TRUE(near(readPixel(300, 200), 255, 255, 255));  // outside everything
  EXPECT_TRUE(near(readPixel(320, 80), 0, 0, 255));       // under the curve
  EXPECT_TRUE(near(readPixel(320, 40), 255, 255, 255));   // above it (its top is at 50)
  // On the fill's outline: the first column inside the left edge is
  // covered, the one before it is not.
  EXPECT_TRUE(near(readPixel(50, 150), 255, 0, 0));
  EXPECT_TRUE(near(readPixel(49, 150), 255, 255, 255));
  // Strokes are tessellated but, as for loaded shapes, not drawn: the
  // player draws only fills.
  EXPECT_TRUE(near(readPixel(200, 280), 255, 255, 255));
}

TEST_F(DrawingApiGl, ClearRemovesTheDrawing) {
  Actions a;
  call_root(a, "beginFill", {0xFF0000});
  square(a, 50, 50, 250, 250);
  call_root(a, "endFill", {});
  call_root(a, "clear", {});
  call_root(a, "beginFill", {0x00FF00});
  square(a, 0, 0, 40, 40);
  play(a);                                  // a fill left open is still drawn closed
  EXPECT_TRUE(near(readPixel(150, 150), 255, 255, 255));
  EXPECT_TRUE(near(readPixel(20, 20), 0, 255, 0));
}

}  // namespace
