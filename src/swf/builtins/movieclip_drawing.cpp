// The drawing methods of movie clips: a pen on the clip's canvas, whose
// shapes are tessellated and drawn like loaded shapes, over the children.
#include <cmath>

#include "swf/builtins/builtin_util.h"
#include "swf/display/sprite_instance.h"
#include "swf/define/shape.h"

namespace swf {

namespace {

using namespace builtins;

constexpr float TWIPS = 20.0f;

canvas* this_canvas(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  return s ? s->get_canvas(true) : nullptr;
}

// A pixel coordinate argument in twips; NaN and infinities become 0, and
// values are kept within what a float holds comfortably.
float coord(const fn_call& fn, int i) {
  double v = arg_number(fn, i);
  if (!std::isfinite(v)) return 0;
  if (v > 1e7) v = 1e7;
  if (v < -1e7) v = -1e7;
  return float(v * TWIPS);
}

rgba rgb_of(double v, uint8_t alpha) {
  // The colour is the number's low 32 bits; fmod keeps huge values in range.
  uint32_t c = std::isfinite(v) ? uint32_t(int64_t(std::fmod(v, 4294967296.0))) : 0;
  return rgba(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), alpha);
}

void mc_begin_fill(const fn_call& fn) {
  if (canvas* c = this_canvas(fn)) c->begin_fill(rgb_of(fn.nargs > 0 ? arg_number(fn, 0) : 0, 255));
}

void mc_end_fill(const fn_call& fn) {
  if (canvas* c = this_canvas(fn)) c->end_fill();
}

void mc_move_to(const fn_call& fn) {
  if (fn.nargs < 2) return;
  if (canvas* c = this_canvas(fn)) c->move_to(coord(fn, 0), coord(fn, 1));
}

void mc_line_to(const fn_call& fn) {
  if (fn.nargs < 2) return;
  if (canvas* c = this_canvas(fn)) c->line_to(coord(fn, 0), coord(fn, 1));
}

void mc_curve_to(const fn_call& fn) {
  if (fn.nargs < 4) return;
  if (canvas* c = this_canvas(fn)) c->curve_to(coord(fn, 0), coord(fn, 1), coord(fn, 2), coord(fn, 3));
}

// lineStyle([width[, rgb[, alpha]]]): width in pixels limited to [0, 255],
// alpha 0-100.
void mc_line_style(const fn_call& fn) {
  canvas* c = this_canvas(fn);
  if (!c) return;
  if (fn.nargs < 1 || arg(fn, 0).is_undefined()) {
    c->no_line_style();
    return;
  }
  double width = arg_number(fn, 0);
  width = !(width > 0) ? 0 : width > 255 ? 255 : width;
  double alpha = fn.nargs > 2 ? arg_number(fn, 2) : 100;
  alpha = !(alpha > 0) ? 0 : alpha > 100 ? 100 : alpha;
  c->line_style(float(width * TWIPS), rgb_of(fn.nargs > 1 ? arg_number(fn, 1) : 0,
                                              uint8_t(std::lround(alpha * 2.55))));
}

void mc_clear(const fn_call& fn) {
  if (sprite_instance* s = this_sprite(fn)) s->clear_canvas();
}

}  // namespace

void fill_drawing_methods(member_hash& t) {
  add_method(t, "beginFill", mc_begin_fill);
  add_method(t, "endFill", mc_end_fill);
  add_method(t, "moveTo", mc_move_to);
  add_method(t, "lineTo", mc_line_to);
  add_method(t, "curveTo", mc_curve_to);
  add_method(t, "lineStyle", mc_line_style);
  add_method(t, "clear", mc_clear);
}

}  // namespace swf
