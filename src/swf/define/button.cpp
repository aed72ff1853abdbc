/*
 * Parses DefineButton and DefineButton2 tags into a button definition: records up to a zero end
 * flag, then action buffers tagged with the transitions that run them.
 */
#include "swf/define/button.h"

#include "swf/base/log.h"
#include "swf/define/movie_definition.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {

bool button_record::read(swf_stream* in, int tag_type) {
  uint8_t flags = in->read_u8();
  // A zero flag byte is the end record, and nothing more is read for it.
  if (flags == 0) return false;
  bool has_blend = flags & 0x20, has_filters = flags & 0x10;
  m_hit_test = flags & 0x08;
  m_down = flags & 0x04;
  m_over = flags & 0x02;
  m_up = flags & 0x01;
  m_character_id = in->read_u16();
  m_button_layer = in->read_u16();
  m_button_matrix.read(in);
  // Only tag 34 records carry a colour transform, an optional filter list (skipped) and an
  // optional blend byte (read and dropped).
  if (tag_type == 34) {
    m_button_cxform.read_rgba(in);
    if (has_filters) skip_filter_list(in);
    if (has_blend) in->read_u8();
  }
  return true;
}

void button_character_definition::read(swf_stream* in, int tag_type, movie_definition_sub*) {
  // Tag 7 has one action buffer after the records, run on the over-down to over-up transition.
  if (tag_type == 7) {
    for (button_record r; !in->overrun() && r.read(in, tag_type); r = button_record()) m_button_records.push_back(r);
    button_action a;
    a.m_conditions = button_action::OVER_DOWN_TO_OVER_UP;
    a.m_buf = new action_buffer;
    a.m_buf->read(in);
    m_button_actions.push_back(a);
    return;
  }
  m_menu = in->read_u8() != 0;
  // The action offset counts from the position of the offset field itself, so that position is
  // saved before reading.
  int offset_field = in->get_position();
  int offset = in->read_u16();
  for (button_record r; !in->overrun() && r.read(in, tag_type); r = button_record()) m_button_records.push_back(r);
  // An offset of zero means there are no action records.
  if (offset == 0) return;
  // The offsets say where the action records start; trust them only within
  // the tag.
  int next = offset_field + offset;
  SWF_TRACE_ACTION("-------------- actions in button\n");
  while (next < in->get_tag_end_position() && !in->overrun()) {
    // Seeks only when not already at the record; a failed seek ends parsing.
    if (next != in->get_position() && !in->set_position(next)) break;
    int record_start = in->get_position();
    int size = in->read_u16();
    button_action a;
    a.m_conditions = in->read_u16();
    a.m_buf = new action_buffer;
    a.m_buf->read(in);
    m_button_actions.push_back(a);
    // A size of zero marks the last record. Otherwise the next record starts size bytes after this
    // one: a record at 40 with size 20 leads to 60.
    if (size == 0) break;
    next = record_start + size;
  }
}

void button_character_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  SWF_TRACE_PARSE("  button character loader: char_id = %d\n", id);
  auto* def = new button_character_definition;
  def->read(in, tag_type, m);
  m->add_character(id, def);
}

// Button sounds are not played: the button is looked up and nothing is kept.
void define_button_sound_loader(swf_stream* in, int, movie_definition_sub* m) {
  int id = in->read_u16();
  // The lookup result is discarded.
  m->get_character_def(id);
}

}  // namespace swf
