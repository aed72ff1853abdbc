// The headless play loop of swfplay, shared with the corpus test.
#include "swfplay/swfplay.h"

#include <cstdio>

#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GL.h"
#include "render/Texture.h"
#include "swf/base/base_file.h"
#include "swf/bitmap_info.h"
#include "swf/display/root.h"
#include "swf/image.h"
#include "swf/movie_def_impl.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/render/handler_mask_renderer.h"
#include "swf/render/render_handler_ogl.h"
#include "swf/vm/player.h"

namespace {

void draw_frame(swf::root* r, swf::render_handler* rh, const swf::movie_def_impl* def) {
  const swf::rgba& bg = r->get_background_color();
  glClearColor(bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  const swf::rect& f = def->get_frame_rect();
  rh->begin_display(bg, 0, 0, render::logicalWidth(), render::logicalHeight(), f.x_min, f.x_max, f.y_min, f.y_max);
  r->display();
  rh->end_display();
}

}  // namespace

int play_movie(const std::vector<unsigned char>& bytes, int frames, const char* png) {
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
    swf::gc_ptr<swf::player> p = new swf::player;
    swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
    def->read(new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data()));
    swf::gc_ptr<swf::root> r = new swf::root(p.get(), def.get());
    const float rate = def->get_frame_rate() > 0 ? def->get_frame_rate() : 30.0f;
    for (int i = 0; i < frames; ++i) {
      r->advance(1.0f / rate);
      draw_frame(r.get(), rh, def.get());
    }
    if (frames == 0) draw_frame(r.get(), rh, def.get());
    if (png && !render::saveScreenshotPng(png)) {
      std::fprintf(stderr, "swfplay: cannot write %s\n", png);
      status = 1;
    }
  }
  swf::set_texture_bridge(nullptr);
  swf::set_mask_renderer(nullptr);
  swf::set_render_handler(nullptr);
  delete rh;
  return status;
}

