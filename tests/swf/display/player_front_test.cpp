// The engine's side of a player: loading movies into roots through the file
// opener, the current root, key events and the display pass.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "stage.h"
#include "swf/base/log.h"
#include "swf/display/player_front.h"
#include "swf/render/null_handler.h"
#include "swf/format/settings.h"
#include "swf/vm/player.h"

namespace swf::test {
namespace {

using swfbuild::Movie;

// In-memory file table read by open_file; it is static, and SetUp refills it for each test.
std::map<std::string, swfbuild::Bytes>& files() {
  static std::map<std::string, swfbuild::Bytes> f;
  return f;
}

// File opener callback: an unknown path yields nullptr, otherwise a memory buffer over the stored
// bytes, which the table keeps owning.
base_file* open_file(const char* path) {
  auto it = files().find(path);
  if (it == files().end()) return nullptr;
  return new base_file(base_file::memory_buffer, int(it->second.size()), it->second.data());
}

std::vector<std::string>& errors() {
  static std::vector<std::string> e;
  return e;
}

// Keeps error lines only; other log lines are dropped.
void record_log(bool error, const char* text) {
  if (error) errors().push_back(text);
}

class PlayerFront : public ::testing::Test {
 protected:
  void SetUp() override {
    register_file_opener_callback(open_file);
    register_log_callback(record_log);
    errors().clear();
    Movie m;
    define_square(m, 1);
    m.place(1, 1).showFrame().showFrame();
    files()["menu.swf"] = m.bytes();
    // broken.swf holds only a short header, and text.swf is plain text rather than a movie.
    files()["broken.swf"] = {'F', 'W', 'S', 8, 0, 0, 0};
    files()["text.swf"] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  }
  void TearDown() override {
    // Both callbacks are removed after each test so later tests never reach this fixture's
    // statics.
    register_file_opener_callback(nullptr);
    register_log_callback(nullptr);
  }
  gc_ptr<player> m_player = new player;
};

TEST_F(PlayerFront, LoadFileMakesARootThatHasRunItsFirstFrame) {
  // The returned root already stands on frame 0 with the square placed.
  gc_ptr<root> r = load_file(m_player.get(), "menu.swf");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_current_frame(), 0);
  EXPECT_EQ(r->get_frame_count(), 2);
  EXPECT_EQ(r->get_root_movie()->get_display_list().size(), 1);
  for (const char* bad : {"missing.swf", "text.swf", "broken.swf"}) {
    EXPECT_FALSE(load_file(m_player.get(), bad)) << bad;
  }
  // A null player fails too.
  EXPECT_FALSE(load_file(nullptr, "menu.swf"));
  EXPECT_EQ(errors().size(), 2u);   // a file cut off inside its header is refused silently
}

TEST_F(PlayerFront, CurrentRootIsWeak) {
  gc_ptr<root> r = load_file(m_player.get(), "menu.swf");
  set_root(m_player.get(), r.get());
  EXPECT_EQ(get_root(m_player.get()), r.get());
  EXPECT_EQ(get_root_movie(m_player.get()), r->get_root_movie());
  // Once the last strong pointer is dropped, the player's weak link to the root reads null.
  r = nullptr;
  EXPECT_EQ(get_root(m_player.get()), nullptr);
  EXPECT_EQ(get_root_movie(m_player.get()), nullptr);
}

TEST_F(PlayerFront, FlashVarsReachTheRootClipBeforeItsFirstFrame) {
  m_player->set_flash_vars("a=1,b=x");
  gc_ptr<root> r = load_file(m_player.get(), "menu.swf");
  r->advance(0);
  as_value a, b;
  ASSERT_TRUE(r->get_root_movie()->get_member(base_stringi(base_string("a")), &a));
  ASSERT_TRUE(r->get_root_movie()->get_member(base_stringi(base_string("b")), &b));
  EXPECT_STREQ(a.to_string(), "1");
  EXPECT_STREQ(b.to_string(), "x");
}

struct key_watcher : as_object {
  using as_object::as_object;
  // Records only key-press codes and reports every event as handled.
  bool on_event(const event_id& id) override {
    if (id.id == event_id::KEY_PRESS) codes.push_back(id.key_code);
    return true;
  }
  std::vector<int> codes;
};

TEST_F(PlayerFront, KeyEventsWithoutAKeyObjectAreLoggedAndKeyDownsReachKeyPressListeners) {
  gc_ptr<root> r = load_file(m_player.get(), "menu.swf");
  set_root(m_player.get(), r.get());
  gc_ptr<key_watcher> watcher = new key_watcher(m_player.get());
  r->get_keypress_listeners().add(watcher.get());
  // The key down reaches the listener as a key press and the key up does not. Each of the two
  // calls logs an error.
  notify_key_event(m_player.get(), 65, true);
  notify_key_event(m_player.get(), 65, false);
  EXPECT_EQ(watcher->codes, std::vector<int>{65});
  ASSERT_EQ(errors().size(), 2u);
  EXPECT_EQ(errors()[0], "swf::notify_key_event(): no Key built-in\n");
}

class display_recorder : public null_handler {
 public:
  // Stores the background, viewport and frame passed in, and counts calls so the test can see
  // whether each one ran.
  void begin_display(rgba bg, int x, int y, int w, int h, float x0, float x1, float y0, float y1) override {
    background = bg;
    viewport[0] = x, viewport[1] = y, viewport[2] = w, viewport[3] = h;
    frame = rect(x0, x1, y0, y1);
    ++begins;
  }
  void end_display() override { ++ends; }
  rgba background;
  int viewport[4] = {};
  rect frame;
  int begins = 0, ends = 0;
};

TEST_F(PlayerFront, DisplayPassUsesTheViewportBackgroundAndFrame) {
  gc_ptr<root> r = load_file(m_player.get(), "menu.swf");
  r->set_display_viewport(0, 0, 1100, 800);
  // Half of 255 is 127.5, which becomes the 128 checked below.
  r->set_background_alpha(0.5f);
  // 1100 px across the 550 px stage width gives 2.
  EXPECT_FLOAT_EQ(r->get_pixel_scale(), 2.0f);
  display_recorder handler;
  set_render_handler(&handler);
  r->begin_display();
  r->display();
  r->end_display();
  set_render_handler(nullptr);
  r->begin_display();   // no handler: nothing happens
  EXPECT_EQ(handler.begins, 1);
  EXPECT_EQ(handler.ends, 1);
  EXPECT_EQ(handler.viewport[2], 1100);
  EXPECT_EQ(handler.viewport[3], 800);
  EXPECT_EQ(handler.background.a, 128);
  // The frame is in twips, 20 per pixel, so 550 x 400 px becomes 11000 x 8000.
  EXPECT_FLOAT_EQ(handler.frame.x_max, 550 * 20);
  EXPECT_FLOAT_EQ(handler.frame.y_max, 400 * 20);
}

}  // namespace
}  // namespace swf::test
