/*
 * Turns the tags of a movie or sprite into definitions and execute tags. read_tag_loop opens each
 * tag, looks up a loader for its code in the process-wide table s_loaders, calls it with the
 * stream and the definition being filled, then closes the tag. Each loader reads the tag body and
 * passes the result on through the definition's add_* methods. The table is built once by
 * ensure_loaders_registered and removed by clear_tag_loaders. DefineSprite bodies are read from
 * inside a loader, and s_sprite_nesting limits how deep that reading may go.
 */
#include "swf/load/tag_loaders.h"

#include <cstdio>
#include <memory>

#include "swf/format/action_listing.h"
#include "swf/base/hash.h"
#include "swf/base/log.h"
#include "swf/define/bitmap_character.h"
#include "swf/define/button.h"
#include "swf/load/execute_tags.h"
#include "swf/define/morph.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swf/define/shape.h"
#include "swf/load/sprite_definition.h"
#include "swf/format/swf_stream.h"
#include "swf/load/tag_loaders_assets.h"
#include "swf/define/text.h"

namespace swf {
namespace {

// Created on the first register_tag_loader call. clear_tag_loaders deletes it, and
// ensure_loaders_registered builds it again whenever it is absent.
hash<int, loader_function>* s_loaders = nullptr;
// Counts the DefineSprite reads now in progress. sprite_loader raises it before def->read and
// lowers it afterwards.
int s_sprite_nesting = 0;

// Registered for codes whose body is ignored. read_tag_loop still calls close_tag after it, as it
// does after every loader.
void null_loader(swf_stream*, int, movie_definition_sub*) {}

void place_object_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  // Serves codes 4, 26 and 70. tag_type and the movie version go to read so that it can tell the
  // layouts apart.
  auto* tag = new place_object_2;
  tag->read(in, tag_type, m->get_version());
  m->add_execute_tag(tag);
}

void remove_object_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  auto* tag = new remove_object_2;
  tag->read(in, tag_type);
  SWF_TRACE_PARSE("  remove_object_2(%d)\n", tag->m_depth);
  m->add_execute_tag(tag);
}

void set_background_color_loader(swf_stream* in, int, movie_definition_sub* m) {
  auto* tag = new set_background_color;
  tag->read(in);
  m->add_execute_tag(tag);
}

void jpeg_tables_loader(swf_stream* in, int, movie_definition_sub* m) {
  // A JPEGTables tag with an empty body sets the JPEG loader to null rather than to an empty
  // table.
  if (in->remaining() <= 0) {
    m->set_jpeg_loader(nullptr);
    return;
  }
  auto* tables = new jpeg_tables;
  unsigned char chunk[1024];
  while (in->remaining() > 0) {
    // Copies the rest of the tag in chunks of at most 1024 bytes. For example, 2500 bytes
    // remaining are read as 1024, 1024 and 452.
    int n = in->remaining() < int(sizeof(chunk)) ? in->remaining() : int(sizeof(chunk));
    in->read_bytes(chunk, n);
    tables->m_data.append(chunk, n);
  }
  m->set_jpeg_loader(tables);
}

void do_action_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  SWF_TRACE_PARSE("tag %d: do_action_loader\n", tag_type);
  SWF_TRACE_ACTION("-------------- actions in frame %d\n", m->get_loading_frame());
  auto* tag = new do_action;
  tag->read(in);
  if (get_verbose_action()) log_action_listing(tag->m_buf.get());
  m->add_execute_tag(tag);
}

void do_init_action_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  // The sprite id comes before the action bytes. The tag goes to add_init_action under that id
  // instead of to the current frame.
  int sprite_id = in->read_u16();
  SWF_TRACE_PARSE("  tag %d: do_init_action_loader\n", tag_type);
  SWF_TRACE_ACTION("  -- init actions for sprite %d\n", sprite_id);
  auto* tag = new init_action;
  tag->m_sprite_id = sprite_id;
  tag->m_buf = new action_buffer;
  tag->m_buf->read(in);
  if (get_verbose_action()) log_action_listing(tag->m_buf.get());
  m->add_init_action(sprite_id, tag);
}

void sprite_loader(swf_stream* in, int, movie_definition_sub* m) {
  int id = in->read_u16();
  SWF_TRACE_PARSE("  sprite\n  char id = %d\n", id);
  // Once MAX_SPRITE_NESTING (16) sprite reads are open, a further sprite is refused. Its id has
  // been read, but its body has not, and nothing is added under that id.
  if (s_sprite_nesting >= MAX_SPRITE_NESTING) {
    log_error("error: sprite %d nested too deeply; skipped\n", id);
    return;
  }
  movie_def_impl* movie = m->get_movie();
  // The definition is added under id only after its whole body has been read. Its nested tags
  // therefore go to def, not to m.
  gc_ptr<sprite_definition> def = new sprite_definition(movie);
  ++s_sprite_nesting;
  def->read(in);
  --s_sprite_nesting;
  m->add_character(id, def.get());
}

void frame_label_loader(swf_stream* in, int, movie_definition_sub* m) {
  base_string name;
  in->read_string(&name);
  m->add_frame_name(name);
}

void debugger_loader(swf_stream* in, int tag_type, movie_definition_sub*) {
  // Code 64 carries a 16-bit value before the string, and code 58 starts with the string. Both the
  // value and the string are read and dropped.
  if (tag_type == 64) in->read_u16();
  base_string password;
  in->read_string(&password);
}

void set_tab_index_loader(swf_stream* in, int, movie_definition_sub*) {
  // Two 16-bit values are read and dropped.
  in->read_u16();
  in->read_u16();
}

void file_attributes_loader(swf_stream* in, int, movie_definition_sub* m) {
  // One flags byte is read, then three more bytes are skipped.
  uint8_t flags = in->read_u8();
  in->skip_bytes(3);
  // Applied only when m is the movie itself and not a sprite inside it. Bits 0x10 and 0x08, in
  // that order, become the two arguments.
  if (movie_def_impl* movie = m->get_movie(); movie && movie == m)
    movie->set_file_attributes((flags & 0x10) != 0, (flags & 0x08) != 0);
}

void csm_text_settings_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  // The character must already be defined in m. A tag that comes before its definition is logged
  // and ignored.
  character_def* def = m->get_character_def(id);
  if (!def) {
    log_error("define_font_alignzones: can't find font w/ id %d\n", id);
    return;
  }
  def->read_csm_text_settings(in, tag_type);
}

void symbol_class_loader(swf_stream* in, int, movie_definition_sub* m) {
  int count = in->read_u16();
  // The loop ends early once in->overrun() is true, so a count larger than the data cannot keep it
  // reading.
  for (int i = 0; i < count && !in->overrun(); ++i) {
    int id = in->read_u16();
    base_string name;
    in->read_string(&name);
    SWF_TRACE_PARSE("  symbol_class_loader: charid = %d class = '%s'\n", id, name.c_str());
    m->add_symbol_class(id, name);
  }
}

void metadata_loader(swf_stream* in, int, movie_definition_sub*) {
  base_string text;
  in->read_string(&text);
}

void do_abc_loader(swf_stream* in, int, movie_definition_sub* m) {
  // The 32-bit flags are read and dropped.
  in->read_u32();   // flags
  base_string name;
  in->read_string(&name);
  SWF_TRACE_PARSE("\n doABC tag loader, abc_name = '%s'\n", name.c_str());
  membuf block;
  unsigned char chunk[1024];
  // Everything after the name, up to the end of the tag, forms the ABC block. It is copied in
  // chunks of at most 1024 bytes.
  while (in->remaining() > 0) {
    int n = in->remaining() < int(sizeof(chunk)) ? in->remaining() : int(sizeof(chunk));
    in->read_bytes(chunk, n);
    block.append(chunk, n);
  }
  m->add_abc(name, block);
}

void define_scene_loader(swf_stream* in, int, movie_definition_sub* m) {
  SWF_TRACE_PARSE("\n  define_scene_loader\n");
  // Two lists follow, each with an encoded count: first (offset, name) pairs for scenes, then
  // (frame, label) pairs. Each loop stops on overrun.
  uint32_t scenes = in->read_encoded_u32();
  for (uint32_t i = 0; i < scenes && !in->overrun(); ++i) {
    int offset = int(in->read_encoded_u32());
    base_string name;
    in->read_string(&name);
    SWF_TRACE_PARSE("  scene #%d, name='%s'\n", offset, name.c_str());
    m->add_scene(offset, name);
  }
  uint32_t labels = in->read_encoded_u32();
  for (uint32_t i = 0; i < labels && !in->overrun(); ++i) {
    int frame = int(in->read_encoded_u32());
    base_string label;
    in->read_string(&label);
    SWF_TRACE_PARSE("  frame #%d, label='%s'\n", frame, label.c_str());
    m->add_scene_frame_label(frame, label);
  }
}

// The tag body is left unread; only a trace line is written.
void define_font_name_loader(swf_stream*, int, movie_definition_sub*) {
  SWF_TRACE_PARSE("\n  define_font_name\n");
}

// Each code maps to one loader. Several codes share a loader that uses tag_type to tell them
// apart, such as shape_loader for 2, 22, 32 and 83. Code 1 is absent because read_tag_loop handles
// it, and any other unlisted code goes to log_missing_loader.
void register_all() {
  const struct {
    int code;
    loader_function fn;
  } table[] = {
      {0, null_loader},          {2, shape_loader},         {4, place_object_loader},
      {5, remove_object_loader}, {6, define_bits_jpeg_loader}, {7, button_character_loader},
      {8, jpeg_tables_loader},   {9, set_background_color_loader}, {10, null_loader},
      {11, define_text_loader},  {12, do_action_loader},    {13, null_loader},
      {15, start_sound_loader},  {17, define_button_sound_loader}, {20, define_bits_lossless_loader},
      {21, define_bits_jpeg_loader}, {22, shape_loader},    {24, null_loader},
      {26, place_object_loader}, {28, remove_object_loader}, {32, shape_loader},
      {33, define_text_loader},  {34, button_character_loader}, {35, define_bits_jpeg_loader},
      {36, define_bits_lossless_loader}, {37, define_edit_text_loader}, {39, sprite_loader},
      {43, frame_label_loader},  {46, morph_loader},        {48, null_loader},
      {56, export_loader},       {57, import_loader},       {58, debugger_loader},
      {59, do_init_action_loader}, {62, null_loader},       {64, debugger_loader},
      {66, set_tab_index_loader}, {69, file_attributes_loader}, {70, place_object_loader},
      {71, import_assets2_loader}, {73, null_loader},       {74, csm_text_settings_loader},
      {75, null_loader},         {76, symbol_class_loader}, {77, metadata_loader},
      {82, do_abc_loader},       {83, shape_loader},        {84, morph_loader},
      {86, define_scene_loader}, {88, define_font_name_loader},
  };
  // Goes through register_tag_loader, which creates s_loaders if it does not exist yet.
  for (const auto& e : table) register_tag_loader(e.code, e.fn);
}

// Logs one line only for tags inside a sprite or when there is no log callback. Otherwise it reads
// the whole body and logs 16 bytes per line, as hex followed by text, replacing bytes below 32 or
// above 127 with '.'. For example, 41 42 0A becomes "41 42 0A    AB.". The buffer holds at most 47
// + 4 + 16 + 2 of its 70 bytes.
void log_missing_loader(swf_stream* in, int code, bool is_sprite) {
  log_msg("*** no tag loader for type %d", code);
  if (is_sprite || !get_log_callback()) return;
  unsigned char line[16];
  while (in->remaining() > 0) {
    int n = in->remaining() < 16 ? in->remaining() : 16;
    in->read_bytes(line, n);
    char text[16 * 3 + 4 + 16 + 2];
    int pos = 0;
    for (int i = 0; i < n; ++i)
      pos += std::snprintf(text + pos, sizeof(text) - size_t(pos), i ? " %02X" : "%02X", line[i]);
    pos += std::snprintf(text + pos, sizeof(text) - size_t(pos), "    ");
    for (int i = 0; i < n; ++i) text[pos++] = (line[i] < 32 || line[i] > 127) ? '.' : char(line[i]);
    text[pos++] = '\n';
    text[pos] = 0;
    log_msg("%s", text);
  }
  log_msg("*** no tag loader for type %d", code);
}

}  // namespace

void register_tag_loader(int tag_type, loader_function fn) {
  // The table is created by the first registration. A second registration for the same code goes
  // through set.
  if (!s_loaders) s_loaders = new hash<int, loader_function>;
  s_loaders->set(tag_type, fn);
}

// Returns null for an unknown code or when no table exists.
loader_function find_tag_loader(int tag_type) {
  loader_function fn = nullptr;
  if (s_loaders) s_loaders->get(tag_type, &fn);
  return fn;
}

void ensure_loaders_registered() {
  if (!s_loaders) register_all();
}

// After this call, find_tag_loader returns null until ensure_loaders_registered runs again.
void clear_tag_loaders() {
  delete s_loaders;
  s_loaders = nullptr;
}

// loaded starts at the current position and moves only after a tag has been closed and has
// advanced the stream. If no tag is read, the start position is returned.
int read_tag_loop(swf_stream* in, movie_definition_sub* m, int end, bool is_sprite) {
  ensure_loaders_registered();
  int loaded = in->get_position();
  while (in->get_position() < end) {
    movie_def_impl* movie = m->get_movie();
    // Cancellation is checked through the owning movie before each tag, never in the middle of
    // one.
    if (movie && movie->is_loading_cancelled()) break;
    int start = in->get_position();
    int code = in->open_tag();
    // Code 1 (ShowFrame) has no loader; it only advances the definition's loading frame.
    if (code == 1) {
      SWF_TRACE_PARSE(is_sprite ? "  show_frame (sprite)\n" : "  show_frame\n");
      m->show_frame();
    } else if (loader_function fn = find_tag_loader(code)) {
      fn(in, code, m);
    } else {
      log_missing_loader(in, code, is_sprite);
    }
    in->close_tag();
    // An End tag (code 0) stops a movie early only while data remains before end. Inside a sprite,
    // code 0 does not end the loop, so reading goes on until end.
    if (code == 0 && !is_sprite && in->get_position() < end) {
      log_msg("warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n");
      break;
    }
    // If a tag did not move the stream forward, the loop ends. loaded then keeps the position
    // after the previous tag.
    if (in->get_position() <= start) break;   // no progress: the data ran out
    loaded = in->get_position();
  }
  return loaded;
}

}  // namespace swf
