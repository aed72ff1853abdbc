// Plays 30 frames of every movie of the shared SWF corpus through the player
// and the OpenGL render handler (the swfplay loop) in an offscreen context,
// each at its stage size: no crash, hang or sanitizer report. Skipped
// without the corpus or GL (failing instead under CI).
#include <gtest/gtest.h>

#include "MissingPart.h"

#include <filesystem>
#include <vector>

#include "render/GlTestSupport.h"
#include "swf/Corpus.h"
#include "swf/base/log.h"
#include "swf/action/action.h"
#include "swfplay/swfplay.h"

namespace {

namespace fs = std::filesystem;

TEST(CorpusGl, EveryMoviePlaysThirtyRenderedFramesAtItsStageSize) {
  REQUIRE_GL();
  if (!corpus::present()) PH_SKIP_OR_FAIL("no corpus at " << corpus::directory());
  swf::register_log_callback(nullptr);
  // The movies run their scripts; the one that loops for ever must not
  // hold every frame for the game's full budget.
  const double saved_limit = swf::get_action_time_limit();
  swf::set_action_time_limit(0.5);
  int movies = 0;
  for (const fs::path& path : corpus::movies()) {
    const std::vector<unsigned char> bytes = corpus::readFile(path);
    const swfplay::stage st = swfplay::read_stage(bytes);
    if (st.ok) {
      int w = 0, h = 0;
      swfplay::picture_size(st, 1.0f, &w, &h);
      swfplay::use_logical_size(w, h);
    }
    swfplay::options o;
    o.frames = 30;
    EXPECT_EQ(swfplay::play_movie(bytes, o), 0) << path;
    ++movies;
  }
  swfplay::use_logical_size(1024, 768);
  swf::set_action_time_limit(saved_limit);
  EXPECT_GT(movies, 0);
}

}  // namespace
