/*
 * Holds one process-wide mask renderer and forwards the three mask calls to it, doing nothing
 * while none is set. transform_rect gives the axis-aligned bound of a rectangle after a matrix.
 */
#include "swf/display/render_calls.h"

#include <cmath>

#include "swf/format/types.h"

namespace swf {

namespace {
mask_renderer* s_mask_renderer = nullptr;
}

void set_mask_renderer(mask_renderer* r) { s_mask_renderer = r; }
mask_renderer* get_mask_renderer() { return s_mask_renderer; }

void begin_submit_mask() { if (s_mask_renderer) s_mask_renderer->begin_submit_mask(); }
void end_submit_mask() { if (s_mask_renderer) s_mask_renderer->end_submit_mask(); }
void disable_mask() { if (s_mask_renderer) s_mask_renderer->disable_mask(); }

rect transform_rect(const matrix& m, const rect& r) {
  // All four corners are needed because rotation or skew can make any of them extreme: a 0..10
  // square turned 90 degrees gives corners (0,0), (0,10), (-10,0), (-10,10), so x spans -10..0.
  point corners[4] = {
      m.transform(point(r.x_min, r.y_min)), m.transform(point(r.x_max, r.y_min)),
      m.transform(point(r.x_min, r.y_max)), m.transform(point(r.x_max, r.y_max)),
  };
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const point& p : corners) {
    x0 = std::fmin(x0, p.x);
    x1 = std::fmax(x1, p.x);
    y0 = std::fmin(y0, p.y);
    y1 = std::fmax(y1, p.y);
  }
  // Passed as x min, x max, y min, y max.
  return rect(x0, x1, y0, y1);
}

}  // namespace swf
