// Instance properties reached through get_member / set_member (_x, _alpha,
// _target, ...). Names are case-insensitive like every member name.
#include <cmath>

#include "swf/display/character.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/vm/builtin_tables.h"

namespace swf {

namespace {

// The values index `k_member_names`, so their order must match that array one to one; `M_COUNT`
// sizes it.
enum standard_member {
  M_X = 0, M_Y, M_XSCALE, M_YSCALE, M_CURRENTFRAME, M_TOTALFRAMES, M_ALPHA, M_VISIBLE,
  M_WIDTH, M_HEIGHT, M_ROTATION, M_TARGET, M_FRAMESLOADED, M_NAME, M_DROPTARGET, M_URL,
  M_HIGHQUALITY, M_FOCUSRECT, M_SOUNDBUFTIME, M_XMOUSE, M_YMOUSE, M_PARENT, M_TEXT,
  M_TEXTWIDTH, M_TEXTCOLOR, M_BORDER, M_MULTILINE, M_WORDWRAP, M_TYPE, M_BACKGROUNDCOLOR,
  M_THIS, M_THIS_KEYWORD, M_ROOT, M_DOT, M_DOTDOT, M_LEVEL0, M_GLOBAL, M_ENABLED,
  M_COUNT
};

// Same order as `standard_member`; `member_table` maps each name to its position, so a name listed
// out of order would reach the wrong property case.
const char* const k_member_names[M_COUNT] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible",
    "_width", "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url",
    "_highquality", "_focusrect", "_soundbuftime", "_xmouse", "_ymouse", "_parent", "text",
    "textWidth", "textColor", "border", "multiline", "wordWrap", "type", "backgroundColor",
    "_this", "this", "_root", ".", "..", "_level0", "_global", "enabled",
};

// Radians to degrees, used when reading _rotation; writing converts back with M_PI / 180.
constexpr double RAD_TO_DEG = 57.295776;

const hash<base_stringi, int, stringi_hash>& member_table() {
  // Built on the first call only. The case-insensitive key type makes "_X" and "_x" find the same
  // entry.
  static hash<base_stringi, int, stringi_hash> table = [] {
    hash<base_stringi, int, stringi_hash> t;
    for (int i = 0; i < M_COUNT; ++i) t.set(base_stringi(k_member_names[i]), i);
    return t;
  }();
  return table;
}

// A NaN or infinite product, for example from a non-numeric value, becomes 0 instead of reaching
// the matrix.
float finite_or_zero(double v) { return std::isfinite(v) ? float(v) : 0.0f; }

// Scale and rotation of the x and y axes of a matrix.
float x_scale(const matrix& m) { return m.get_axis_x_scale(); }
float y_scale(const matrix& m) { return m.get_axis_y_scale(); }
float rotation(const matrix& m) { return m.get_rotation(); }
void set_scale_rotation(matrix* m, float xs, float ys, float angle) { m->set_scale_rotation(xs, ys, angle); }

}  // namespace

// Gives the `standard_member` code, or -1 for any other name; "text" gets M_TEXT on every
// character, not only on text fields.
int get_standard_member_code(const base_stringi& name) {
  int code = -1;
  return member_table().get(name, &code) ? code : -1;
}

// A removed instance is no longer on any stage: a reference that still
// holds it reads nothing and writes nowhere, as a path to it would.
bool character::get_member(const base_stringi& name, as_value* val) {
  return get_member_with_code(get_standard_member_code(name), name, val);
}

// A code of -1 skips the standard switch. A standard code the switch does not handle, such as
// M_CURRENTFRAME on a plain character, also falls through to ordinary object members.
bool character::get_member_with_code(int code, const base_stringi& name, as_value* val) {
  if (m_removed) return false;
  if (code >= 0 && get_standard_member(code, val)) return true;
  return as_object::get_member(name, val);
}

bool character::set_member(const base_stringi& name, const as_value& val) {
  // Writing to a removed instance reports success but changes nothing. Names the standard setter
  // leaves unhandled, such as _target or _parent, are stored as ordinary members.
  if (m_removed) return true;
  int code = get_standard_member_code(name);
  if (code >= 0 && set_standard_member(code, val.get_property_value())) return true;
  return as_object::set_member(name, val);
}

// `val` may be null to test only whether the property exists. Positions are kept in twips in the
// matrix translation column, so m[0][2] = 1000 reads as _x 50.
bool character::get_standard_member(int code, as_value* val) {
  as_value v;
  switch (code) {
    case M_X: v.set_double(m_matrix.m[0][2] / 20.0); break;
    case M_Y: v.set_double(m_matrix.m[1][2] / 20.0); break;
    case M_XSCALE: v.set_double(x_scale(m_matrix) * 100.0); break;
    case M_YSCALE: v.set_double(y_scale(m_matrix) * 100.0); break;
    // The alpha multiplier is a fraction: 1.0 reads as 100.
    case M_ALPHA: v.set_double(m_color_transform.m[3][0] * 100.0); break;
    case M_VISIBLE: v.set_bool(get_visible()); break;
    case M_WIDTH: v.set_double(get_width() / 20.0); break;
    case M_HEIGHT: v.set_double(get_height() / 20.0); break;
    case M_ROTATION: v.set_double(rotation(m_matrix) * RAD_TO_DEG); break;
    case M_TARGET: v.set_base_string(get_target_path()); break;
    case M_NAME: v.set_base_string(m_name); break;
    // _droptarget through _soundbuftime return fixed values whatever the character's state.
    case M_DROPTARGET: v.set_string("/_root"); break;
    case M_URL: v.set_string("swf"); break;
    case M_HIGHQUALITY: v.set_bool(true); break;
    case M_FOCUSRECT: v.set_bool(false); break;
    case M_SOUNDBUFTIME: v.set_double(0); break;
    // Converts the mouse from pixels to twips, maps it through the inverse world matrix into local
    // space, then back to pixels. A mouse at x=10 with a world translation of 100 twips gives (200
    // - 100) / 20 = 5.
    case M_XMOUSE:
    case M_YMOUSE: {
      int x = 0, y = 0, buttons = 0;
      get_mouse_state(&x, &y, &buttons);
      matrix inv;
      inv.set_inverse(get_world_matrix());
      point p = inv.transform(point(x * 20.0f, y * 20.0f));
      v.set_double((code == M_XMOUSE ? p.x : p.y) / 20.0);
      break;
    }
    case M_PARENT:
    case M_DOTDOT: v.set_as_object(get_parent()); break;
    // Only "_this" and "." reach this case; "this" (M_THIS_KEYWORD) falls to the default.
    case M_THIS:
    case M_DOT: v.set_as_object(this); break;
    case M_ROOT:
    case M_LEVEL0: v.set_as_object(get_root_movie()); break;
    case M_GLOBAL: {
      player* p = get_player();
      // Null when the character has no player.
      v.set_as_object(p ? p->get_global() : nullptr);
      break;
    }
    default: return false;
  }
  if (val) *val = v;
  return true;
}

// Returns true when the property is consumed and false so the caller stores it as an ordinary
// member. Incoming pixels, percentages and degrees become twips, fractions and radians.
bool character::set_standard_member(int code, const as_value& val) {
  switch (code) {
    // _x = 12.5 stores 250 twips.
    case M_X: m_matrix.m[0][2] = finite_or_zero(val.to_number() * 20.0); return true;
    case M_Y: m_matrix.m[1][2] = finite_or_zero(val.to_number() * 20.0); return true;
    case M_XSCALE:
    case M_YSCALE: {
      // Only the named axis changes; the other scale and the rotation are read back and the matrix
      // is rebuilt. _xscale = 50 gives xs 0.5.
      float s = finite_or_zero(val.to_number() / 100.0);
      float xs = code == M_XSCALE ? s : x_scale(m_matrix);
      float ys = code == M_YSCALE ? s : y_scale(m_matrix);
      set_scale_rotation(&m_matrix, xs, ys, rotation(m_matrix));
      return true;
    }
    case M_ROTATION:
      set_scale_rotation(&m_matrix, x_scale(m_matrix), y_scale(m_matrix),
                         finite_or_zero(val.to_number() * M_PI / 180.0));
      return true;
    case M_ALPHA: m_color_transform.m[3][0] = finite_or_zero(val.to_number() / 100.0); return true;
    case M_VISIBLE: set_visible(val.to_bool()); return true;
    // Scales one axis by wanted / now: a width of 100 px (2000 twips) set to 150 gives a factor of
    // 1.5. Non-positive, NaN or infinite targets and a zero current size are ignored yet reported
    // as handled.
    case M_WIDTH:
    case M_HEIGHT: {
      double wanted = val.to_number() * 20.0;
      float now = code == M_WIDTH ? get_width() : get_height();
      if (!(wanted > 0) || !(now > 0) || !std::isfinite(wanted)) return true;
      float factor = float(wanted / now);
      float xs = x_scale(m_matrix), ys = y_scale(m_matrix);
      if (code == M_WIDTH) xs *= factor;
      else ys *= factor;
      set_scale_rotation(&m_matrix, xs, ys, rotation(m_matrix));
      return true;
    }
    case M_NAME: m_name = val.to_base_string(); return true;
    case M_HIGHQUALITY:
    case M_FOCUSRECT:
    case M_SOUNDBUFTIME: return true;   // accepted and ignored
    default: return false;
  }
}

// Frame counters and enabled come first. Any other name is looked up among the children by
// instance name, then in the character's members, then in the built-in MovieClip methods. A child
// whose name matches a standard property such as _x is returned in its place.
bool sprite_instance::get_member(const base_stringi& name, as_value* val) {
  if (is_removed()) return false;
  int code = get_standard_member_code(name);
  as_value v;
  switch (code) {
    // The stored frame is zero-based and reported one-based: index 0 reads 1.
    case M_CURRENTFRAME: v.set_int(m_current_frame + 1); break;
    case M_TOTALFRAMES: v.set_int(get_frame_count()); break;
    case M_FRAMESLOADED: v.set_int(get_loaded_frames()); break;
    case M_ENABLED: v.set_bool(m_enabled); break;
    default: {
      // When several children share a name, the first in depth order wins.
      for (int i = 0; i < m_display_list.size(); ++i) {
        character* ch = m_display_list.get(i);
        if (ch && !ch->get_name().empty() && to_base_stringi(ch->get_name()) == name) {
          if (val) val->set_as_object(ch);
          return true;
        }
      }
      if (get_member_with_code(code, name, val)) return true;
      // The MovieClip methods come after the clip's own members and children.
      as_value method;
      if (!builtin_sprite_methods().get(name, &method)) return false;
      if (val) *val = method;
      return true;
    }
  }
  if (val) *val = v;
  return true;
}

bool sprite_instance::set_member(const base_stringi& name, const as_value& val) {
  // "enabled" is stored here directly, ahead of the removed check that `character::set_member`
  // makes.
  if (get_standard_member_code(name) == M_ENABLED) {
    m_enabled = val.get_property_value().to_bool();
    return true;
  }
  return character::set_member(name, val);
}

}  // namespace swf
