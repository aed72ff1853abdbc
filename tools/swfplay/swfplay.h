// The play loop of swfplay, a library so that tests run the same code.
//
//   swfplay::stage st = swfplay::read_stage(bytes);      // header only
//   swfplay::use_logical_size(st.width, st.height);      // before or after initDisplay
//   render::initDisplay();
//   swfplay::play_movie(bytes, options);
//
// The movie's stage fills the engine's logical screen, so with the logical
// size set to the stage size (times the scale) the picture is the stage at
// its own size.
#pragma once
#include <vector>

namespace swfplay {

struct stage {
  bool ok = false;      // false: not an SWF movie, or cut off inside its header
  int  width = 0;       // pixels
  int  height = 0;
  float frame_rate = 0;
  int  frame_count = 0;
};

stage read_stage(const std::vector<unsigned char>& bytes);

// Largest side of the picture, in pixels.
constexpr int k_max_side = 8192;

// The logical screen size in pixels for a stage at a scale, each side at
// least 1 and at most k_max_side.
void picture_size(const stage& st, float scale, int* width, int* height);

// Makes the engine's logical screen (and the window, when one is open)
// width x height pixels.
void use_logical_size(int width, int height);

struct options {
  int frames = 1;                // advances before the frame that is shown
  const char* png = nullptr;     // where to write the shown frame
};

// Plays a movie through the player and the OpenGL render handler: `frames`
// advances, each followed by a drawn frame (frame 0 is drawn when there are
// none). The stage is cleared to the movie's background colour, or white
// when the movie sets none. Needs an open engine display. Returns 0, or 1
// when the PNG could not be written.
int play_movie(const std::vector<unsigned char>& bytes, const options& o);

}  // namespace swfplay
