// Plays 30 frames of every movie of the shared SWF corpus through the player
// and the OpenGL render handler (the swfplay loop) in an offscreen context:
// no crash, hang or sanitizer report. Skipped without the corpus or GL.
#include <gtest/gtest.h>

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
  fs::path dir = fs::path(PH_SOURCE_DIR) / ".." / "shared" / "corpus" / "swf-avm1";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  swf::register_log_callback(nullptr);
  int movies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".swf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(play_movie(bytes, 30, nullptr), 0) << entry.path();
    ++movies;
  }
  EXPECT_GT(movies, 0);
}

}  // namespace
