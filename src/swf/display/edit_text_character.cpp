/*
 * Implements the edit-text instance: construction copies the initial text and formatting from the
 * definition. Script reads and writes of the text properties are answered here before falling back
 * to the generic character properties. `display` draws an optional border, then hands the instance
 * to the single draw-text callback stored by `register_drawtext_callback`; until one is
 * registered, no text is drawn. Bounds and hit tests use the definition's bound mapped through the
 * local matrix.
 */
#include "swf/display/edit_text_character.h"

#include "swf/display/render_calls.h"
#include "swf/render/render_handler.h"

namespace swf {

namespace {
// Null until registered; each registration replaces the previous one.
draw_text_callback s_draw_text = nullptr;

// Fits a coordinate into the int16 range the line strip takes: 40000 becomes 32767, and NaN fails
// the first test and becomes -32768.
int16_t clamp_twips(float v) {
  if (!(v > -32768.0f)) return -32768;
  if (v > 32767.0f) return 32767;
  return int16_t(v);
}

// The bound as a closed line strip in opaque black, one pixel wide at any
// scale (width 0).
void draw_border(const rect& b, const matrix& world, const color_transform& cx) {
  render_handler* rh = get_render_handler();
  if (!rh) return;
  // Five points tracing (x_min,y_min), (x_max,y_min), (x_max,y_max), (x_min,y_max) and back to the
  // first, which closes the rectangle.
  int16_t coords[10] = {
      clamp_twips(b.x_min), clamp_twips(b.y_min), clamp_twips(b.x_max), clamp_twips(b.y_min),
      clamp_twips(b.x_max), clamp_twips(b.y_max), clamp_twips(b.x_min), clamp_twips(b.y_max),
      clamp_twips(b.x_min), clamp_twips(b.y_min),
  };
  rh->set_matrix(world);
  rh->set_color_transform(cx);
  rh->set_line_color(rgba(0, 0, 0, 255));
  rh->set_line_width(0);
  rh->draw_line_strip(coords, 5);
}

// Packs as 0xRRGGBB: r=255, g=128, b=0 gives 16711680 + 32768 + 0 = 16744448.
uint32_t pack_rgb(const rgba& c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
// The uint8 casts drop everything above the low 24 bits; alpha comes from the caller.
rgba unpack_rgb(uint32_t v, uint8_t alpha) {
  return rgba(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), alpha);
}
}  // namespace

void register_drawtext_callback(draw_text_callback fn) { s_draw_text = fn; }

edit_text_character::edit_text_character(player* owner, edit_text_character_def* def,
                                         character* parent, int id)
    : character(owner, parent, id), m_def(def) {
  // Without a definition the member defaults stay and the bound is an empty rect.
  if (!def) return;
  m_text = def->m_default_text;
  m_color = def->m_color;
  m_alignment = int(def->m_alignment);
  m_multiline = def->m_multiline;
  m_word_wrap = def->m_word_wrap;
  m_border = def->m_border;
  m_readonly = def->m_readonly;
}

bool edit_text_character::get_member(const base_stringi& name, as_value* val) {
  as_value v;
  // Names compare case-insensitively through `base_stringi`, so "TEXT" also matches; any other
  // name goes to the character's standard and ordinary members.
  if (name == "text") v.set_base_string(m_text);
  else if (name == "textColor") v.set_double(double(pack_rgb(m_color)));
  else if (name == "border") v.set_bool(m_border);
  else if (name == "multiline") v.set_bool(m_multiline);
  else if (name == "wordWrap") v.set_bool(m_word_wrap);
  else if (name == "type") v.set_string(m_readonly ? "dynamic" : "input");
  else if (name == "backgroundColor") v.set_double(double(pack_rgb(m_background_color)));
  else if (name == "textWidth") v.set_double(get_bound().width() / 20.0);
  else return character::get_member(name, val);
  if (val) *val = v;
  return true;
}

bool edit_text_character::set_member(const base_stringi& name, const as_value& val) {
  as_value v = val.get_property_value();
  if (name == "text") m_text = v.to_base_string();
  else if (name == "textColor") m_color = unpack_rgb(uint32_t(v.to_int()), m_color.a);
  else if (name == "border") m_border = v.to_bool();
  else if (name == "multiline") m_multiline = v.to_bool();
  else if (name == "wordWrap") m_word_wrap = v.to_bool();
  else if (name == "type") m_readonly = !(v.to_base_stringi() == "input");
  else if (name == "backgroundColor") m_background_color = unpack_rgb(uint32_t(v.to_int()), 255);
  else return character::set_member(name, val);
  return true;
}

// The point is tested against the definition bound mapped through the local matrix, that is, in
// the parent's coordinates.
character* edit_text_character::get_topmost_mouse_entity(float x, float y) {
  if (!get_visible()) return nullptr;
  return get_bound().point_test(x, y) ? this : nullptr;
}

void edit_text_character::display() {
  if (!is_drawable()) return;
  // The border uses the definition's own bound, placed by the world matrix and coloured by the
  // world colour transform.
  if (m_border && m_def) draw_border(m_def->get_bound(), get_world_matrix(), get_world_cxform());
  if (s_draw_text) s_draw_text(this);
  call_display_hook();
}

rect edit_text_character::get_bound() const {
  return m_def ? transform_rect(m_matrix, m_def->get_bound()) : rect();
}

}  // namespace swf
