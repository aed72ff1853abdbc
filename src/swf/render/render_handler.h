// The one process-wide drawing interface of the SWF player.
//
// Shapes and morphs arrive as triangle lists, bitmaps as textured quads,
// edit-text borders as line strips and masks as stencil levels. The order of
// the virtual operations is part of the interface (callers elsewhere use them
// by position), so new operations go at the end.
#pragma once
#include <cstdint>

#include "swf/format/types.h"

namespace render { class Texture; }

namespace swf {

class bitmap_info;

class render_handler {
 public:
  virtual ~render_handler() = default;
  // Wraps an engine texture (taking over the caller's reference).
  virtual bitmap_info* make_bitmap_info(render::Texture* texture) { return nullptr; }

  virtual void begin_display(rgba background, int viewport_x, int viewport_y, int viewport_width,
                             int viewport_height, float x_min, float x_max, float y_min, float y_max) = 0;
  virtual void end_display() = 0;

  virtual void set_matrix(const matrix& m) = 0;
  virtual void set_color_transform(const color_transform& cx) = 0;

  // 16-bit signed x, y pairs in twips.
  virtual void draw_triangles(const int16_t* coords, int vertex_count) = 0;
  virtual void draw_line_strip(const int16_t* coords, int vertex_count) = 0;

  virtual void disable_fill(int side) = 0;
  virtual void set_fill_color(int side, rgba color) = 0;
  virtual void set_fill_bitmap(int side, bitmap_info* bi, const matrix& m, bool clamp) = 0;
  virtual void disable_line() = 0;
  virtual void set_line_color(rgba color) = 0;
  virtual void set_line_width(float width) = 0;

  virtual void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv,
                           rgba color) = 0;
  virtual void set_antialiasing(bool on) = 0;
  // Whether any stencil value in the window-pixel rectangle equals value.
  virtual bool stencil_contains(const rect& window_pixels, uint8_t value) = 0;

  virtual void push_mask() = 0;
  virtual void apply_mask() = 0;
  virtual void pop_mask() = 0;

  virtual bool rect_on_stage(const rect& r) = 0;
  virtual void initialize() = 0;

  // Reserved slots; nothing calls them.
  virtual void* reserved_22() { return nullptr; }
  virtual int   reserved_23() { return 0; }
  virtual void  reserved_24() {}
  virtual void  reserved_25() {}
  virtual void  reserved_26() {}

  // draw_bitmap with the colour transform applied to every texel. The
  // default modulates by the transformed white, which loses addends and
  // negative multipliers; handlers that can do better override it.
  virtual void draw_bitmap_transformed(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv,
                                       const color_transform& cx) {
    draw_bitmap(m, bi, coords, uv, cx.transform(rgba(255, 255, 255, 255)));
  }

  // Full fidelity's blend modes: what is drawn between begin_blend_layer
  // (when it answers true) and end_blend_layer goes into a layer that is
  // then composed onto the picture below with the PlaceObject3 blend mode.
  // Handlers without layers answer false and the clip draws as usual.
  virtual bool begin_blend_layer() { return false; }
  virtual void end_blend_layer(int blend_mode) {}
};

// The process-wide handler (not owned). While it is null every drawing
// request of the player is skipped.
void set_render_handler(render_handler* handler);
render_handler* get_render_handler();

}  // namespace swf
