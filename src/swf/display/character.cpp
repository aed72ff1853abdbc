/*
 * Default behaviour shared by every display-list instance. Most lookups, such as the movie
 * definition, exported resources, root movie, root, mouse state and background colour, climb the
 * parent chain until some ancestor answers. A character with no parent gets null or a neutral
 * value. The world matrix and colour transform are built the same way: each ancestor's transform
 * is concatenated from the top down, and this character's own transform is applied last.
 */
#include "swf/display/character.h"

#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/define/movie_definition.h"

namespace swf {

character::character(player* owner, character* parent, int id)
    : as_object(owner), m_id(id), m_parent(parent) {}

character::~character() = default;

bool character::on_event(const event_id& id) {
  // The engine hears about the mouse first, whether or not a script does.
  if (id.is_button_event()) call_event_hook(id);
  return as_object::on_event(id);
}

void character::collect_refs(array<as_object*>* out) const {
  as_object::collect_refs(out);
}

// Takes the nearest ancestor's answer, then the root's. With neither, every requested output is 0,
// and null outputs are skipped.
void character::get_mouse_state(int* x, int* y, int* buttons) {
  if (character* p = get_parent()) {
    p->get_mouse_state(x, y, buttons);
    return;
  }
  if (root* r = get_root()) {
    r->get_mouse_state(x, y, buttons);
    return;
  }
  if (x) *x = 0;
  if (y) *y = 0;
  if (buttons) *buttons = 0;
}

bool character::is_mouse_inside_bound() {
  as_value mx, my;
  get_member("_xmouse", &mx);
  get_member("_ymouse", &my);
  rect b = get_bound();
  // The bound is in the parent's space; _xmouse is in our own, so test
  // against the bound brought back through our matrix.
  matrix inv;
  inv.set_inverse(m_matrix);
  point p0 = inv.transform(point(b.x_min, b.y_min));
  point p1 = inv.transform(point(b.x_max, b.y_max));
  // _xmouse and _ymouse are in pixels, so they are scaled by 20 into twips. An _xmouse of 5
  // becomes 100.
  float x = float(mx.to_number()) * 20.0f, y = float(my.to_number()) * 20.0f;
  // An inverse with negative scale can swap the corners, so min and max are taken again.
  float x0 = p0.x < p1.x ? p0.x : p1.x, x1 = p0.x < p1.x ? p1.x : p0.x;
  float y0 = p0.y < p1.y ? p0.y : p1.y, y1 = p0.y < p1.y ? p1.y : p0.y;
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

float character::get_pixel_scale() const { return 1.0f; }

character* character::get_character_by_name(const base_string& name, bool recursive,
                                            array<gc_ptr<character>>* list) {
  // No children here: the lookup always fails. Clips answer it instead.
  return nullptr;
}

movie_definition_sub* character::get_movie_definition() {
  character* p = get_parent();
  return p ? p->get_movie_definition() : nullptr;
}

character_def* character::find_exported_resource(const base_string& name) {
  character* p = get_parent();
  return p ? p->find_exported_resource(name) : nullptr;
}

void character::set_background_color(const rgba& color) {
  if (character* p = get_parent()) p->set_background_color(color);
}

void character::stop_drag() {
  if (root* r = get_root()) r->stop_drag();
}

matrix character::get_world_matrix() const {
  matrix m;
  // The parent's world matrix comes first and this character's matrix is concatenated onto it.
  if (character* p = get_parent()) m = p->get_world_matrix();
  m.concatenate(m_matrix);
  return m;
}

color_transform character::get_world_cxform() const {
  color_transform c;
  if (character* p = get_parent()) c = p->get_world_cxform();
  c.concatenate(m_color_transform);
  return c;
}

float character::get_width() const { return get_bound().width(); }
float character::get_height() const { return get_bound().height(); }

sprite_instance* character::get_root_movie() {
  character* p = get_parent();
  return p ? p->get_root_movie() : nullptr;
}

as_object* character::find_root_movie() { return get_root_movie(); }

root* character::get_root() {
  character* p = get_parent();
  return p ? p->get_root() : nullptr;
}

base_string character::get_target_path() const {
  character* p = get_parent();
  // A root gives "/". A child of the root named a gives "/a", and its child named b gives "/a/b".
  // An unnamed character contributes "noname".
  if (!p) return base_string("/");
  base_string path = p->get_target_path();
  if (path != "/") path += "/";
  path += m_name.empty() ? base_string("noname") : m_name;
  return path;
}

}  // namespace swf
