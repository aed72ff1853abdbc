// Display-list instances: the script-visible character and its operations.
//
// A character is one placement of a definition on the stage. It carries its
// transform, colour transform, depth, clip depth, instance name and the
// engine's hooks: the event hook receives the mouse events 1-8, the display
// hook runs after the character has been drawn. Timeline operations
// (frames, play state, display-list edits) are answered by clips; the
// defaults here do nothing or give the neutral result.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/format/types.h"
#include "swf/vm/as_object.h"

namespace swf {

class action_buffer;
class character;
class character_def;
class movie_definition;
class movie_definition_sub;
class root;
class sprite_instance;
struct swf_event;

using event_hook_fn = int (*)(character* ch, const event_id& id);
using display_hook_fn = int (*)(void* user);

struct drag_state {
  weak_ptr<character> m_character;
  bool  m_lock_center = false;
  bool  m_bound = false;
  float m_bound_x0 = 0, m_bound_y0 = 0, m_bound_x1 = 0, m_bound_y1 = 0;   // twips
};

enum play_state { PLAY = 0, STOP = 1 };

class character : public as_object {
 public:
  character(player* owner, character* parent, int id);
  ~character() override;

  bool is(int type_id) const override { return type_id == AS_CHARACTER || as_object::is(type_id); }
  bool get_member(const base_stringi& name, as_value* val) override;
  bool set_member(const base_stringi& name, const as_value& val) override;
  bool on_event(const event_id& id) override;
  void collect_refs(array<as_object*>* out) const override;

  // Mouse.
  virtual character* get_topmost_mouse_entity(float x, float y) { return nullptr; }
  virtual void  get_mouse_state(int* x, int* y, int* buttons);
  virtual bool  is_mouse_inside_bound();
  virtual float get_pixel_scale() const;
  virtual bool  can_handle_mouse_event() { return false; }
  virtual bool  get_enabled() const { return true; }
  virtual bool  has_keypress_event() { return false; }

  // Children and lookup.
  virtual character* get_character(int index) { return nullptr; }
  virtual character* get_character_by_name(const base_string& name, bool recursive,
                                           array<gc_ptr<character>>* list);
  virtual movie_definition_sub* get_movie_definition();
  virtual character_def* find_exported_resource(const base_string& name);

  // Timeline.
  virtual void setFramesForPlay(int start, int end, bool recursive) {}
  virtual void set_play_state(int state, bool recursive) {}
  virtual int  get_play_state() const { return STOP; }
  virtual bool get_recursive_play() const { return false; }
  virtual bool goto_labeled_frame(const base_string& label) { return false; }
  virtual int  getLabeledFrame(const base_string& label) { return -1; }
  int          get_labeled_frame(const base_string& label) { return getLabeledFrame(label); }
  virtual bool getFrameLabel(int frame, base_string* label) { return false; }
  virtual void goto_frame(int frame) {}
  virtual bool accepts_timeline_moves() const { return true; }
  virtual int  get_current_frame() const { return 0; }
  virtual int  get_frame_count() const { return 1; }
  virtual int  get_loaded_frames() const { return 1; }
  virtual bool get_loops_remaining() const { return false; }
  virtual void set_loop_count(int count, bool recursive) {}
  virtual int  get_loop_start() const { return 0; }
  virtual int  get_loop_end() const { return -1; }
  virtual int  get_loop_count() const { return 0; }
  virtual void execute_frame_tags(int frame, bool state_only) {}
  virtual void call_frame_actions(const as_value& frame_or_label) {}
  virtual void set_background_color(const rgba& color);
  virtual float get_background_alpha() const { return 1.0f; }

  // Display list edits (clips).
  virtual void remove_all_display_objects() {}
  virtual void stop_drag();

  // Geometry and drawing.
  virtual matrix          get_world_matrix() const;
  virtual color_transform get_world_cxform() const;
  virtual void            display() {}
  virtual rect            get_bound() const { return rect(); }   // twips, parent space
  virtual float           get_width() const;
  virtual float           get_height() const;
  virtual bool            get_triangles_in_pixels(array<point>* points) { return false; }
  virtual bool            is_drawable() const { return true; }
  virtual character_def*  get_character_def() const { return nullptr; }
  virtual sprite_instance* get_root_movie();
  as_object*              find_root_movie() override;
  virtual root*           get_root();

  // Engine hooks.
  void set_event_hook(event_hook_fn fn) { m_event_hook = fn; }
  event_hook_fn get_event_hook() const { return m_event_hook; }
  void set_display_hook(display_hook_fn fn, void* user) { m_display_hook = fn; m_display_hook_user = user; }
  int  call_event_hook(const event_id& id) { return m_event_hook ? m_event_hook(this, id) : 0; }
  int  call_display_hook() { return m_display_hook ? m_display_hook(m_display_hook_user) : 0; }
  void* get_user_ptr() const { return m_user_ptr; }
  void  set_user_ptr(void* p) { m_user_ptr = p; }

  // Fields.
  int  get_id() const { return m_id; }
  character* get_parent() const { return m_parent.get(); }
  void set_parent(character* p) { m_parent = p; }
  const base_string& get_name() const { return m_name; }
  void set_name(const base_string& name) { m_name = name; }
  int  get_depth() const { return m_depth; }
  void set_depth(int d) { m_depth = d; }
  // Taken off its parent's display list (and not put back): it is gone
  // from the stage and no longer hears events sent to listeners (Key),
  // even while scripts still hold it.
  void set_removed(bool removed) { m_removed = removed; }
  bool is_removed() const { return m_removed; }
  int  get_clip_depth() const { return m_clip_depth; }
  // The PlaceObject3 blend mode (0 and 1 normal); drawn in full fidelity.
  int  get_blend_mode() const { return m_blend_mode; }
  void set_blend_mode(int mode) { m_blend_mode = uint8_t(mode); }
  void set_clip_depth(int d) { m_clip_depth = d; }
  float get_ratio() const { return m_ratio; }
  void set_ratio(float r) { m_ratio = r; }
  const matrix& get_matrix() const { return m_matrix; }
  void set_matrix(const matrix& m) { m_matrix = m; }
  const color_transform& get_cxform() const { return m_color_transform; }
  void set_cxform(const color_transform& c) { m_color_transform = c; }
  virtual void set_visible(bool v) { m_visible = v; }
  virtual bool get_visible() const { return m_visible; }

  // Text of _target: "/" for a root, the parent's target + "/" + name.
  base_string get_target_path() const;

 protected:
  bool get_standard_member(int code, as_value* val);
  bool set_standard_member(int code, const as_value& val);

  int                 m_id;
  weak_ptr<character> m_parent;
  base_string         m_name;
  color_transform     m_color_transform;
  matrix              m_matrix;
  float               m_ratio = 0;
  int                 m_clip_depth = 0;
  uint8_t             m_blend_mode = 0;
  bool                m_visible = true;
  int                 m_depth = 0;
  bool                m_removed = false;
  void*               m_user_ptr = nullptr;
  event_hook_fn       m_event_hook = nullptr;
  display_hook_fn     m_display_hook = nullptr;
  void*               m_display_hook_user = nullptr;
};

// Codes of the standard member names (_x ... enabled); -1 for other names.
int get_standard_member_code(const base_stringi& name);

}  // namespace swf
