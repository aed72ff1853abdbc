// Plays every movie of the shared SWF corpus through the display list
// (actions are not interpreted) and checks that nothing crashes or hangs.
// Skipped when the corpus is not beside the checkout.
#include <gtest/gtest.h>

#include "MissingPart.h"

#include "swf/Corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"

namespace swf {
namespace {

namespace fs = std::filesystem;


// 60 frames with the pointer wandering and the button going down and up,
// plus a jump back in time now and then so reverse execution runs too.
int play_movie(const std::vector<unsigned char>& bytes) {
  gc_ptr<player> p = new player;
  gc_ptr<movie_def_impl> def = new movie_def_impl;
  def->read(new base_file(base_file::memory_buffer, int(bytes.size()), bytes.data()));
  gc_ptr<root> r = new root(p.get(), def.get());
  sprite_instance* movie = r->get_root_movie();
  int frames = 0;
  int last_buttons = 0;
  for (int i = 0; i < 60; ++i) {
    int buttons = (i / 5) % 2;
    r->notify_mouse_state((i * 37) % 550, (i * 53) % 400, buttons, last_buttons);
    last_buttons = buttons;
    r->advance(1.0f / 30);
    if (i % 20 == 19 && movie->get_current_frame() > 0) {
      movie->goto_frame(movie->get_current_frame() / 2);
      movie->set_play_state(PLAY, true);
    }
    r->display();
    frames = std::max(frames, movie->get_current_frame() + 1);
  }
  array<point> points;
  movie->get_triangles_in_pixels(&points);
  return frames;
}

TEST(Corpus, EveryMoviePlaysSixtyFrames) {
  if (!corpus::present()) PH_SKIP_OR_FAIL("no corpus at " << corpus::directory());
  std::vector<fs::path> movies;
  for (const auto& entry : fs::directory_iterator(corpus::directory())) {
    fs::path swf = entry.path() / "test.swf";
    if (fs::is_regular_file(swf)) movies.push_back(swf);
  }
  std::sort(movies.begin(), movies.end());
  log_callback saved = get_log_callback();
  register_log_callback(nullptr);
  int played = 0;
  for (const fs::path& swf : movies) {
    SCOPED_TRACE(swf.string());
    std::vector<unsigned char> bytes = corpus::readFile(swf);
    if (bytes.empty()) continue;
    EXPECT_GE(play_movie(bytes), 1);
    ++played;
  }
  register_log_callback(saved);
  EXPECT_EQ(played, int(movies.size()));
  EXPECT_GT(played, 0);
}

}  // namespace
}  // namespace swf
