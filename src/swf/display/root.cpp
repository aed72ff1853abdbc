/*
 * Implements the weak listener sets and the root that drives one loaded movie. A root builds its
 * root clip at construction and registers it with the player. Each advance takes the engine mutex,
 * updates the mouse, advances listener objects, and once a frame time has built up marks the
 * advance listeners reachable, applies flash vars before the first played frame and advances the
 * clip inside the player's garbage pass. Listeners call into a strongly held snapshot, so
 * callbacks that edit the list do not disturb the loop.
 */
#include "swf/display/root.h"

#include <cmath>
#include <cstring>

#include "swf/base/base_random.h"
#include "swf/base/engine_mutex.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/define/movie_definition.h"
#include "swf/render/render_handler.h"

namespace swf {

// ---- listener ----

void listener::add(as_object* obj) {
  // Null is ignored and an object already present is not added again, so each hears an event once.
  if (!obj) return;
  for (auto& item : m_items) {
    if (item.get() == obj) return;
  }
  m_items.push_back(weak_ptr<as_object>(obj));
}

// Removes only the first match; an absent object is ignored.
void listener::remove(as_object* obj) {
  for (int i = 0; i < m_items.size(); ++i) {
    if (m_items[i].get() == obj) {
      m_items.remove(i);
      return;
    }
  }
}

void listener::collect(array<as_object*>* out) const {
  for (int i = 0; i < size(); ++i) {
    // Dead weak entries read as null and are skipped.
    if (as_object* o = (*this)[i]) out->push_back(o);
  }
}

as_object* listener::operator[](int index) const {
  return index >= 0 && index < m_items.size() ? m_items[index].get() : nullptr;
}

void listener::compact() {
  for (int i = m_items.size() - 1; i >= 0; --i) {
    // Walks backwards so that a removal does not shift entries still to be checked.
    if (!m_items[i].get()) m_items.remove(i);
  }
}

void listener::notify(const event_id& id) {
  compact();
  // A clip taken off the stage hears nothing more, even while a script
  // still holds it.
  array<gc_ptr<as_object>> live;
  for (auto& item : m_items) {
    // compact has just dropped dead entries, so obj is not null here.
    as_object* obj = item.get();
    if (obj->is(AS_CHARACTER) && static_cast<character*>(obj)->is_removed()) continue;
    // Strong references are taken before any callback, so a handler that edits m_items or drops an
    // object's last reference does not disturb the second loop.
    live.push_back(gc_ptr<as_object>(obj));
  }
  for (auto& obj : live) obj->on_event(id);
}

void listener::advance(float delta_seconds) {
  compact();
  array<gc_ptr<as_object>> live;
  for (auto& item : m_items) live.push_back(gc_ptr<as_object>(item.get()));
  for (auto& obj : live) obj->advance(delta_seconds);
}

// ---- root ----

root::root(player* owner, movie_definition_sub* def) : m_def(def), m_player(owner) {
  // Zero, negative, NaN and infinite rates fall back to 30, so a rate of 0 gives a frame time of
  // 1/30 s instead of a division by zero.
  float rate = def ? def->get_frame_rate() : 30.0f;
  if (!(rate > 0) || !std::isfinite(rate)) rate = 30.0f;
  m_frame_time = 1.0f / rate;
  m_movie = new sprite_instance(owner, def, this, nullptr, -1);
  if (owner) owner->add_root_object(m_movie.get());
  // Frame 0 runs here, before any advance.
  m_movie->execute_frame_tags(0, false);
}

root::~root() {
  if (!m_movie) return;
  if (player* p = m_player.get()) p->remove_root_object(m_movie.get());
  m_movie->remove_all_display_objects();
}

void root::notify_mouse_state(int x, int y, int buttons, int last_buttons) {
  m_mouse_x = x;
  m_mouse_y = y;
  m_mouse_buttons = buttons;
  // The state machine only knows pressed or not: any nonzero button mask counts as down.
  m_mouse_button_state.m_mouse_button_state_current = buttons != 0;
  m_mouse_button_state.m_mouse_button_state_last = last_buttons != 0;
}

void root::get_mouse_state(int* x, int* y, int* buttons) const {
  if (x) *x = m_mouse_x;
  if (y) *y = m_mouse_y;
  if (buttons) *buttons = m_mouse_buttons;
}

void root::set_display_viewport(int x0, int y0, int w, int h) {
  m_viewport_x0 = x0;
  m_viewport_y0 = y0;
  m_viewport_width = w;
  m_viewport_height = h;
  float mw = m_def ? m_def->get_width_pixels() : 0;
  float mh = m_def ? m_def->get_height_pixels() : 0;
  float sx = mw > 0 ? w / mw : 1.0f;
  float sy = mh > 0 ? h / mh : 1.0f;
  // The larger axis ratio wins: a 550x400 movie in an 1100x600 viewport gives sx 2, sy 1.5 and a
  // pixel scale of 2; an axis with no movie size keeps 1.
  m_pixel_scale = sx > sy ? sx : sy;
}

void root::set_background_alpha(float alpha) {
  // Maps 0..1 to 0..255 with rounding; 1.2 gives 306.5 and clamps to 255, and NaN fails the next
  // test and becomes 0.
  float a = alpha * 255.0f + 0.5f;
  if (!(a > 0)) a = 0;
  if (a > 255) a = 255;
  m_background_color.a = uint8_t(a);
}

void root::goto_frame(int frame) {
  if (m_movie) m_movie->goto_frame(frame);
}

int root::get_current_frame() const { return m_movie ? m_movie->get_current_frame() : 0; }
int root::get_frame_count() const { return m_def ? m_def->get_frame_count() : 0; }

void root::begin_display() {
  render_handler* rh = get_render_handler();
  if (!rh) return;
  movie_def_impl* movie = m_def ? m_def->get_movie() : nullptr;
  rect frame = movie ? movie->get_frame_rect() : rect();
  rh->begin_display(m_background_color, m_viewport_x0, m_viewport_y0, m_viewport_width, m_viewport_height,
                    frame.x_min, frame.x_max, frame.y_min, frame.y_max);
}

void root::end_display() {
  if (render_handler* rh = get_render_handler()) rh->end_display();
}

void root::display() {
  if (m_movie && m_movie->get_visible()) m_movie->display();
}

void root::notify_key_press(int key_code) {
  // The key code is cut to its low 8 bits.
  m_keypress_listeners.notify(event_id(event_id::KEY_PRESS, uint8_t(key_code)));
}

// Parses "a=1,b=2" into members a = "1" and b = "2" on the root clip, as strings; a value runs to
// the next comma, and parsing stops at the first remaining text with no '='.
void root::apply_flash_vars() {
  const char* text = m_flash_vars.c_str();
  while (*text) {
    const char* eq = std::strchr(text, '=');
    if (!eq) break;
    const char* end = std::strchr(eq + 1, ',');
    if (!end) end = eq + 1 + std::strlen(eq + 1);
    base_string name(text, int(eq - text));
    base_string value(eq + 1, int(end - eq - 1));
    // m_movie is used unchecked; advance, the only caller, has already returned when it is null.
    m_movie->set_member(to_base_stringi(name), as_value(value));
    text = *end ? end + 1 : end;
  }
}

void root::handle_mouse() {
  if (!m_movie) return;
  Kest::ScopedLock lock(swf_engine_mutex());
  // Keeps the root alive should a script run by the mouse events drop its last reference.
  gc_ptr<root> hold(this);
  update_mouse();
}

void root::update_mouse() {
  gc_ptr<sprite_instance> movie = m_movie;
  m_mouse_button_state.m_topmost_entity =
      movie->get_topmost_mouse_entity(m_mouse_x * 20.0f, m_mouse_y * 20.0f);
  generate_mouse_button_events();
}

void root::advance(float delta_seconds) {
  if (!m_movie) return;
  Kest::ScopedLock lock(swf_engine_mutex());
  gc_ptr<root> hold(this);
  // The mouse pass and advance listeners run on every call, even when no frame is due, and
  // listeners get the delta before it is checked.
  update_mouse();
  m_advance_listeners.advance(delta_seconds);

  if (!std::isfinite(delta_seconds) || delta_seconds < 0) delta_seconds = 0;
  m_time_remainder += delta_seconds;
  // m_time_remainder starts at 1 s, so the first advance plays a frame at once.
  if (m_time_remainder < m_frame_time) return;

  player* p = m_player.get();
  if (p) {
    p->set_as_garbage();
    // Timers and loaders live as long as they listen to the advance.
    for (int i = 0; i < m_advance_listeners.size(); ++i) {
      // Done between set_as_garbage and clear_garbage so the garbage pass counts these listeners
      // as reachable.
      if (as_object* obj = m_advance_listeners[i]) p->mark_reachable(obj);
    }
  }
  next_random();
  if (!m_on_event_load_called) apply_flash_vars();
  advance_movie();
  // The root clip's own first advance has sent it load.
  m_on_event_load_called = true;
  if (p) p->clear_garbage();
}

void root::advance_movie() {
  player* p = m_player.get();
  bool real_time = p && p->get_force_realtime_framerate();
  if (!real_time) {
    m_movie->advance(m_time_remainder);
    // The clip gets all the gathered time in one call; with a frame time of 0.1, a remainder of
    // 0.25 leaves fmod(0.15, 0.1) = 0.05.
    m_time_remainder = std::fmod(m_time_remainder - m_frame_time, m_frame_time);
    return;
  }
  // A long stall would otherwise replay minutes of frames in one call.
  constexpr int MAX_FRAMES_PER_ADVANCE = 1000;
  // One clip advance per frame: 0.25 with a frame time of 0.1 plays two frames and leaves 0.05.
  for (int n = 0; m_time_remainder >= m_frame_time && n < MAX_FRAMES_PER_ADVANCE; ++n) {
    m_movie->advance(m_frame_time);
    m_time_remainder -= m_frame_time;
  }
  // Past the cap, leftover whole frames are dropped, keeping the remainder under one frame.
  if (m_time_remainder >= m_frame_time) m_time_remainder = std::fmod(m_time_remainder, m_frame_time);
}

}  // namespace swf
