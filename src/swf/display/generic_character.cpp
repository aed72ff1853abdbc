#include "swf/display/generic_character.h"

#include "swf/display/render_calls.h"
#include "swf/render/shape_display.h"
#include "swf/define/shape.h"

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
  if (m_def) {
    // Shapes, morphs and bitmaps draw through the render side; any other
    // definition draws itself (static text draws nothing).
    if (!display_character_def(m_def.get(), get_world_matrix(), get_world_cxform(), m_ratio,
                               get_pixel_scale())) {
      m_def->display(this);
    }
  }
  call_display_hook();
}

rect generic_character::get_bound() const {
  return m_def ? transform_rect(m_matrix, m_def->get_bound()) : rect();
}

// The definition's outline points (already divided by 20), mapped through
// the world matrix and divided by 20 again, as the engine expects them.
bool generic_character::get_triangles_in_pixels(array<point>* points) {
  auto* shape = dynamic_cast<shape_character_def*>(m_def.get());
  if (!shape) return false;
  array<point> local;
  if (!shape_mesh_points(*shape, m_ratio, &local)) return false;
  matrix world = get_world_matrix();
  for (const point& p : local) {
    point q = world.transform(p);
    points->push_back(point(q.x / 20.0f, q.y / 20.0f));
  }
  return true;
}

}  // namespace swf
