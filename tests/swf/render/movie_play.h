// Plays a movie built in code through the swfplay loop at its stage size,
// so pixel tests read stage pixels.
#pragma once
#include <gtest/gtest.h>

#include <vector>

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

}  // namespace movie_play
