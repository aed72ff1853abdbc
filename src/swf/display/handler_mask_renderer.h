// Connects the display list's mask calls to the process-wide render
// handler: submitting a mask pushes a stencil level, ending the submission
// applies it, disabling pops it. Header-only, so that only code that links
// the display library (the engine's player set-up) pulls it in:
//   static swf::handler_mask_renderer masks;
//   swf::set_mask_renderer(&masks);
#pragma once
#include "swf/display/render_calls.h"
#include "swf/render/render_handler.h"

namespace swf {

class handler_mask_renderer : public mask_renderer {
 public:
  void begin_submit_mask() override {
    if (render_handler* rh = get_render_handler()) rh->push_mask();
  }
  void end_submit_mask() override {
    if (render_handler* rh = get_render_handler()) rh->apply_mask();
  }
  void disable_mask() override {
    if (render_handler* rh = get_render_handler()) rh->pop_mask();
  }
};

}  // namespace swf
