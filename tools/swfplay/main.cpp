// swfplay: plays an SWF movie headless through the engine's player and
// OpenGL renderer and writes the shown frame as a PNG of the movie's stage.
// The window is an offscreen one (SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise). The movie's log is silent unless --trace
// asks for it (trace output on stdout, other messages on stderr); --click
// and --move drive the pointer. Movies the movie loads come from its
// folder; its fscommand("quit") ends the run.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/Display.h"
#include "swf/base/log.h"
#include "swf/vm/as_globals.h"
#include "swfplay/command_line.h"
#include "swfplay/swfplay.h"

namespace {

const char k_usage[] =
    "usage: swfplay FILE.swf [--frames N] [--png OUT.png] [--scale F] [--trace]\n"
    "               [--fidelity default|full] [--click X,Y@FRAME]... [--move X,Y@FRAME]...\n"
    "\n"
    "Plays an SWF movie headless and writes the shown frame as a PNG.\n"
    "\n"
    "  --frames N     the frame shown after N advances (default 1; 0 shows the\n"
    "                 first frame as placed, before any advance)\n"
    "  --png OUT.png  write the shown frame: the movie's stage at its own size,\n"
    "                 on the movie's background colour, or white when it sets none\n"
    "  --scale F      enlarge (or shrink) the picture by F (default 1)\n"
    "  --trace        print what the movie traces on stdout, the player's other\n"
    "                 messages on stderr\n"
    "  --fidelity full\n"
    "                 draw as the authoring player does where the engine's own\n"
    "                 rendering simplifies: blend modes, JPEG bitmaps decoded, a\n"
    "                 background colour set inside a sprite; for previewing new\n"
    "                 content (games turn it on with d_swfFullFidelity). The\n"
    "                 default, \"default\", draws as a shipped game does\n"
    "  --click X,Y@FRAME\n"
    "                 press the left button at stage pixel X,Y before advance\n"
    "                 FRAME (from 1) and release it before the next one\n"
    "  --move X,Y@FRAME\n"
    "                 move the pointer to stage pixel X,Y, buttons up, before\n"
    "                 advance FRAME; --click and --move may be given many times\n"
    "  --help         this text\n"
    "\n"
    "Exit code: 0 when the movie played (and the PNG was written), 1 when the\n"
    "file is missing or no SWF movie or the PNG cannot be written, 2 for a bad\n"
    "command line.\n";

}  // namespace

int main(int argc, char** argv) {
  swfplay::arguments a;
  if (!swfplay::parse_arguments(argc, argv, &a)) {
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
  swf::register_log_callback(a.trace ? swfplay::print_log : nullptr);
  swf::set_trace_listener(a.trace ? swfplay::print_trace : nullptr);
  a.play.folder = swfplay::folder_of(a.movie);
  if (a.play.folder.empty()) a.play.folder = "./";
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
