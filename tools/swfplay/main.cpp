// swfplay: plays an SWF movie headless through the engine's player and
// OpenGL renderer and writes the shown frame as a PNG of the movie's stage.
// The window is an offscreen one (SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise).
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

const char k_usage[] =
    "usage: swfplay FILE.swf [--frames N] [--png OUT.png] [--scale F]\n"
    "\n"
    "Plays an SWF movie headless and writes the shown frame as a PNG.\n"
    "\n"
    "  --frames N     the frame shown after N advances (default 1; 0 shows the\n"
    "                 first frame as placed, before any advance)\n"
    "  --png OUT.png  write the shown frame: the movie's stage at its own size,\n"
    "                 on the movie's background colour, or white when it sets none\n"
    "  --scale F      enlarge (or shrink) the picture by F (default 1)\n"
    "  --help         this text\n"
    "\n"
    "Exit code: 0 when the movie played (and the PNG was written), 1 when the\n"
    "file is missing or no SWF movie or the PNG cannot be written, 2 for a bad\n"
    "command line.\n";

struct arguments {
  const char* movie = nullptr;
  swfplay::options play;
  float scale = 1.0f;
  bool help = false;
};

bool parse_number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

bool parse(int argc, char** argv, arguments* a) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool has_value = i + 1 < argc;
    double n = 0;
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      a->help = true;
    } else if (!std::strcmp(arg, "--frames") && has_value) {
      if (!parse_number(argv[++i], &n) || n < 0 || n > 1e7 || n != int(n)) return false;
      a->play.frames = int(n);
    } else if (!std::strcmp(arg, "--png") && has_value) {
      a->play.png = argv[++i];
    } else if (!std::strcmp(arg, "--scale") && has_value) {
      if (!parse_number(argv[++i], &n) || !(n > 0) || n > 64) return false;
      a->scale = float(n);
    } else if (arg[0] != '-' && !a->movie) {
      a->movie = arg;
    } else {
      return false;
    }
  }
  return a->help || a->movie;
}

}  // namespace

int main(int argc, char** argv) {
  arguments a;
  if (!parse(argc, argv, &a)) {
    std::fputs(k_usage, stderr);
    return 2;
  }
  if (a.help) {
    std::fputs(k_usage, stdout);
    return 0;
  }
  std::ifstream in(a.movie, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "swfplay: cannot read %s\n", a.movie);
    return 1;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  swf::register_log_callback(nullptr);
  const swfplay::stage st = swfplay::read_stage(bytes);
  if (!st.ok) {
    std::fprintf(stderr, "swfplay: %s is not an SWF movie\n", a.movie);
    return 1;
  }
  int width = 0, height = 0;
  swfplay::picture_size(st, a.scale, &width, &height);
  swfplay::use_logical_size(width, height);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!render::initDisplay()) {
    std::fprintf(stderr, "swfplay: no OpenGL display\n");
    return 1;
  }
  int status = swfplay::play_movie(bytes, a.play);
  render::shutdownDisplay();
  return status;
}
