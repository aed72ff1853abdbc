// Test fixture: movies built with swfbuild, loaded from memory, played
// through a root. Action blocks are not interpreted; the recording runner
// notes the text of each block's first Push so tests can see which blocks
// ran (blocks are made with swfbuild's trace("name")).
#pragma once
#include <string>
#include <vector>

#include "swf/format/action_buffer.h"
#include "swf/base/base_file.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swfbuild/Movie.h"

namespace swf::test {

inline std::vector<std::string>& ran_actions() {
  static std::vector<std::string> log;
  return log;
}

// The string of a block that starts with Push(string).
inline std::string first_push_text(const action_buffer* buf) {
  const unsigned char* d = buf->data();
  int n = buf->size();
  if (n < 5 || d[0] != 0x96 || d[3] != 0) return "?";
  std::string text;
  for (int i = 4; i < n && d[i]; ++i) text += char(d[i]);
  return text;
}

inline void recording_runner(action_buffer* buf, as_environment*, character*) {
  ran_actions().push_back(first_push_text(buf));
}

inline gc_ptr<movie_def_impl> load_movie(const swfbuild::Bytes& bytes) {
  gc_ptr<movie_def_impl> def = new movie_def_impl;
  def->read(new base_file(base_file::memory_buffer, int(bytes.size()), bytes.data()));
  return def;
}

// A red square shape of the given size in pixels, at the origin.
inline void define_square(swfbuild::Movie& m, uint16_t id, int size_px = 10) {
  swfbuild::Shape s;
  s.fill0(s.addFill(swfbuild::FillStyle::solid({255, 0, 0}))).rectangle(0, 0, swfbuild::px(size_px), swfbuild::px(size_px));
  m.defineShape(id, s);
}

inline swfbuild::Bytes trace_code(const std::string& name) {
  return swfbuild::Actions().trace(name).bytes();
}

struct stage {
  gc_ptr<player> the_player = new player;
  gc_ptr<movie_def_impl> def;
  gc_ptr<root> the_root;
  swfbuild::Bytes bytes;   // the file stays alive while the definition reads it

  explicit stage(const swfbuild::Movie& m) : bytes(m.bytes()) {
    ran_actions().clear();
    set_action_runner(recording_runner);
    def = load_movie(bytes);
    the_root = new root(the_player.get(), def.get());
  }
  ~stage() {
    set_action_runner(nullptr);
    the_root = nullptr;
  }

  sprite_instance* movie() const { return the_root->get_root_movie(); }
  character* child(const char* name) const {
    return movie()->get_character_by_name(name, true, nullptr);
  }
  sprite_instance* clip(const char* name) const {
    character* ch = child(name);
    return ch && ch->is(AS_SPRITE) ? static_cast<sprite_instance*>(ch) : nullptr;
  }
  // The ids of the root's children in display order, as "id@depth".
  std::string layout(sprite_instance* clip = nullptr) const {
    const display_list& dl = (clip ? clip : movie())->get_display_list();
    std::string out;
    for (int i = 0; i < dl.size(); ++i) {
      if (!out.empty()) out += " ";
      out += std::to_string(dl.get(i)->get_id()) + "@" + std::to_string(dl.get(i)->get_depth());
    }
    return out;
  }
};

}  // namespace swf::test
