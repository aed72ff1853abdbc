// A button: one instance per button record, shown by mouse state, and the
// condition action blocks run on state transitions and key presses.
#pragma once
#include "swf/define/button.h"
#include "swf/display/character.h"

namespace swf {

class button_character_instance : public character {
 public:
  enum mouse_state { UP = 0, DOWN = 1, OVER = 2 };

  button_character_instance(player* owner, button_character_definition* def, character* parent,
                            int id);
  ~button_character_instance() override;

  bool on_event(const event_id& id) override;
  void advance(float delta_seconds) override;
  void collect_refs(array<as_object*>* out) const override;
  character* get_topmost_mouse_entity(float x, float y) override;
  bool can_handle_mouse_event() override { return true; }
  bool has_keypress_event() override;
  void display() override;
  rect get_bound() const override;
  character_def* get_character_def() const override { return m_def.get(); }
  void execute_frame_tags(int frame, bool state_only) override;

  int get_mouse_state() const { return m_mouse_state; }
  // The instance made for record i (null when its character is unknown).
  character* get_record_character(int i) const;

 private:
  void create_record_characters();
  void restart_state_characters();
  void run_condition_actions(int condition_mask);
  void run_key_press_actions(int key_code);
  bool record_shown(const button_record& rec) const;

  gc_ptr<button_character_definition> m_def;
  array<gc_ptr<character>>            m_record_character;
  int                                 m_mouse_state = UP;
  bool                                m_created = false;
};

// The key a button condition's key code (bits 9-15) stands for: codes 1-18
// name special keys, 32 and above are the character code; 0 for none.
int button_key_to_key_code(int button_key);

}  // namespace swf
