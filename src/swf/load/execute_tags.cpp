/*
 * Reads frame control tags from a SWF stream into execute_tag objects that later act on a sprite.
 * place_object_2 handles both PlaceObject layouts. Tag 4 has fixed fields. The other tag types
 * have one or two flag bytes, and each set bit adds an optional field in a fixed file order.
 * Clip-event handlers and filters are read last. Handlers are kept as raw swf_event objects that
 * the tag owns, and filters are skipped by byte counts.
 */
#include "swf/load/execute_tags.h"

#include "swf/base/log.h"
#include "swf/define/button.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {

void do_action::read(swf_stream* in) {
  m_buf = new action_buffer;
  m_buf->read(in);
}

place_object_2::~place_object_2() {
  // Handlers are allocated with new in read_clip_actions and are owned by this tag alone.
  for (swf_event* e : m_event_handlers) delete e;
}

uint32_t place_object_2::get_depth_id_of_replace_or_add_tag() const {
  // Packs the depth into the high 16 bits and the character id into the low 16. For example, depth
  // 3 and id 7 give 196615. MOVE tags get all ones, and an unset id of -1 would be masked to
  // 0xFFFF.
  if (m_place_type == PLACE || m_place_type == REPLACE)
    return (uint32_t(m_depth) << 16) | (uint32_t(m_character_id) & 0xFFFF);
  return uint32_t(-1);
}

void place_object_2::read(swf_stream* in, int tag_type, int movie_version) {
  m_tag_type = tag_type;
  // Tag 4 is the fixed-layout PlaceObject. Every other type goes through the flag reader, and only
  // type 70 has a second flag byte.
  if (tag_type == 4) read_place_object(in);
  else read_flags_and_fields(in, tag_type, movie_version);
}

void place_object_2::read_place_object(swf_stream* in) {
  m_character_id = in->read_u16();
  m_depth = in->read_u16();
  m_matrix.read(in);
  m_has_matrix = true;
  // The colour transform in tag 4 is optional and only present when bytes are left in the tag.
  if (!in->at_end()) {
    m_color_transform.read_rgb(in);
    m_has_cxform = true;
  }
  m_place_type = PLACE;
}


void place_object_2::read_flags_and_fields(swf_stream* in, int tag_type, int movie_version) {
  uint8_t flags = in->read_u8();
  // For types other than 70, flags2 is zero, so every field governed by the second flag byte is
  // skipped.
  uint8_t flags2 = tag_type == 70 ? in->read_u8() : 0;
  bool has_actions = flags & 0x80, has_clip_depth = flags & 0x40, has_name = flags & 0x20;
  bool has_ratio = flags & 0x10, has_cxform = flags & 0x08, has_matrix = flags & 0x04;
  bool has_char = flags & 0x02, move = flags & 0x01;
  m_depth = in->read_u16();
  // Fields must be read in exactly this order (depth, class name, id, matrix, cxform, ratio, name,
  // clip depth, filters, blend, cache, visibility, background, actions), because each read moves
  // the stream.
  if ((flags2 & 0x08) || ((flags2 & 0x10) && has_char)) in->read_string(&m_class_name);
  if (has_char) m_character_id = in->read_u16();
  if (has_matrix) {
    m_matrix.read(in);
    m_has_matrix = true;
  }
  if (has_cxform) {
    m_color_transform.read_rgba(in);
    m_has_cxform = true;
  }
  // Maps the 16-bit ratio onto 0..1, so 32768 becomes about 0.5.
  if (has_ratio) m_ratio = in->read_u16() / 65535.0f;
  if (has_name) in->read_string(&m_name);
  if (has_clip_depth) m_clip_depth = in->read_u16();
  if (flags2 & 0x01) skip_filter_list(in);
  if (flags2 & 0x02) {
    m_blend_mode = in->read_u8();
    m_has_blend_mode = true;
  }
  // These bytes are read only to move past them; their values are discarded.
  if (flags2 & 0x04) in->read_u8();                  // cache as bitmap
  if (flags2 & 0x20) m_visible = in->read_u8() != 0;
  if (flags2 & 0x40) in->skip_bytes(4);              // opaque background
  if (has_actions) read_clip_actions(in, movie_version);
  // A character without move places, move without a character moves, and both together replace.
  if (has_char && !move) m_place_type = PLACE;
  else if (!has_char && move) m_place_type = MOVE;
  else if (has_char && move) m_place_type = REPLACE;
  else m_place_type = MOVE;   // neither: only changes what it carries
}

void place_object_2::read_clip_actions(swf_stream* in, int movie_version) {
  in->read_u16();   // reserved
  bool wide = movie_version >= 6;
  // From version 6 the event flags are 32 bits wide, and before that 16. The combined flag word is
  // read only to step over it.
  if (wide) in->read_u32(); else in->read_u16();   // all event flags
  // A zero flag word ends the list; the end of data or an overrun also stops the loop.
  while (!in->at_end() && !in->overrun()) {
    uint32_t flags = wide ? in->read_u32() : in->read_u16();
    if (flags == 0) break;
    // size counts the record's bytes after this field, including the optional key-code byte. That
    // is why reading the key code takes one off before the action block is read.
    int size = int(in->read_u32());
    auto* ev = new swf_event;
    ev->m_flags = flags;
    // Bit 17 marks the key-press event, which carries a key-code byte.
    if (flags & (1u << 17)) {
      ev->m_key_code = in->read_u8();
      --size;
    }
    ev->m_buf = new action_buffer;
    ev->m_buf->read_block(in, size);
    m_event_handlers.push_back(ev);
  }
}

// Filters are read and dropped.
void skip_filter_list(swf_stream* in) {
  // The names are indexed by filter id 0..7 and used only for tracing.
  static const char* const names[] = {"DropShadowFilter", "BlurFilter", "GlowFilter", "BevelFilter",
                                      "GradientGlowFilter", "ConvolutionFilter", "ColorMatrixFilter",
                                      "GradientBevelFilter"};
  int count = in->read_u8();
  for (int i = 0; i < count && !in->overrun(); ++i) {
    int id = in->read_u8();
    if (id < 8) SWF_TRACE_PARSE("  filter = %s\n", names[id]);
    switch (id) {
      case 0: in->skip_bytes(23); break;                       // drop shadow
      case 1: in->skip_bytes(9); break;                        // blur
      case 2: in->skip_bytes(15); break;                       // glow
      case 3: in->skip_bytes(27); break;                       // bevel
      // A colour-count byte is followed by 5 bytes per colour plus 19 fixed bytes; for example, 2
      // colours skip 29.
      case 4: case 7: in->skip_bytes(5 * in->read_u8() + 19); break;   // gradient glow/bevel
      case 5: {                                                // convolution
        int x = in->read_u8(), y = in->read_u8();
        // The matrix width and height bytes are followed by a body of 8 + 4*x*y + 5 bytes; for
        // example, a 3x3 matrix skips 49.
        in->skip_bytes(8 + 4 * x * y + 5);
        break;
      }
      case 6: in->skip_bytes(80); break;                       // colour matrix
      // An unknown filter's length cannot be known, so the rest of the list is abandoned right
      // after its id byte.
      default: return;                                         // unknown: stop here
    }
  }
}

void remove_object_2::read(swf_stream* in, int tag_type) {
  // Tag 5 carries the character id before the depth. Other types carry only the depth, so m_id
  // keeps -1.
  if (tag_type == 5) m_id = in->read_u16();
  m_depth = in->read_u16();
}

void set_background_color::read(swf_stream* in) {
  m_color.read_rgb(in);
  SWF_TRACE_PARSE("  set_background_color: (%d %d %d)\n", m_color.r, m_color.g, m_color.b);
}

void start_sound_tag::read(swf_stream* in, const base_string& sound_name) {
  m_sound_name = sound_name;
  // The flags are bit fields, so reading starts on a byte boundary. The 2 reserved bits come
  // first, then six flag bits in file order.
  in->align();
  in->read_uint(2);   // reserved
  m_stop_playback = in->read_bit();
  in->read_bit();     // no multiple
  bool has_envelope = in->read_bit();
  bool has_loops = in->read_bit();
  bool has_out = in->read_bit();
  bool has_in = in->read_bit();
  // In and out points are read only to move past them.
  if (has_in) in->read_u32();
  if (has_out) in->read_u32();
  if (has_loops) m_loop_count = in->read_u16();
  if (has_envelope) {
    int count = in->read_u8();
    for (int i = 0; i < count && !in->overrun(); ++i) {
      sound_envelope e;
      e.m_mark44 = in->read_u32();
      e.m_level0 = in->read_u16();
      e.m_level1 = in->read_u16();
      m_envelopes.push_back(e);
    }
  }
}

void start_sound_tag::execute(sprite_instance*) {
  log_msg("playing sound from swf %s", m_sound_name.c_str());
  // The message is logged every time, but the sound plays only when a play callback is registered.
  if (sound_play_callback play = get_sound_play_callback()) play(m_sound_name.c_str());
}

}  // namespace swf
