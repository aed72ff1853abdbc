/*
 * Stores the process-wide handler pointer; setting it neither owns nor frees any handler.
 */
#include "swf/render/render_handler.h"

namespace swf {

namespace {
render_handler* s_handler = nullptr;
}

void set_render_handler(render_handler* handler) { s_handler = handler; }
render_handler* get_render_handler() { return s_handler; }

}  // namespace swf
