// libFuzzer target: arbitrary bytes loaded as a movie and played through the
// display list for 30 frames, with the pointer and button moving and a jump
// back in time, so placement, removal, reverse execution and the mouse
// state machine all see malformed timelines.
//
// Seeds: run it on a copy of the shared SWF corpus movies.
#include <cstddef>
#include <cstdint>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  swf::register_log_callback(nullptr);
  swf::gc_ptr<swf::player> p = new swf::player;
  swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
  def->read(new swf::base_file(swf::base_file::memory_buffer, int(size), data));
  swf::gc_ptr<swf::root> r = new swf::root(p.get(), def.get());
  swf::sprite_instance* movie = r->get_root_movie();
  movie->set_play_state(swf::PLAY, true);
  int last = 0;
  for (int i = 0; i < 30; ++i) {
    int buttons = (i / 3) % 2;
    r->notify_mouse_state((i * 37) % 300, (i * 53) % 300, buttons, last);
    last = buttons;
    r->advance(1.0f / 30);
    if (i == 15) movie->goto_frame(movie->get_current_frame() / 2);
    r->display();
  }
  return 0;
}
