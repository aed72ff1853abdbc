/*
 * Reads a DefineSprite body: its frame count, then its own control tags through the shared tag
 * loop, with this object as the target that add_* calls reach. The playlist and frame labels
 * belong to the sprite. Version, frame rate, characters and exports are taken from the owning
 * movie. Definitions, exports and init actions met inside the sprite are refused and released,
 * while gradient bitmaps are passed up to the movie.
 */
#include "swf/load/sprite_definition.h"

#include "swf/base/log.h"
#include "swf/load/execute_tags.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"
#include "swf/load/tag_loaders.h"

namespace swf {

sprite_definition::sprite_definition(movie_def_impl* m) : m_movie_def(m) {}

sprite_definition::~sprite_definition() {
  for (frame_tags& frame : m_playlist)
    for (execute_tag* tag : frame) delete tag;
}

void sprite_definition::read(swf_stream* in) {
  // The DefineSprite tag's end bounds the nested tag loop, so it cannot read into the tags that
  // follow.
  int end = in->get_tag_end_position();
  m_frame_count = in->read_u16();
  // A zero frame count is raised to 1 so control tags always have a frame to go to.
  if (m_frame_count < 1) m_frame_count = 1;
  SWF_TRACE_PARSE("  frames = %d\n", m_frame_count);
  // The playlist is sized before the loop because add_execute_tag drops tags for frames outside
  // it.
  m_playlist.resize(m_frame_count);
  read_tag_loop(in, this, end, true);
  SWF_TRACE_PARSE("  -- sprite END --\n");
}

int sprite_definition::get_version() const {
  // Without an owning movie this falls back to version 0, and get_frame_rate below falls back to
  // 30.
  movie_def_impl* m = m_movie_def.get();
  return m ? m->get_version() : 0;
}

float sprite_definition::get_frame_rate() const {
  movie_def_impl* m = m_movie_def.get();
  return m ? m->get_frame_rate() : 30.0f;
}

const frame_tags* sprite_definition::get_playlist(int frame) const {
  return frame >= 0 && frame < m_playlist.size() ? &m_playlist[frame] : nullptr;
}

character_def* sprite_definition::get_exported_resource(const base_string& name) const {
  movie_def_impl* m = m_movie_def.get();
  return m ? m->get_exported_resource(name) : nullptr;
}

character_def* sprite_definition::get_character_def(int id) const {
  movie_def_impl* m = m_movie_def.get();
  return m ? m->get_character_def(id) : nullptr;
}

bitmap_character_def* sprite_definition::get_bitmap_character(int id) const {
  movie_def_impl* m = m_movie_def.get();
  return m ? m->get_bitmap_character(id) : nullptr;
}

bool sprite_definition::get_labeled_frame(const base_string& label, int* frame) const {
  return m_named_frames.get(label, frame);
}

bool sprite_definition::get_frame_label(int frame, base_string* label) const {
  // This is a linear search; with several labels on one frame, the first one the hash iteration
  // reaches is returned.
  for (const auto& e : m_named_frames) {
    if (e.second == frame) {
      if (label) *label = e.first;
      return true;
    }
  }
  return false;
}

// Definitions inside a sprite are refused; the refused object is released.
void sprite_definition::add_character(int, character_def* def) {
  gc_ptr<character_def> drop(def);
  log_error("add_character tag appears in sprite tags!\n");
}

void sprite_definition::add_bitmap_character(int, bitmap_character_def* ch) {
  gc_ptr<bitmap_character_def> drop(ch);
  log_error("add_bc appears in sprite tags!\n");
}

void sprite_definition::export_resource(const base_string&, character_def* def) {
  gc_ptr<character_def> drop(def);
  log_error("can't export from sprite\n");
}

void sprite_definition::add_init_action(int, execute_tag* tag) {
  // Only the movie keeps init actions, so a sprite deletes the tag it receives.
  delete tag;
  log_error("sprite_definition::add_init_action called!  Ignored.\n");
}

void sprite_definition::add_bitmap_info(bitmap_info* bi) {
  // Gradient bitmaps of styles read inside a sprite belong to the movie.
  if (movie_def_impl* m = m_movie_def.get()) m->add_bitmap_info(bi);
  else gc_ptr<bitmap_info> drop(bi);
}

void sprite_definition::add_execute_tag(execute_tag* tag) {
  if (m_loading_frame < 0 || m_loading_frame >= m_playlist.size()) {
    delete tag;   // control tags after the last declared frame are dropped
    return;
  }
  m_playlist[m_loading_frame].push_back(tag);
}

void sprite_definition::add_frame_name(const base_string& name) {
  // The label goes to the sprite's frame being loaded now; a repeated label moves to the newer
  // frame.
  m_named_frames.set(name, m_loading_frame);
}

}  // namespace swf
