/*
 * Parses the text character tags into definitions and registers each one with the movie. Static
 * text keeps only its bound and matrix. Edit text keeps its flags, font, colour, layout and
 * strings. Each loader reads the 16-bit character id, builds the definition, lets it read the rest
 * of the tag and then hands it to add_character under that id. CSMTextSettings data is parsed by
 * csm_text_settings::read and is either stored in an edit text's m_csm or thrown away for static
 * text.
 */
#include "swf/define/text.h"

#include "swf/base/log.h"
#include "swf/define/movie_definition.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {

// Starts on a byte boundary. The fields are 2 bits of renderer, 3 bits of grid fit and 3 reserved
// bits, then thickness and sharpness as fixed values, then one trailing reserved byte.
void csm_text_settings::read(swf_stream* in) {
  SWF_TRACE_PARSE("reading CSMTextSetting tag\n");
  in->align();
  // Any nonzero 2-bit value counts as true. For example, 2 gives true.
  m_use_flashtype = in->read_uint(2) != 0;
  m_grid_fit = int(in->read_uint(3));
  in->read_uint(3);
  m_thickness = in->read_fixed();
  m_sharpness = in->read_fixed();
  in->read_u8();
  SWF_TRACE_PARSE("       m_use_flashtype = %s\n", m_use_flashtype ? "true" : "false");
  SWF_TRACE_PARSE("       m_grid_fit = %d\n", m_grid_fit);
  SWF_TRACE_PARSE("       m_thickness = %f\n", m_thickness);
  SWF_TRACE_PARSE("       m_sharpness = %f\n", m_sharpness);
}

// The settings are still read so the stream moves past them. The values are then discarded with
// the local.
void text_character_def::read_csm_text_settings(swf_stream* in, int) {
  csm_text_settings dropped;
  dropped.read(in);
}

// Only the first style record is looked at; the rest is skimmed to its end.
void text_character_def::read(swf_stream* in, int tag_type, movie_definition_sub*) {
  m_rect.read(in);
  m_matrix.read(in);
  // The glyph and advance bit widths are consumed and ignored, because glyph records are not
  // decoded.
  in->read_u8();   // glyph bits
  in->read_u8();   // advance bits
  SWF_TRACE_PARSE("begin text records\n");
  // The first text record byte. Bit 0x80 marks a style change record, and its low four bits say
  // which optional fields follow. A zero byte ends the records.
  uint8_t first = in->read_u8();
  if (first & 0x80) {
    SWF_TRACE_PARSE("  text style change\n");
    bool has_font = first & 0x08, has_color = first & 0x04;
    bool has_y = first & 0x02, has_x = first & 0x01;
    if (has_font) SWF_TRACE_PARSE("  has_font: font id = %d\n", in->read_u16());
    if (has_color) {
      SWF_TRACE_PARSE("  has_color\n");
      rgba c;
      // How the colour is read depends on tag_type.
      c.read(in, tag_type);
    }
    if (has_x) SWF_TRACE_PARSE("  has_x_offset = %g\n", double(in->read_s16()));
    if (has_y) SWF_TRACE_PARSE("  has_y_offset = %g\n", double(in->read_s16()));
    if (has_font) SWF_TRACE_PARSE("  text_height = %g\n", double(in->read_u16()));
  }
  // When there are records, the bytes are skimmed up to and including the next zero byte, or to
  // the end of the stream.
  if (first != 0) {
    while (!in->at_end() && in->read_u8() != 0) {
    }
  }
  SWF_TRACE_PARSE("end text records\n");
}

void define_text_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  SWF_TRACE_PARSE("text_character, id = %d\n", id);
  auto* def = new text_character_def;
  def->read(in, tag_type, m);
  m->add_character(id, def);
}

// The rect is read first, then align() so the sixteen flag bits start on a byte boundary. The
// flags are read in the fixed order of the tag.
void edit_text_character_def::read(swf_stream* in, int, movie_definition_sub*) {
  m_rect.read(in);
  in->align();
  bool has_text = in->read_bit();
  m_word_wrap = in->read_bit();
  m_multiline = in->read_bit();
  m_password = in->read_bit();
  m_readonly = in->read_bit();
  bool has_color = in->read_bit();
  bool has_max_length = in->read_bit();
  bool has_font = in->read_bit();
  bool has_font_class = in->read_bit();
  m_auto_size = in->read_bit();
  bool has_layout = in->read_bit();
  m_no_select = in->read_bit();
  m_border = in->read_bit();
  in->read_bit();   // was static
  m_html = in->read_bit();
  m_use_outlines = in->read_bit();
  if (has_font) m_font_id = in->read_u16();
  // A font class name stands in for the id; the height follows either.
  if (has_font_class) in->read_string(&m_font_class);
  // The height is present whenever either a font id or a font class is given.
  if (has_font || has_font_class) m_text_height = in->read_u16();
  if (has_color) m_color.read_rgba(in);
  if (has_max_length) m_max_length = in->read_u16();
  if (has_layout) {
    int align = in->read_u8();
    // Only the low two bits are kept. For example, a byte of 6 gives 2, which is ALIGN_CENTER.
    m_alignment = alignment(align & 3);
    m_left_margin = in->read_u16();
    m_right_margin = in->read_u16();
    // Margins are read unsigned, while indent and leading are signed. All four are stored as
    // floats.
    m_indent = in->read_s16();
    m_leading = in->read_s16();
  }
  // The variable name is always present, even when empty. The initial text is only present when
  // has_text is set.
  in->read_string(&m_default_name);
  if (has_text) in->read_string(&m_default_text);
  SWF_TRACE_PARSE("edit_text_char, varname = %s, text = %s\n", m_default_name.c_str(), m_default_text.c_str());
}

void define_edit_text_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  SWF_TRACE_PARSE("edit_text_char, id = %d\n", id);
  auto* def = new edit_text_character_def;
  def->read(in, tag_type, m);
  m->add_character(id, def);
}

}  // namespace swf
