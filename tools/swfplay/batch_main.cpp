// swfplay_batch: swfplay for many movies in one process, so that the GL
// context and the driver's compiled shaders are made once. Reads lines
// "MOVIE FRAMES PNG" from standard input (paths without spaces) and plays
// each movie as `swfplay MOVIE --frames FRAMES --png PNG` would, at the
// movie's stage size, printing "MOVIE ok" or "MOVIE failed" per line.
// scripts/compare-corpus-frames.sh renders the corpus with it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/ToolOptions.h"
#include "render/Display.h"
#include "swf/base/log.h"
#include "swfplay/swfplay.h"

namespace {

const tool::Info k_info{"swfplay_batch", "usage: swfplay_batch < LIST\n",
                        "Plays many movies in one process: reads lines \"MOVIE FRAMES PNG\" (paths\n"
                        "without spaces) on standard input and plays each as\n"
                        "\"swfplay MOVIE --frames FRAMES --png PNG\" would, printing \"MOVIE ok\" or\n"
                        "\"MOVIE failed\". Exit code 1 when any failed.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = tool::handleOptions(k_info, argc, argv)) return *code;
  if (argc > 1) return tool::usageError(k_info);
  swf::register_log_callback(nullptr);
  // The window starts at the largest stage a movie may ask for (the
  // picture of each movie is its own logical size in the lower left).
  swfplay::use_logical_size(swfplay::k_max_side / 4, swfplay::k_max_side / 4);
  // Headless: Windows has no offscreen GL driver, a window serves there.
#ifndef _WIN32
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!render::initDisplay()) {
    std::fprintf(stderr, "swfplay_batch: no OpenGL display\n");
    return 1;
  }
  int failures = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::string movie, png;
    swfplay::options o;
    if (!(fields >> movie >> o.frames >> png)) continue;
    std::ifstream in(movie, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    const swfplay::stage st = swfplay::read_stage(bytes);
    bool ok = in && st.ok;
    if (ok) {
      int width = 0, height = 0;
      swfplay::picture_size(st, 1.0f, &width, &height);
      swfplay::use_logical_size(width, height);
      o.png = png.c_str();
      ok = swfplay::play_movie(bytes, o) == 0;
    }
    std::printf("%s %s\n", movie.c_str(), ok ? "ok" : "failed");
    std::fflush(stdout);
    failures += ok ? 0 : 1;
  }
  render::shutdownDisplay();
  return failures ? 1 : 0;
}
