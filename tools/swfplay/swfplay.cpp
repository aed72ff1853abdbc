// The headless play loop of swfplay, shared with the tests.
#include "swfplay/swfplay.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <strings.h>

#include "config/CVar.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GL.h"
#include "swf/action/action.h"
#include "swf/base/base_file.h"
#include "swf/builtins/builtins.h"
#include "swf/display/root.h"
#include "swf/load/execute_tags.h"
#include "swf/format/settings.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swf/vm/as_globals.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/display/handler_mask_renderer.h"
#include "swf/render/render_handler_ogl.h"
#include "swf/vm/player.h"

namespace swfplay {

namespace {

// Wraps the whole byte vector as a memory-buffer file, narrowing its size to int for the
// constructor.
swf::base_file* memory_file(const std::vector<unsigned char>& bytes) {
  return new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data());
}

// Authoring tools show a movie that sets no background colour on white.
bool sets_background(const swf::movie_def_impl& def) {
  // Scans each frame's tag list and stops at the first set_background_color tag; frames with no
  // tag list are skipped, so an empty movie counts as setting none.
  for (int f = 0; f < def.get_frame_count(); ++f) {
    if (const swf::frame_tags* tags = def.get_playlist(f))
      for (swf::execute_tag* tag : *tags)
        if (dynamic_cast<swf::set_background_color*>(tag)) return true;
  }
  return false;
}

// Order matters: the viewport call flushes queued draws before the clear, then the frame rectangle
// in twips is mapped onto the whole logical screen between begin_display and end_display.
void draw_frame(swf::root* r, swf::render_handler* rh, const swf::movie_def_impl* def, bool white) {
  // The authoring player also takes a colour that a sprite's timeline sets.
  if (swf::get_full_fidelity() && r->has_background_color()) white = false;
  const swf::rgba bg = white ? swf::rgba(255, 255, 255, 255) : r->get_background_color();
  render::applyViewport(false);   // also hands queued draws to GL before the clear
  glClearColor(bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f);
  // Both colour and stencil are cleared each frame, so nothing drawn into either buffer in the
  // previous frame carries over.
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  const swf::rect& f = def->get_frame_rect();
  rh->begin_display(bg, 0, 0, render::logicalWidth(), render::logicalHeight(), f.x_min, f.x_max, f.y_min, f.y_max);
  r->display();
  rh->end_display();
}

// What the movie being played asked for through fscommand and the files
// it loaded (the streams read from these buffers).
bool g_quit_requested = false;
std::string g_folder;
// Holds the bytes of every movie loaded through folder_opener until play_movie ends. Growing the
// outer vector moves the inner vectors, whose heap buffers stay where they are, so earlier files
// keep valid data.
std::vector<std::vector<unsigned char>> g_loaded;

// The match ignores case, so "QUIT" also ends the run; the arguments are ignored.
void note_fscommand(swf::character*, const char* command, const char*) {
  if (command && strcasecmp(command, "quit") == 0) g_quit_requested = true;
}

// Movies the movie loads: the player asks for the work folder (the played
// movie's folder) followed by a name it has already checked to stay inside;
// nothing outside that folder is opened.
swf::base_file* folder_opener(const char* path) {
  // A null path becomes empty, which then fails the prefix check below.
  const std::string p = path ? path : "";
  // Rejected when no folder is set, when the path does not start with the folder, or when it
  // contains "..". With folder "/m/", "/m/a.swf" is opened but "/m/../x.swf" is not.
  if (g_folder.empty() || p.compare(0, g_folder.size(), g_folder) != 0 || p.find("..") != std::string::npos)
    return nullptr;
  std::ifstream in(p, std::ios::binary);
  if (!in) return nullptr;
  g_loaded.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::vector<unsigned char>& data = g_loaded.back();
  auto* f = new swf::base_file(swf::base_file::memory_buffer, int(data.size()), data.data());
  f->set_name(path);
  return f;
}

// A missing cvar is declared as an int defaulting to "0" first, so the value can always be set
// from its text form.
void set_int_cvar(const char* name, int value) {
  CVar* var = findCVar(name);
  if (!var) var = declareCVar(name, CVAR_INT, "0", 1, "");
  setFromText(*var, std::to_string(value).c_str());
}

}  // namespace

// The true argument to read asks for the header only; on failure the stage keeps ok false and all
// fields zero.
stage read_stage(const std::vector<unsigned char>& bytes) {
  stage st;
  swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
  st.ok = def->read(memory_file(bytes), true);
  if (!st.ok) return st;
  st.width = int(def->get_width_pixels());
  st.height = int(def->get_height_pixels());
  st.frame_rate = def->get_frame_rate();
  st.frame_count = def->get_frame_count();
  return st;
}

// Each side is the rounded product, clamped to 1..k_max_side: 550 at scale 1.5 gives 825, scale 0
// or NaN gives 1, and 10000 at scale 1 gives 8192.
void picture_size(const stage& st, float scale, int* width, int* height) {
  auto side = [scale](int pixels) {
    double v = std::round(double(pixels) * double(scale));
    if (!(v >= 1)) return 1;
    return v > k_max_side ? k_max_side : int(v);
  };
  *width = side(st.width);
  *height = side(st.height);
}

bool pointer_before(const std::vector<pointer_event>& events, int frame, pointer* p) {
  bool changed = false;
  if (p->buttons) {   // only a click presses, for one advance
    p->buttons = 0;
    changed = true;
  }
  // Every event for this advance applies in order, so the last one decides both position and
  // buttons: a click followed by a move leaves the buttons up.
  for (const pointer_event& e : events) {
    if (e.frame != frame) continue;
    p->x = e.x;
    p->y = e.y;
    p->buttons = e.kind == pointer_event::click ? 1 : 0;
    changed = true;
  }
  return changed;
}

// Scales by far_edge/20 movie pixels per stage pixel. With x_max 22000 twips and a 550-pixel
// stage, pixel 275 becomes 275 * 22000 / 20 / 550 = 550; a stage of zero pixels returns the pixel
// unchanged.
int stage_to_movie(int pixel, float far_edge_twips, int stage_pixels) {
  if (stage_pixels <= 0) return pixel;
  const double v = std::round(double(pixel) * far_edge_twips / 20.0 / stage_pixels);
  constexpr double limit = 1e9;   // far outside any stage, still an int
  // The clamp keeps the conversion to int defined for huge inputs.
  return int(v < -limit ? -limit : v > limit ? limit : v);
}

void print_trace(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void print_log(bool, const char* text) {
  if (swf::log_is_trace()) return;   // print_trace has it, whole
  // Messages get a line end when they lack one.
  const size_t n = std::strlen(text);
  std::fputs(text, stderr);
  if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
}

// "a/b/c.swf" gives "a/b/", and "c.swf" gives "".
std::string folder_of(const std::string& movie_path) {
  const size_t slash = movie_path.find_last_of('/');
  return slash == std::string::npos ? std::string() : movie_path.substr(0, slash + 1);
}

void use_logical_size(int width, int height) {
  set_int_cvar("d_windowWidth", width);
  set_int_cvar("d_windowHeight", height);
  if (SDL_Window* window = render::displayState().window) SDL_SetWindowSize(window, width, height);
}

// Global player state is set up first and then undone in reverse order at the end, with full
// fidelity restored to its value from before the call.
int play_movie(const std::vector<unsigned char>& bytes, const options& o) {
  const bool fidelity_before = swf::get_full_fidelity();
  swf::set_full_fidelity(o.full_fidelity);
  swf::render_handler* rh = swf::create_render_handler_ogl();
  rh->initialize();
  rh->set_antialiasing(true);
  swf::set_render_handler(rh);
  static swf::handler_mask_renderer masks;
  swf::set_mask_renderer(&masks);
  swf::engine_texture_bridge bridge;   // bitmaps become engine textures
  swf::set_texture_bridge(&bridge);

  int status = 0;
  {
    swf::install_action_interpreter();
    swf::install_builtin_classes();
    swf::gc_ptr<swf::player> p = new swf::player;
    g_folder = o.folder;
    g_quit_requested = false;
    if (!o.folder.empty()) p->set_workdir(o.folder.c_str());
    swf::register_file_opener_callback(o.folder.empty() ? nullptr : folder_opener);
    swf::register_fscommand_callback(note_fscommand);
    swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
    def->read(memory_file(bytes));
    const bool white = !sets_background(*def);
    swf::gc_ptr<swf::root> r = new swf::root(p.get(), def.get());
    // A zero or negative frame rate falls back to 30 advances per second.
    const float rate = def->get_frame_rate() > 0 ? def->get_frame_rate() : 30.0f;
    const swf::rect& frame = def->get_frame_rect();
    const int stage_w = int(def->get_width_pixels()), stage_h = int(def->get_height_pixels());
    pointer told;   // what the root was told last
    // Advance i uses the events scheduled for i + 1. The root is notified only when the pointer
    // changes, and it gets the previous button state alongside the new one.
    for (int i = 0; i < o.frames; ++i) {
      pointer now = told;
      if (pointer_before(o.pointer_events, i + 1, &now)) {
        r->notify_mouse_state(stage_to_movie(now.x, frame.x_max, stage_w),
                              stage_to_movie(now.y, frame.y_max, stage_h), now.buttons, told.buttons);
        told = now;
      }
      r->advance(1.0f / rate);
      draw_frame(r.get(), rh, def.get(), white);
      // A quit request still lets the frame of that advance be drawn before the loop stops.
      if (g_quit_requested) break;
    }
    // With no advances, the movie's first frame is drawn once so that a picture exists.
    if (o.frames == 0) draw_frame(r.get(), rh, def.get(), white);
    if (o.png && !render::saveScreenshotPng(o.png)) {
      std::fprintf(stderr, "swfplay: cannot write %s\n", o.png);
      status = 1;
    }
  }
  swf::register_fscommand_callback(nullptr);
  swf::register_file_opener_callback(nullptr);
  g_loaded.clear();
  swf::set_texture_bridge(nullptr);
  swf::set_mask_renderer(nullptr);
  swf::set_render_handler(nullptr);
  delete rh;
  swf::set_full_fidelity(fidelity_before);
  return status;
}

}  // namespace swfplay
