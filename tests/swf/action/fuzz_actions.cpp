// libFuzzer target: arbitrary bytes as the action code of a minimal movie
// (a frame script beside a named clip), played for a few frames with a
// small time budget per script run, so that every action sees malformed
// operands, short stacks, wild branches and endless loops.
#include <cstddef>
#include <cstdint>

#include "swf/action/action.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/load/movie_def_impl.h"
#include "swfbuild/Movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  swf::register_log_callback(nullptr);
  swf::install_action_interpreter();
  swf::set_action_time_limit(0.01);

  swfbuild::Sprite clip;
  clip.showFrame().showFrame();
  swfbuild::Movie m;
  m.defineSprite(1, clip);
  swfbuild::Place place = swfbuild::Place::add(1, 1);
  place.name = "mc";
  m.place(place);
  m.doAction(swfbuild::Bytes(data, data + size)).showFrame();
  m.doAction(swfbuild::Bytes(data, data + size)).showFrame();
  swfbuild::Bytes bytes = m.bytes();

  swf::gc_ptr<swf::player> p = new swf::player;
  swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
  def->read(new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data()));
  swf::gc_ptr<swf::root> r = new swf::root(p.get(), def.get());
  for (int i = 0; i < 4; ++i) r->advance(1.0f / 30);
  return 0;
}
