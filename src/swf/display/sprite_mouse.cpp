// Clip lookups, mouse hit search, events, dragging and drawing order.
#include <cmath>

#include "swf/display/render_calls.h"
#include "swf/format/settings.h"
#include "swf/render/render_handler.h"
#include "swf/display/sprite_instance.h"
#include "swf/render/shape_display.h"
#include "swf/define/shape.h"

namespace swf {

namespace {

// Members that make a clip a mouse target: the script method names and the
// names clip-event handlers are stored under.
const char* const k_mouse_methods[] = {
    "onKeyPress",        "onRelease",   "onDragOver",  "onDragOut",  "onPress",
    "onReleaseOutside",  "onRollout",   "onRollover",  "onRelease_Outside",
    "onRoll_Over",       "onRoll_Out",  "onDrag_Over", "onDrag_Out",
};

// Keeps a NaN or infinite drag position out of the clip's matrix by writing 0 instead.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// With a list and an empty name, every child is collected, and every descendant too when
// recursive. Without a list, the first match is returned, checking this clip's own children before
// any descendant.
character* sprite_instance::get_character_by_name(const base_string& name, bool recursive,
                                                  array<gc_ptr<character>>* list) {
  array<gc_ptr<character>> children;
  m_display_list.snapshot(&children);
  for (auto& ch : children) {
    if (name.empty() && list) {
      list->push_back(ch);
    } else if (ch->get_name() == name) {
      if (!list) return ch.get();
      list->push_back(ch);
    }
  }
  if (recursive) {
    for (auto& ch : children) {
      character* found = ch->get_character_by_name(name, recursive, list);
      if (!list && found) return found;
    }
  }
  // This returns the list's first entry, which may date from before this call if the caller passed
  // in a list that was not empty.
  if (list) return list->empty() ? nullptr : (*list)[0].get();
  return nullptr;
}

character_def* sprite_instance::find_exported_resource(const base_string& name) {
  movie_definition_sub* def = m_def.get();
  return def ? def->get_exported_resource(name) : nullptr;
}

character_def* sprite_instance::get_character_def() const { return m_def.get(); }

// Walks up to the topmost ancestor; a clip with no parent is its own root movie.
sprite_instance* sprite_instance::get_root_movie() {
  character* p = get_parent();
  return p ? p->get_root_movie() : this;
}

// Uses this clip's own root when it has one, and otherwise the nearest ancestor's.
root* sprite_instance::get_root() {
  if (root* r = m_root.get()) return r;
  character* p = get_parent();
  return p ? p->get_root() : nullptr;
}

float sprite_instance::get_pixel_scale() const {
  // get_root is not const, hence the cast; with no root the scale is 1.
  if (root* r = const_cast<sprite_instance*>(this)->get_root()) return r->get_pixel_scale();
  return 1.0f;
}

void sprite_instance::set_background_color(const rgba& color) {
  if (root* r = get_root()) r->set_background_color(color);
}

float sprite_instance::get_background_alpha() const {
  root* r = const_cast<sprite_instance*>(this)->get_root();
  return r ? r->get_background_alpha() : 1.0f;
}

// ---- mouse ----

bool sprite_instance::get_enabled() const {
  // A clip is disabled whenever it or any ancestor is disabled.
  if (!m_enabled) return false;
  character* p = get_parent();
  return p ? p->get_enabled() : true;
}

bool sprite_instance::has_keypress_event() {
  return as_object::get_member("onKeyPress", nullptr);
}

// The clip is a mouse target when it is enabled and has any member from k_mouse_methods.
bool sprite_instance::can_handle_mouse_event() {
  if (!get_enabled()) return false;
  for (const char* name : k_mouse_methods) {
    if (as_object::get_member(base_stringi(name), nullptr)) return true;
  }
  return false;
}

// The point is mapped into this clip's space, then the children are tried from the top of the
// display list down. If any child was hit and this clip handles the mouse itself, the clip takes
// the event over its children. Otherwise the first handling child found wins.
character* sprite_instance::get_topmost_mouse_entity(float x, float y) {
  if (!get_visible()) return nullptr;
  matrix inv;
  inv.set_inverse(m_matrix);
  point p = inv.transform(point(x, y));

  character* handler = nullptr;
  character* last = nullptr;
  bool any_hit = false;
  for (int i = m_display_list.size() - 1; i >= 0; --i) {
    character* ch = m_display_list.get(i);
    if (!ch->get_visible()) continue;
    last = ch->get_topmost_mouse_entity(p.x, p.y);
    if (!last) continue;
    any_hit = true;
    if (last->can_handle_mouse_event()) {
      handler = last;
      break;
    }
  }
  if (any_hit && can_handle_mouse_event()) return this;
  if (handler) return handler;
  return last;
}

bool sprite_instance::on_event(const event_id& id) {
  // Keeps the clip alive while its handler runs, since the handler may remove it.
  gc_ptr<sprite_instance> hold(this);
  return character::on_event(id);
}

// Runs only for the clip the root is dragging. The mouse position is read in pixels and scaled to
// twips, so (10, 5) becomes (200, 100). It is clamped to the drag bounds in world space and then
// converted into the parent's space.
void sprite_instance::follow_drag() {
  root* r = get_root();
  if (!r) return;
  drag_state& ds = r->get_drag_state();
  if (ds.m_character.get() != this) return;
  int mx = 0, my = 0, buttons = 0;
  r->get_mouse_state(&mx, &my, &buttons);
  float x = mx * 20.0f, y = my * 20.0f;
  if (ds.m_bound) {
    x = x < ds.m_bound_x0 ? ds.m_bound_x0 : x > ds.m_bound_x1 ? ds.m_bound_x1 : x;
    y = y < ds.m_bound_y0 ? ds.m_bound_y0 : y > ds.m_bound_y1 ? ds.m_bound_y1 : y;
  }
  // When the center is not locked, the clip is not moved here.
  if (!ds.m_lock_center) return;
  matrix parent_world;
  if (character* p = get_parent()) parent_world = p->get_world_matrix();
  matrix inv;
  inv.set_inverse(parent_world);
  point local = inv.transform(point(x, y));
  m_matrix.m[0][2] = finite_or_zero(local.x);
  m_matrix.m[1][2] = finite_or_zero(local.y);
}

// ---- geometry and drawing ----

rect sprite_instance::get_bound() const {
  // Takes the union of the visible children's bounds, skipping a rect that is all zero, and adds
  // the canvas when it has paths. The union is then mapped by the clip's own matrix, and with
  // nothing to measure the result is an empty rect.
  bool any = false;
  rect b;
  for (int i = 0; i < m_display_list.size(); ++i) {
    character* ch = m_display_list.get(i);
    if (!ch->get_visible()) continue;
    rect r = ch->get_bound();
    if (r.width() == 0 && r.height() == 0 && r.x_min == 0 && r.y_min == 0) continue;
    if (!any) {
      b = r;
      any = true;
      continue;
    }
    b.set(std::fmin(b.x_min, r.x_min), std::fmax(b.x_max, r.x_max), std::fmin(b.y_min, r.y_min),
          std::fmax(b.y_max, r.y_max));
  }
  if (m_canvas && !m_canvas->get_paths().empty()) {
    rect r = m_canvas->get_bound();
    if (any) {
      b.set(std::fmin(b.x_min, r.x_min), std::fmax(b.x_max, r.x_max), std::fmin(b.y_min, r.y_min),
            std::fmax(b.y_max, r.y_max));
    } else {
      b = r;
      any = true;
    }
  }
  return any ? transform_rect(m_matrix, b) : rect();
}

bool sprite_instance::get_triangles_in_pixels(array<point>* points) {
  return m_display_list.get_triangles_in_pixels(points);
}

void sprite_instance::display() {
  if (!m_def.get() || !get_visible() || !is_drawable()) return;
  gc_ptr<sprite_instance> hold(this);
  // A clip drawn before its first advance is advanced once, so LOAD and its starting frame run
  // before it appears.
  if (!m_on_event_load_called) advance(1.0f);
  // The mask is forced visible only while it draws into the stencil, then put back. The children
  // and the canvas draw through it, and it is disabled afterwards.
  if (character* mask = m_mask.get()) {
    gc_ptr<character> mask_hold(mask);
    bool was_visible = mask->get_visible();
    mask->set_visible(true);
    begin_submit_mask();
    mask->display();
    end_submit_mask();
    mask->set_visible(was_visible);
    display_children();
    display_canvas();
    disable_mask();
  } else {
    display_children();
    display_canvas();
  }
  call_display_hook();
}

// A mask covers the depths up to its clip depth. A mask that starts inside
// another one's range nests: its level is drawn through the open masks, so
// the characters it covers are clipped by both. Every level pushed here is
// popped here, whatever the depths, so the stencil stack leaves this clip
// as it came in.
void sprite_instance::display_children() {
  array<gc_ptr<character>> children;
  m_display_list.snapshot(&children);
  array<int> open_clip_depths;
  for (auto& ch : children) {
    if (!ch->get_visible()) continue;
    // Before each child, every mask whose clip depth it has passed is closed. Example: a mask at
    // depth 1 with clip depth 5 clips the child at depth 3, and a child at depth 6 pops that mask
    // first.
    while (!open_clip_depths.empty() && ch->get_depth() > open_clip_depths.back()) {
      disable_mask();
      open_clip_depths.pop_back();
    }
    if (ch->get_clip_depth() > 0) {
      begin_submit_mask();
      ch->display();
      end_submit_mask();
      open_clip_depths.push_back(ch->get_clip_depth());
    } else if (ch->get_blend_mode() > 1 && get_full_fidelity()) {
      display_blended(ch.get());
    } else {
      ch->display();
    }
  }
  for (int i = 0; i < open_clip_depths.size(); ++i) disable_mask();
}

// Full fidelity: a clip with a blend mode draws into a layer of its own
// that the handler then composes onto what is below.
void sprite_instance::display_blended(character* ch) {
  render_handler* rh = get_render_handler();
  // With no render handler, or a layer that cannot begin, the child draws without blending.
  if (!rh || !rh->begin_blend_layer()) {
    ch->display();
    return;
  }
  ch->display();
  rh->end_blend_layer(ch->get_blend_mode());
}

// ---- drawing canvas ----

canvas* sprite_instance::get_canvas(bool create) {
  // Without create the result may be null; callers that only read must check for it.
  if (!m_canvas && create) m_canvas = new canvas;
  return m_canvas.get();
}

// Once cleared, get_bound and display_canvas skip the drawing.
void sprite_instance::clear_canvas() { m_canvas = nullptr; }

void sprite_instance::hold_definition(movie_definition_sub* def) { m_held_def = def; }

// The script drawing goes over the children, through the clip's mask.
void sprite_instance::display_canvas() {
  if (m_canvas && !m_canvas->get_paths().empty()) {
    display_shape(*m_canvas, get_world_matrix(), get_world_cxform());
  }
}

}  // namespace swf
