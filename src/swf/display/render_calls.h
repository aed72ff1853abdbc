// The drawing calls the display list makes besides asking definitions to
// draw: stencil masks for clip depths and setMask. The render handler
// implements them; without one they do nothing.
#pragma once

namespace swf {

class mask_renderer {
 public:
  virtual ~mask_renderer() = default;
  virtual void begin_submit_mask() {}
  virtual void end_submit_mask() {}
  virtual void disable_mask() {}
};

void set_mask_renderer(mask_renderer* r);   // not owned; null for none
mask_renderer* get_mask_renderer();

// Helpers that do nothing without a renderer.
void begin_submit_mask();
void end_submit_mask();
void disable_mask();

// The bound of r after transforming its corners by m.
struct matrix;
struct rect;
rect transform_rect(const matrix& m, const rect& r);

}  // namespace swf
