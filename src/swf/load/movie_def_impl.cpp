/*
 * Builds a movie definition from a SWF file and answers lookups on it. read checks the header,
 * swaps in an inflating stream for compressed files, reads the frame values and sizes the
 * per-frame tag lists. It then runs the shared tag loop, which calls back into the add_* methods.
 * show_frame advances m_loading_frame, and add_execute_tag, add_init_action and add_frame_name
 * file their data under that frame. Lookups check bounds or keys and return null or false when
 * nothing matches.
 */
#include "swf/load/movie_def_impl.h"

#include <memory>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/load/execute_tags.h"
#include "swf/format/inflater.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"
#include "swf/load/tag_loaders.h"

namespace swf {

namespace {
// These are the first three bytes read little-endian: FWS for a plain file and CWS for a
// zlib-compressed one. The fourth byte is the version.
constexpr uint32_t SIG_FWS = 'F' | ('W' << 8) | ('S' << 16);
constexpr uint32_t SIG_CWS = 'C' | ('W' << 8) | ('S' << 16);
}  // namespace

movie_def_impl::movie_def_impl() = default;

movie_def_impl::~movie_def_impl() {
  // Any code that checks is_loading_cancelled while the object is torn down sees the movie as
  // cancelled.
  m_cancel_loading = true;
  delete_frame_tags();
  delete m_jpeg_tables;
}

void movie_def_impl::delete_frame_tags() {
  // Tags are raw pointers owned by these lists. Both lists are freed and then emptied, so no freed
  // pointer is left behind.
  for (frame_tags& frame : m_playlist)
    for (execute_tag* tag : frame) delete tag;
  for (frame_tags& frame : m_init_action_list)
    for (execute_tag* tag : frame) delete tag;
  m_playlist.clear();
  m_init_action_list.clear();
}

// Reads the signature and length; for compressed files *stream becomes the
// inflating stream. Returns false for a file that is no SWF movie.
bool movie_def_impl::read_header(base_file* in, int* end_position, base_file** stream) {
  int start = in->get_position();
  uint32_t header = in->read_le32();
  uint32_t file_length = in->read_le32();
  // The low 24 bits are the signature and the high 8 bits the version; for example, a fourth byte
  // of 10 gives version 10.
  uint32_t signature = header & 0xFFFFFF;
  if (signature != SIG_FWS && signature != SIG_CWS) {
    log_error("swf::movie_def_impl::read() -- file does not start with a SWF header!\n");
    return false;
  }
  m_version = int(header >> 24);
  SWF_TRACE_PARSE("version = %d, file_length = %d\n", m_version, int(file_length));
  // The length is clamped to the largest int so the int positions computed below cannot overflow.
  int64_t length = file_length > 0x7FFFFFFFu ? 0x7FFFFFFF : int64_t(file_length);
  *stream = in;
  // In a compressed file the length covers the inflated data plus the 8 header bytes already read,
  // so a length of 1000 gives an end position of 992 in the inflated stream.
  if (signature == SIG_CWS) {
    SWF_TRACE_PARSE("file is compressed.\n");
    *stream = make_inflater(in);
    *end_position = int(length - 8);
  } else {
    // For a plain file the end is the start position plus the length; for example, start 0 and
    // length 5000 give 5000.
    int64_t end = start + length;
    *end_position = int(end > 0x7FFFFFFF ? 0x7FFFFFFF : end);
  }
  return true;
}

void movie_def_impl::read_frame_values(swf_stream* str) {
  m_frame_size.read(str);
  // The rate is 8.8 fixed point, so 6144 gives 24 frames per second.
  m_frame_rate = str->read_u16() / 256.0f;
  m_frame_count = str->read_u16();
  // A zero frame count is raised to 1 so the playlist always has at least one frame to put tags
  // in.
  if (m_frame_count < 1) m_frame_count = 1;
  SWF_TRACE_PARSE("xmin = %g, ymin = %g, xmax = %g, ymax = %g\n", m_frame_size.x_min / 20.0,
                  m_frame_size.y_min / 20.0, m_frame_size.x_max / 20.0, m_frame_size.y_max / 20.0);
  SWF_TRACE_PARSE("frame rate = %f, frames = %d\n", m_frame_rate, m_frame_count);
}

bool movie_def_impl::read(base_file* in, bool header_only) {
  int end = 0;
  base_file* stream = nullptr;
  if (!read_header(in, &end, &stream)) {
    // read owns in and deletes it on every path, including this failure.
    delete in;
    return false;
  }
  bool ok = true;
  {
    // This scope ends the swf_stream before the streams under it are deleted.
    swf_stream str(stream);
    str.set_limit(end);
    read_frame_values(&str);
    // If the header ran past the limit, ok is false and the definition is marked as having no
    // header.
    ok = !str.overrun();
    m_has_header = ok;
    if (!header_only) {
      // The lists are sized before the tag loop because add_execute_tag and add_init_action drop
      // tags for frames outside these sizes.
      m_playlist.resize(m_frame_count);
      m_init_action_list.resize(m_frame_count);
      m_loaded_bytes = read_tag_loop(&str, this, end, false);
    }
  }
  // The JPEG tables are only needed while tags are read, so they are freed once reading ends.
  delete m_jpeg_tables;
  m_jpeg_tables = nullptr;
  // The inflater is deleted only when it is a separate object from in.
  if (stream != in) delete stream;
  delete in;
  return ok;
}

// Converts twips to whole pixels, rounding half up; for example, 6410 twips give 321.
float movie_def_impl::get_width_pixels() const { return float(int(m_frame_size.width() / 20.0f + 0.5f)); }
float movie_def_impl::get_height_pixels() const { return float(int(m_frame_size.height() / 20.0f + 0.5f)); }

void movie_def_impl::visit_imported_movies(import_visitor visitor, void* user) {
  // Each distinct source URL is visited once, in the order of its first import.
  hash<base_string, int, string_hash> seen;
  for (const import_info& info : m_imports) {
    if (seen.contains(info.m_source_url)) continue;
    seen.set(info.m_source_url, 1);
    visitor(info.m_source_url.c_str(), user);
  }
}

bitmap_info* movie_def_impl::get_bitmap_info(int index) const {
  return index >= 0 && index < m_bitmap_list.size() ? m_bitmap_list[index].get() : nullptr;
}

const frame_tags* movie_def_impl::get_playlist(int frame) const {
  return frame >= 0 && frame < m_playlist.size() ? &m_playlist[frame] : nullptr;
}

const frame_tags* movie_def_impl::get_init_actions(int frame) const {
  return frame >= 0 && frame < m_init_action_list.size() ? &m_init_action_list[frame] : nullptr;
}

character_def* movie_def_impl::get_exported_resource(const base_string& name) const {
  gc_ptr<character_def> def;
  return m_exports.get(name, &def) ? def.get() : nullptr;
}

character_def* movie_def_impl::get_character_def(int id) const {
  gc_ptr<character_def> def;
  return m_characters.get(id, &def) ? def.get() : nullptr;
}

bool movie_def_impl::get_labeled_frame(const base_string& label, int* frame) const {
  return m_named_frames.get(label, frame);
}

bool movie_def_impl::get_frame_label(int frame, base_string* label) const {
  // This is a linear search over the labels. When one frame has several labels, the first one the
  // hash iteration reaches is returned.
  for (const auto& e : m_named_frames) {
    if (e.second == frame) {
      if (label) *label = e.first;
      return true;
    }
  }
  return false;
}

void movie_def_impl::add_symbol_class(int id, const base_string& name) { m_symbol_classes.set(id, name); }
void movie_def_impl::add_scene(int offset, const base_string& name) { m_scenes.set(offset, name); }
void movie_def_impl::add_scene_frame_label(int frame, const base_string& label) {
  m_scene_frame_labels.set(frame, label);
}

// Only the latest raw block and its name are kept. A parsed block is appended only when parsing
// succeeds.
void movie_def_impl::add_abc(const base_string& name, const membuf& block) {
  m_abc_name = name;
  m_abc = block;
  gc_ptr<abc_def> parsed = new abc_def;
  if (parsed->read(static_cast<const uint8_t*>(block.data()), block.size(), get_verbose_parse()))
    m_abc_blocks.push_back(parsed);
}

void movie_def_impl::add_character(int id, character_def* def) {
  m_characters.set(id, gc_ptr<character_def>(def));
}

// Control tags after the last declared frame have no frame to go to.
void movie_def_impl::add_execute_tag(execute_tag* tag) {
  // m_loading_frame can pass the last declared frame when there are more ShowFrame tags than
  // frames.
  if (m_loading_frame < 0 || m_loading_frame >= m_playlist.size()) {
    delete tag;
    return;
  }
  m_playlist[m_loading_frame].push_back(tag);
}

void movie_def_impl::add_init_action(int, execute_tag* tag) {
  if (m_loading_frame < 0 || m_loading_frame >= m_init_action_list.size()) {
    delete tag;
    return;
  }
  m_init_action_list[m_loading_frame].push_back(tag);
}

// The label names the frame being loaded now; a repeated label moves to the newer frame.
void movie_def_impl::add_frame_name(const base_string& name) { m_named_frames.set(name, m_loading_frame); }

void movie_def_impl::set_jpeg_loader(jpeg_tables* tables) {
  // Takes ownership of tables and frees any earlier set.
  delete m_jpeg_tables;
  m_jpeg_tables = tables;
}

bitmap_character_def* movie_def_impl::get_bitmap_character(int id) const {
  gc_ptr<bitmap_character_def> ch;
  return m_bitmap_characters.get(id, &ch) ? ch.get() : nullptr;
}

void movie_def_impl::add_bitmap_character(int id, bitmap_character_def* ch) {
  // Because the general dictionary is written only when the id is free, an earlier character with
  // the same id keeps that slot.
  m_bitmap_characters.set(id, gc_ptr<bitmap_character_def>(ch));
  // A bitmap can also be placed like any character.
  if (!m_characters.contains(id)) m_characters.set(id, gc_ptr<character_def>(ch));
}

void movie_def_impl::export_resource(const base_string& name, character_def* def) {
  m_exports.set(name, gc_ptr<character_def>(def));
}

void movie_def_impl::add_import(const base_string& source_url, int id, const base_string& symbol) {
  import_info info;
  info.m_source_url = source_url;
  info.m_character_id = id;
  info.m_symbol = symbol;
  m_imports.push_back(info);
}

void movie_def_impl::add_bitmap_info(bitmap_info* bi) { m_bitmap_list.push_back(gc_ptr<bitmap_info>(bi)); }

void movie_def_impl::add_imported_movie(movie_definition_sub* source) {
  m_import_sources.push_back(gc_ptr<movie_definition_sub>(source));
}

// Cache file: "gsc", version 6, then (u16 id, the character's own data)
// records until the id 0xFFFF.
static constexpr int CACHE_VERSION = 6;

void movie_def_impl::output_cached_data(base_file* out, const cache_options& options) {
  out->write_bytes("gsc", 3);
  out->write_byte(CACHE_VERSION);
  for (const auto& e : m_characters) {
    // Records follow the hash's iteration order, which is safe because each record carries its own
    // id.
    out->write_le16(uint16_t(e.first));
    e.second->output_cached_data(out, options);
  }
  out->write_le16(0xFFFF);
}

void movie_def_impl::input_cached_data(base_file* in) {
  char header[3] = {};
  in->read_bytes(header, 3);
  // A file with the wrong tag or version is ignored as a whole, and the loaded movie stays as it
  // is.
  if (header[0] != 'g' || header[1] != 's' || header[2] != 'c') {
    log_error("cache file does not have the correct format; skipping\n");
    return;
  }
  int version = in->read_byte();
  if (version != CACHE_VERSION) {
    log_error("cached data is version %d, but we require version %d; skipping\n", version, CACHE_VERSION);
    return;
  }
  for (;;) {
    // The stream is checked before every record so a broken file stops before its id is used.
    if (in->get_error() != 0) {
      log_error("error reading cache file (characters); skipping\n");
      return;
    }
    if (in->get_eof()) {
      log_error("unexpected eof reading cache file (characters); skipping\n");
      return;
    }
    int id = in->read_le16();
    // 0xFFFF ends the records, so no character with that id can be stored in the cache.
    if (id == 0xFFFF) return;
    character_def* def = get_character_def(id);
    // The length of an unknown record cannot be known, so everything after it is abandoned.
    if (!def) {
      log_error("sync error in cache file (reading characters)!  Skipping rest of cache data.\n");
      return;
    }
    def->input_cached_data(in);
  }
}

}  // namespace swf
