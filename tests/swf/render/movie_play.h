// Plays a movie built in code through the swfplay loop at its stage size,
// so pixel tests read stage pixels.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "render/GlTestSupport.h"
#include "swf/base/log.h"
#include "swfbuild/Movie.h"
#include "swfplay/swfplay.h"

namespace movie_play {

// `frames` advances at the movie's stage size; full fidelity when asked.
inline void play(swfbuild::Movie& m, int frames = 1, bool full_fidelity = false) {
  ASSERT_TRUE(m.ok()) << m.error();
  const std::vector<unsigned char> bytes = m.bytes();
  const swfplay::stage st = swfplay::read_stage(bytes);
  ASSERT_TRUE(st.ok);
  int w = 0, h = 0;
  swfplay::picture_size(st, 1.0f, &w, &h);
  swfplay::use_logical_size(w, h);
  swfplay::options o;
  o.frames = frames;
  o.full_fidelity = full_fidelity;
  ASSERT_EQ(swfplay::play_movie(bytes, o), 0);
}

// A 400 x 300 pixel stage.
inline swfbuild::Movie stage_movie() {
  swfbuild::Movie m;
  m.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(400), swfbuild::px(300)));
  return m;
}

// Tests that play movies: they need GL, keep the player quiet and give the
// engine back its usual logical screen.
class stage_test : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    swf::register_log_callback(nullptr);
  }
  void TearDown() override { swfplay::use_logical_size(1024, 768); }
};

}  // namespace movie_play
