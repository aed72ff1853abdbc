// Static text (DefineText, DefineText2) and edit text (DefineEditText).
// Glyph records are not kept: the engine draws text with its own fonts.
#pragma once
#include "swf/base/base_string.h"
#include "swf/define/character_def.h"

namespace swf {

// Forward declaration only: loaders receive the movie by pointer.
class movie_definition_sub;

struct csm_text_settings {
  bool m_use_flashtype = false;
  // Holds the 3-bit value as read, from 0 to 7.
  int m_grid_fit = 0;
  float m_thickness = 0;
  float m_sharpness = 0;
  void read(swf_stream* in);   // logs the values with parse tracing
};

// Static text definition. Only the bounding rect and the text matrix survive parsing.
class text_character_def : public character_def {
 public:
  void read(swf_stream* in, int tag_type, movie_definition_sub* m);
  const char* kind_name() const override { return "text"; }
  rect get_bound() const override { return m_rect; }
  // Reads the settings and drops them.
  void read_csm_text_settings(swf_stream* in, int tag_type) override;

  rect m_rect;
  matrix m_matrix;
};

class edit_text_character_def : public character_def {
 public:
  // The numbering matches the low two bits of the layout byte that read() masks out.
  enum alignment { ALIGN_LEFT = 0, ALIGN_RIGHT, ALIGN_CENTER, ALIGN_JUSTIFY };

  void read(swf_stream* in, int tag_type, movie_definition_sub* m);
  const char* kind_name() const override { return "edit_text"; }
  rect get_bound() const override { return m_rect; }
  // A later settings tag for the same character overwrites the earlier values.
  void read_csm_text_settings(swf_stream* in, int tag_type) override { m_csm.read(in); }

  rect m_rect;
  base_string m_default_name;   // variable name
  base_string m_default_text;
  base_string m_font_class;
  bool m_word_wrap = false;
  bool m_multiline = false;
  bool m_password = false;
  bool m_readonly = false;
  bool m_auto_size = false;
  bool m_no_select = false;
  bool m_border = false;
  bool m_html = false;
  bool m_use_outlines = false;
  // Stays -1 when the tag has no font id, for example when only a font class is given.
  int m_font_id = -1;
  // Stays 1.0 when neither a font nor a font class is present.
  float m_text_height = 1.0f;
  rgba m_color;
  // 0 when the tag has no max length.
  int m_max_length = 0;
  alignment m_alignment = ALIGN_LEFT;
  float m_left_margin = 0;
  float m_right_margin = 0;
  float m_indent = 0;
  float m_leading = 0;
  csm_text_settings m_csm;
};

void define_text_loader(swf_stream* in, int tag_type, movie_definition_sub* m);
void define_edit_text_loader(swf_stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swf
