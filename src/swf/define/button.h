// Button definitions (DefineButton, DefineButton2): the characters shown in
// each state and the actions run on state transitions.
#pragma once
#include "swf/format/action_buffer.h"
#include "swf/base/array.h"
#include "swf/define/character_def.h"

namespace swf {

class movie_definition_sub;

// One character placed in the button, with flags for the states it is shown in.
struct button_record {
  // True when the character belongs to the hit area.
  bool m_hit_test = false;
  bool m_down = false;
  bool m_over = false;
  bool m_up = false;
  int m_character_id = 0;
  int m_button_layer = 0;     // depth
  matrix m_button_matrix;
  color_transform m_button_cxform;
  bool read(swf_stream* in, int tag_type);   // false at the end record
};

struct button_action {
  // Transition bits. For DefineButton2, m_conditions holds the combination read straight from the
  // tag.
  enum condition {
    IDLE_TO_OVER_UP = 1 << 0,
    OVER_UP_TO_IDLE = 1 << 1,
    OVER_UP_TO_OVER_DOWN = 1 << 2,
    OVER_DOWN_TO_OVER_UP = 1 << 3,
    OVER_DOWN_TO_OUT_DOWN = 1 << 4,
    OUT_DOWN_TO_OVER_DOWN = 1 << 5,
    OUT_DOWN_TO_IDLE = 1 << 6,
    IDLE_TO_OVER_DOWN = 1 << 7,
    OVER_DOWN_TO_IDLE = 1 << 8,
  };
  int m_conditions = 0;
  gc_ptr<action_buffer> m_buf;
};

class button_character_definition : public character_def {
 public:
  void read(swf_stream* in, int tag_type, movie_definition_sub* m);
  const char* kind_name() const override { return "button"; }

  // Set from the DefineButton2 menu flag; stays false for DefineButton.
  bool m_menu = false;
  array<button_record> m_button_records;
  // Kept in the order they appear in the tag.
  array<button_action> m_button_actions;
};

void button_character_loader(swf_stream* in, int tag_type, movie_definition_sub* m);
void define_button_sound_loader(swf_stream* in, int tag_type, movie_definition_sub* m);
void skip_filter_list(swf_stream* in);

}  // namespace swf
