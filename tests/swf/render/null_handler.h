// A render handler that draws nothing; tests override what they watch.
#pragma once

#include "swf/render/render_handler.h"

namespace swf {

// Every override does nothing or returns a fixed answer, so a test can derive from it, override
// only the calls it wants to record, and still hand a complete handler to the engine.
class null_handler : public render_handler {
 public:
  void begin_display(rgba, int, int, int, int, float, float, float, float) override {}
  void end_display() override {}
  void set_matrix(const matrix&) override {}
  void set_color_transform(const color_transform&) override {}
  void draw_triangles(const int16_t*, int) override {}
  void draw_line_strip(const int16_t*, int) override {}
  void disable_fill(int) override {}
  void set_fill_color(int, rgba) override {}
  void set_fill_bitmap(int, bitmap_info*, const matrix&, bool) override {}
  void disable_line() override {}
  void set_line_color(rgba) override {}
  void set_line_width(float) override {}
  void draw_bitmap(const matrix&, bitmap_info*, const rect&, const rect&, rgba) override {}
  void set_antialiasing(bool) override {}
  // Always answers false, so no rect ever counts as held by the stencil at any level.
  bool stencil_contains(const rect&, uint8_t) override { return false; }
  void push_mask() override {}
  void apply_mask() override {}
  void pop_mask() override {}
  // Always answers true, so every rect counts as on stage.
  bool rect_on_stage(const rect&) override { return true; }
  void initialize() override {}
};

}  // namespace swf
