// The front door of one loaded movie: its root clip, the mouse and drag
// state, the frame clock and the per-frame reachability pass.
//
// Every engine frame: notify_mouse_state, then advance with the frame time.
// advance finds the topmost entity under the pointer, runs the mouse button
// state machine, and plays a frame once a frame's worth of time has
// gathered (all of it at once, or frame by frame when the player forces the
// real-time frame rate).
#pragma once
#include "swf/base/array.h"
#include "swf/base/ref_counted.h"
#include "swf/display/character.h"

namespace swf {

class movie_definition_sub;
class sprite_instance;

// The mouse button state machine's memory between frames.
struct mouse_button_state {
  weak_ptr<character> m_active_entity;
  weak_ptr<character> m_topmost_entity;
  bool m_mouse_button_state_last = false;     // down last frame
  bool m_mouse_button_state_current = false;  // down now
  bool m_mouse_inside_entity_last = false;
};

// An ordered set of weak object references (key-press and advance
// listeners). Dead entries are skipped.
class listener {
 public:
  void add(as_object* obj);                  // no duplicates
  void remove(as_object* obj);
  int  size() const { return m_items.size(); }
  as_object* operator[](int index) const;
  void notify(const event_id& id);
  void advance(float delta_seconds);
  void clear() { m_items.clear(); }
  // Appends the live listeners: holders report them to the heap so that
  // an object stays alive while it listens, as scripts expect.
  void collect(array<as_object*>* out) const;

 private:
  void compact();
  array<weak_ptr<as_object>> m_items;
};

class root : public ref_counted {
 public:
  // Makes the root clip for def and runs its frame 0.
  root(player* owner, movie_definition_sub* def);
  ~root() override;

  void advance(float delta_seconds);
  void notify_mouse_state(int x, int y, int buttons, int last_buttons);
  // The mouse part of advance alone: finds the character under the
  // pointer and runs the button state machine, so that a press and its
  // release told between two frames both reach the movie.
  void handle_mouse();
  void get_mouse_state(int* x, int* y, int* buttons) const;
  // The render handler's begin-display with the background colour, the
  // viewport and the movie's frame rectangle; end_display closes it.
  void begin_display();
  void display();
  void end_display();

  void  set_display_viewport(int x0, int y0, int w, int h);
  float get_pixel_scale() const { return m_pixel_scale; }
  void  set_background_color(const rgba& c) {
    m_background_color = c;
    m_background_set = true;
  }
  // Whether any timeline (the root's or a sprite's) has set the colour.
  bool  has_background_color() const { return m_background_set; }
  void  set_background_alpha(float alpha);
  float get_background_alpha() const { return m_background_color.a / 255.0f; }
  const rgba& get_background_color() const { return m_background_color; }
  void  set_flash_vars(const base_string& vars) { m_flash_vars = vars; }

  void goto_frame(int frame);
  int  get_current_frame() const;
  int  get_frame_count() const;
  sprite_instance* get_root_movie() const { return m_movie.get(); }
  movie_definition_sub* get_movie_definition() const { return m_def.get(); }
  player* get_player() const { return m_player.get(); }

  drag_state& get_drag_state() { return m_drag_state; }
  void set_drag_state(const drag_state& ds) { m_drag_state = ds; }
  void stop_drag() { m_drag_state.m_character = nullptr; }
  mouse_button_state& get_mouse_button_state() { return m_mouse_button_state; }
  character* get_active_entity() const { return m_mouse_button_state.m_active_entity.get(); }
  character* get_topmost_entity() const { return m_mouse_button_state.m_topmost_entity.get(); }
  character* get_focus() const { return m_focus.get(); }
  void set_focus(character* ch) { m_focus = ch; }

  listener& get_keypress_listeners() { return m_keypress_listeners; }
  listener& get_advance_listeners() { return m_advance_listeners; }
  float get_time_remainder() const { return m_time_remainder; }
  float get_frame_time() const { return m_frame_time; }
  void  set_frame_time(float seconds) { m_frame_time = seconds; }

  // Sends key press (9) with the key code to the key-press listeners.
  void notify_key_press(int key_code);

  // A movie whose script ran past the time limit would freeze the game
  // again on every later frame: its scripts stay stopped from then on,
  // until the movie is loaded again (a new root).
  void stop_scripts() { m_scripts_stopped = true; }
  bool scripts_stopped() const { return m_scripts_stopped; }

 private:
  void update_mouse();   // handle_mouse without the lock
  void advance_movie();
  void apply_flash_vars();
  void generate_mouse_button_events();

  gc_ptr<movie_definition_sub> m_def;
  gc_ptr<sprite_instance>      m_movie;
  int   m_viewport_x0 = 0, m_viewport_y0 = 0, m_viewport_width = 1, m_viewport_height = 1;
  float m_pixel_scale = 1.0f;
  rgba  m_background_color{0, 0, 0, 255};
  bool  m_background_set = false;
  int   m_mouse_x = 0, m_mouse_y = 0, m_mouse_buttons = 0;
  drag_state         m_drag_state;
  mouse_button_state m_mouse_button_state;
  bool  m_on_event_load_called = false;
  weak_ptr<character> m_focus;
  float m_time_remainder = 1.0f;
  float m_frame_time = 1.0f / 30.0f;
  listener m_keypress_listeners;
  listener m_advance_listeners;
  weak_ptr<player> m_player;
  base_string m_flash_vars;
  bool m_scripts_stopped = false;
};

}  // namespace swf
