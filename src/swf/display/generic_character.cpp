#include "swf/display/generic_character.h"

#include "swf/display/render_calls.h"

namespace swf {

generic_character::generic_character(player* owner, character_def* def, character* parent, int id)
    : character(owner, parent, id), m_def(def) {}

character* generic_character::get_topmost_mouse_entity(float x, float y) {
  if (!get_visible() || !m_def) return nullptr;
  matrix inv;
  inv.set_inverse(m_matrix);
  point p = inv.transform(point(x, y));
  return m_def->point_test_local(p.x, p.y) ? this : nullptr;
}

void generic_character::display() {
  if (!is_drawable()) return;
  if (m_def) m_def->display(this);
  call_display_hook();
}

rect generic_character::get_bound() const {
  return m_def ? transform_rect(m_matrix, m_def->get_bound()) : rect();
}

// The outline points come from the definition's tessellated meshes, which
// the render side builds; without them there is nothing to report.
bool generic_character::get_triangles_in_pixels(array<point>* points) { return false; }

}  // namespace swf
