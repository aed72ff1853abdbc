// An edit-text field. The player keeps its text and the values the
// engine's draw-text callback reads; the engine draws the text itself.
#pragma once
#include "swf/display/character.h"
#include "swf/define/text.h"

namespace swf {

class edit_text_character : public character {
 public:
  edit_text_character(player* owner, edit_text_character_def* def, character* parent, int id);

  bool is(int type_id) const override { return type_id == AS_EDIT_TEXT || character::is(type_id); }
  bool get_member(const base_stringi& name, as_value* val) override;
  bool set_member(const base_stringi& name, const as_value& val) override;
  character* get_topmost_mouse_entity(float x, float y) override;
  void display() override;
  rect get_bound() const override;
  character_def* get_character_def() const override { return m_def.get(); }

  const base_string& get_text() const { return m_text; }
  void set_text(const base_string& text) { m_text = text; }
  edit_text_character_def* get_def() const { return m_def.get(); }

  // What the draw-text callback reads.
  rgba        m_color;
  base_string m_font_name;
  int         m_alignment = 0;
  bool        m_multiline = false;
  bool        m_word_wrap = false;
  bool        m_border = false;
  bool        m_readonly = true;
  bool        m_has_caret = false;
  int         m_caret = -1;              // caret position in UTF-16 units; -1 the end
  int         m_vertical_alignment = 1;  // 0 bottom, 1 top, 2 centre
  rgba        m_background_color{255, 255, 255, 0};

 private:
  gc_ptr<edit_text_character_def> m_def;
  base_string                     m_text;
};

// Called with every edit-text instance as it is displayed.
using draw_text_callback = void (*)(edit_text_character* text);
void register_drawtext_callback(draw_text_callback fn);

}  // namespace swf
