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
#include <string>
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

// A pointer event the movie gets before an advance. A move puts the pointer
// at (x, y) with the buttons up; a click presses the left button there, and
// the press is released before the next advance.
struct pointer_event {
  enum kind_t { move, click };
  kind_t kind = move;
  int x = 0, y = 0;              // stage pixels from the stage's top-left corner
  int frame = 1;                 // the advance it comes before, from 1
};

// Where the pointer is and which buttons are down (1: the left one).
struct pointer {
  int x = 0, y = 0;              // stage pixels
  int buttons = 0;
};

// The pointer the movie is told about before advance `frame`: *p comes in
// as it was told last and goes out as it is now. A click of the advance
// before is released first, then that advance's events apply in order.
// The root sees one pointer state per advance, as in a game, so clicks on
// two advances in a row make one press held over both. False when nothing
// changes at that advance.
bool pointer_before(const std::vector<pointer_event>& events, int frame, pointer* p);

// One coordinate of the pointer from stage pixels to the movie pixels the
// root takes (it multiplies them by 20 into twips of the movie). The
// picture shows the movie from twip 0 to the frame rectangle's far edge
// (x_max or y_max) over the stage's pixels on that axis, whatever the
// scale; for a frame at the origin a stage pixel is a movie pixel.
int stage_to_movie(int pixel, float far_edge_twips, int stage_pixels);

struct options {
  int frames = 1;                // advances before the frame that is shown
  const char* png = nullptr;     // where to write the shown frame
  std::vector<pointer_event> pointer_events;   // in command-line order
  bool full_fidelity = false;    // draw as the authoring player does (see swf::set_full_fidelity)
  std::string folder;            // movies the movie loads come from here (empty: none)
};

// The two outputs of --trace: what scripts trace goes to stdout alone, a
// line each (print_trace, the trace listener); every other message of the
// player (errors, warnings, unknown tags) goes to stderr (print_log, the
// log callback), so the trace can be compared with a reference as it is.
void print_trace(const char* text);
void print_log(bool is_error, const char* text);

// The folder of a movie path ("" for a bare name), ending in '/'.
std::string folder_of(const std::string& movie_path);

// Plays a movie through the player and the OpenGL render handler: `frames`
// advances, each after the pointer events scheduled before it and followed
// by a drawn frame (frame 0 is drawn when there are none). The stage is
// cleared to the movie's background colour, or white when the movie sets
// none (in full fidelity: when no timeline, a sprite's included, sets one).
// A movie's fscommand("quit") ends the run after that advance, as a
// standalone player closes. Needs an open engine display. Returns 0, or 1
// when the PNG could not be written.
int play_movie(const std::vector<unsigned char>& bytes, const options& o);

}  // namespace swfplay
