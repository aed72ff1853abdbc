// Pointer events scheduled for the swfplay loop reach a button: its up,
// over and down states draw in different colours, checked at a pixel of the
// picture, at scale 1 and 2.
#include <gtest/gtest.h>

#include <vector>

#include "render/GlTestSupport.h"
#include "swf/base/log.h"
#include "swfbuild/Movie.h"
#include "swfplay/swfplay.h"

namespace {

using swfbuild::px;
using swfplay::pointer_event;

// A 200 x 100 stage with a button covering (25, 25)-(75, 75): red when up,
// green with the pointer over it, blue while pressed.
std::vector<unsigned char> button_movie() {
  using namespace swfbuild;
  Movie m;
  m.frameSize(Rect::fromXYWH(0, 0, px(200), px(100)));
  m.defineShape(1, Shape::filledRect(px(25), px(25), px(50), px(50), {255, 0, 0, 255}), 3);
  m.defineShape(2, Shape::filledRect(px(25), px(25), px(50), px(50), {0, 255, 0, 255}), 3);
  m.defineShape(3, Shape::filledRect(px(25), px(25), px(50), px(50), {0, 0, 255, 255}), 3);
  Button b;
  b.records.push_back(ButtonRecord(StateUp | StateHitTest, 1, 1));
  b.records.push_back(ButtonRecord(StateOver, 2, 2));
  b.records.push_back(ButtonRecord(StateDown, 3, 3));
  m.defineButton2(4, b);
  m.place(4, 1).showFrame();
  EXPECT_TRUE(m.ok()) << m.error();
  return m.bytes();
}

pointer_event click(int x, int y, int frame) { return {pointer_event::click, x, y, frame}; }
pointer_event move(int x, int y, int frame) { return {pointer_event::move, x, y, frame}; }

enum colour { up_red, over_green, down_blue };

class SwfplayPointerGl : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    swf::register_log_callback(nullptr);
  }
  void TearDown() override { swfplay::use_logical_size(1024, 768); }
};

TEST_F(SwfplayPointerGl, ScheduledEventsDriveTheButtonStates) {
  struct {
    const char* name;
    std::vector<pointer_event> events;
    int frames;
    float scale;
    colour shown;
  } cases[] = {
      {"no pointer", {}, 2, 1, up_red},
      {"moved over", {move(50, 50, 1)}, 1, 1, over_green},
      {"pressed", {click(50, 50, 2)}, 2, 1, down_blue},
      {"released inside", {click(50, 50, 2)}, 3, 1, over_green},
      {"not yet pressed", {click(50, 50, 3)}, 2, 1, up_red},
      {"clicked beside it", {click(150, 50, 2)}, 2, 1, up_red},
      {"pressed, then moved off", {click(50, 50, 1), move(150, 50, 2)}, 2, 1, up_red},
      // Stage pixels whatever the scale: (70, 70) is on the button, (20, 20)
      // beside it, though twice (or half) either one would not be.
      {"scale 2, on the button", {click(70, 70, 1)}, 1, 2, down_blue},
      {"scale 2, beside it", {click(20, 20, 1)}, 1, 2, up_red},
  };
  const std::vector<unsigned char> bytes = button_movie();
  const swfplay::stage st = swfplay::read_stage(bytes);
  ASSERT_TRUE(st.ok);
  for (const auto& c : cases) {
    int w = 0, h = 0;
    swfplay::picture_size(st, c.scale, &w, &h);
    swfplay::use_logical_size(w, h);
    swfplay::options o;
    o.frames = c.frames;
    o.pointer_events = c.events;
    ASSERT_EQ(swfplay::play_movie(bytes, o), 0) << c.name;
    const gltest::Pixel p = gltest::readPixel(int(40 * c.scale), int(40 * c.scale));
    const int want[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    EXPECT_TRUE(gltest::near(p, want[c.shown][0], want[c.shown][1], want[c.shown][2])) << c.name;
  }
}

}  // namespace
