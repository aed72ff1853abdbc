// Plays 30 frames of every movie of the shared SWF corpus through the player
// and the OpenGL render handler (the swfplay loop) in an offscreen context:
// no crash, hang or sanitizer report. Skipped without the corpus or GL.
#include <gtest/gtest.h>

#include "swf/Corpus.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "render/GlTestSupport.h"
#include "swf/base/log.h"
#include "swfplay/swfplay.h"

namespace {

namespace fs = std::filesystem;

TEST(CorpusGl, EveryMoviePlaysThirtyRenderedFrames) {
  REQUIRE_GL();
  if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::directory();
  swf::register_log_callback(nullptr);
  int movies = 0;
  for (const fs::path& path : corpus::movies()) {
    EXPECT_EQ(play_movie(corpus::readFile(path), 30, nullptr), 0) << path;
    ++movies;
  }
  EXPECT_GT(movies, 0);
}

}  // namespace
