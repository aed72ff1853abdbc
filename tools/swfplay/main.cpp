// swfplay: plays an SWF movie headless through the player and the OpenGL
// render handler, and writes the last frame as a PNG.
//
//   swfplay FILE.swf [--frames N] [--png OUT.png]
//
// The window is an offscreen one (SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise); the movie's frame is stretched over the
// engine's logical screen, as a full-screen SWF layer shows it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/Display.h"
#include "swf/base/log.h"
#include "swfplay/swfplay.h"

namespace {

struct options {
  const char* movie = nullptr;
  const char* png = nullptr;
  int frames = 1;
};

bool parse(int argc, char** argv, options* o) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      o->frames = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
      o->png = argv[++i];
    } else if (argv[i][0] != '-' && !o->movie) {
      o->movie = argv[i];
    } else {
      return false;
    }
  }
  return o->movie && o->frames >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse(argc, argv, &o)) {
    std::fprintf(stderr, "usage: swfplay FILE.swf [--frames N] [--png OUT.png]\n");
    return 2;
  }
  std::ifstream in(o.movie, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "swfplay: cannot read %s\n", o.movie);
    return 1;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  swf::register_log_callback(nullptr);
  if (!render::initDisplay()) {
    std::fprintf(stderr, "swfplay: no OpenGL display\n");
    return 1;
  }
  int status = play_movie(bytes, o.frames, o.png);
  render::shutdownDisplay();
  return status;
}
