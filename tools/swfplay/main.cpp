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

#include "common/MovieCheck.h"
#include "common/ToolOptions.h"
#include "render/Display.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/load/movie_def_impl.h"
#include "swf/vm/as_globals.h"
#include "swfplay/command_line.h"
#include "swfplay/swfplay.h"

namespace {

const tool::Info k_info{
    "swfplay",
    "usage: swfplay FILE.swf [--frames N] [--png OUT.png] [--scale F] [--trace]\n"
    "               [--fidelity default|full] [--click X,Y@FRAME]... [--move X,Y@FRAME]...\n",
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
    "  --version      the version\n"
    "\n"
    "Exit code: 0 when the movie played (and the PNG was written), 1 when the\n"
    "file is missing, no SWF movie or damaged (cut short, or compressed data\n"
    "that do not inflate; what loads is still played), or the PNG cannot be\n"
    "written, 2 for a bad command line.\n"};

const tool::Option k_options[] = {{"--frames", 1}, {"--png", 1},   {"--scale", 1},
                                  {"--trace", 0},  {"--click", 1}, {"--move", 1},
                                  {"--fidelity", 1}};

// A damaged movie is played as far as it loads, as a game would, but the
// run fails. The check loads the movie once more, silently.
std::string damage_of(const std::vector<unsigned char>& bytes) {
  const swf::log_callback log = swf::get_log_callback();
  swf::register_log_callback(nullptr);
  swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
  def->read(new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data()));
  swf::register_log_callback(log);
  return tool::movieDamage(bytes, def->get_loaded_bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (auto code = tool::handleOptions(k_info, argc, argv, k_options)) return *code;
  swfplay::arguments a;
  if (!swfplay::parse_arguments(argc, argv, &a)) return tool::usageError(k_info);
  std::ifstream in(a.movie, std::ios::binary);
  if (!in) return tool::failure(k_info, std::string("cannot read ") + a.movie);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  swf::register_log_callback(a.trace ? swfplay::print_log : nullptr);
  swf::set_trace_listener(a.trace ? swfplay::print_trace : nullptr);
  a.play.folder = swfplay::folder_of(a.movie);
  if (a.play.folder.empty()) a.play.folder = "./";
  const swfplay::stage st = swfplay::read_stage(bytes);
  if (!st.ok) return tool::failure(k_info, std::string(a.movie) + " is not an SWF movie");
  const std::string damage = damage_of(bytes);
  int width = 0, height = 0;
  swfplay::picture_size(st, a.scale, &width, &height);
  swfplay::use_logical_size(width, height);
  // Headless: Windows has no offscreen GL driver, a window serves there.
#ifndef _WIN32
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!render::initDisplay()) {
    std::fprintf(stderr, "swfplay: no OpenGL display\n");
    return 1;
  }
  int status = swfplay::play_movie(bytes, a.play);
  render::shutdownDisplay();
  if (!damage.empty()) status = tool::failure(k_info, std::string(a.movie) + ": damaged: " + damage);
  return status;
}
