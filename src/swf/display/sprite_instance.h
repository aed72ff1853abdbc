// A movie clip: plays a sprite definition (or a whole movie, for a root or
// loaded clip) frame by frame over its own display list.
//
// Beyond plain playback it keeps a play range and loop counter
// (setFramesForPlay, set_loop_count), a recursive play state, frame-label
// queries and lookup of instances by name with an optional result list.
#pragma once
#include "swf/display/character.h"
#include "swf/display/display_list.h"
#include "swf/display/root.h"
#include "swf/define/movie_definition.h"
#include "swf/vm/as_function.h"

namespace swf {

class canvas;
class execute_tag;
class place_object_2;

class sprite_instance : public character {
 public:
  static constexpr int MAX_NESTING = 64;   // deepest chain of clips inside clips
  // Frame scripts that jumps may queue for the next advance. A script that
  // jumps from frames it calls would otherwise queue more each advance
  // than the one before, without end.
  static constexpr int MAX_GOTO_ACTIONS = 1024;

  sprite_instance(player* owner, movie_definition_sub* def, root* r, character* parent, int id);
  ~sprite_instance() override;

  bool        is(int type_id) const override { return type_id == AS_SPRITE || character::is(type_id); }
  const char* type_of() override { return "movieclip"; }
  const char* to_string() override;
  bool        get_member(const base_stringi& name, as_value* val) override;
  bool        set_member(const base_stringi& name, const as_value& val) override;
  bool        on_event(const event_id& id) override;
  as_environment* get_environment() override { return &m_as_environment; }
  void        advance(float delta_seconds) override;
  void        collect_refs(array<as_object*>* out) const override;
  void        clear_refs() override;

  // Mouse.
  character* get_topmost_mouse_entity(float x, float y) override;
  bool  can_handle_mouse_event() override;
  bool  get_enabled() const override;
  bool  has_keypress_event() override;
  float get_pixel_scale() const override;
  void  set_enabled(bool on) { m_enabled = on; }

  // Children and lookup.
  character* get_character(int index) override { return m_display_list.get(index); }
  character* get_character_by_name(const base_string& name, bool recursive,
                                   array<gc_ptr<character>>* list) override;
  movie_definition_sub* get_movie_definition() override { return m_def.get(); }
  character_def* find_exported_resource(const base_string& name) override;
  const display_list& get_display_list() const { return m_display_list; }

  // Timeline.
  void setFramesForPlay(int start, int end, bool recursive) override;
  void set_play_state(int state, bool recursive) override;
  int  get_play_state() const override { return m_play_state; }
  bool get_recursive_play() const override { return m_recursive_play; }
  bool goto_labeled_frame(const base_string& label) override;
  int  getLabeledFrame(const base_string& label) override;
  bool getFrameLabel(int frame, base_string* label) override;
  void goto_frame(int frame) override;
  int  get_current_frame() const override { return m_current_frame; }
  int  get_frame_count() const override;
  int  get_loaded_frames() const override { return get_frame_count(); }
  bool get_loops_remaining() const override { return m_loop_count != 0; }
  void set_loop_count(int count, bool recursive) override;
  int  get_loop_start() const override { return m_loop_start; }
  int  get_loop_end() const override { return m_loop_end; }
  int  get_loop_count() const override { return m_loop_count; }
  void execute_frame_tags(int frame, bool state_only) override;
  void execute_frame_tags_reverse(int frame);
  void call_frame_actions(const as_value& frame_or_label) override;
  void set_background_color(const rgba& color) override;
  float get_background_alpha() const override;
  execute_tag* find_previous_replace_or_add_tag(int frame, int depth, int id);

  // Control tags, as the timeline runs them.
  void execute_place_object(const place_object_2* tag);
  void execute_place_object_reverse(const place_object_2* tag, int frame);

  // Actions: blocks queued by the frame, run after the frame's tags.
  void add_action_buffer(action_buffer* buf);
  void do_actions();
  void run_action_buffer(action_buffer* buf);
  int  get_action_count() const { return m_action_list.size(); }

  // ActionScript 3 frame scripts (addFrameScript): one function per
  // 0-based frame; entering the frame makes it pending, and it runs after
  // the frame's queued action blocks. An undefined function removes it.
  void add_frame_script(int frame, const as_value& fn);
  bool get_frame_script(int frame, as_value* fn) const;

  // Display list edits.
  character* add_display_object(int character_id, const base_string& name,
                                const array<swf_event*>* event_handlers, int depth,
                                bool replace_if_depth_is_occupied, const color_transform& cx,
                                const matrix& mat, float ratio, int clip_depth);
  void add_display_object(character* ch, int depth, bool replace_if_depth_is_occupied,
                          const color_transform& cx, const matrix& mat, float ratio,
                          int clip_depth);
  void move_display_object(int depth, bool use_cxform, const color_transform& cx,
                           bool use_matrix, const matrix& mat, float ratio, int clip_depth);
  void replace_display_object(int character_id, const base_string& name, int depth,
                              bool use_cxform, const color_transform& cx, bool use_matrix,
                              const matrix& mat, float ratio, int clip_depth);
  void replace_display_object(character* ch, const base_string& name, int depth,
                              bool use_cxform, const color_transform& cx, bool use_matrix,
                              const matrix& mat, float ratio, int clip_depth);
  void remove_display_object(int depth, int id);
  void remove_display_object(const base_string& name);
  void remove_display_object(character* ch);
  void remove_all_display_objects() override { m_display_list.clear(); }
  // Moves a child to another depth, keeping it (swapDepths).
  bool change_child_depth(character* ch, int depth) { return m_display_list.change_depth(ch, depth); }

  // duplicateMovieClip and replacing this instance in its parent.
  sprite_instance* clone_display_object(const base_string& name, int depth);
  character* replace_me(character_def* def);

  // Geometry and drawing.
  void display() override;
  rect get_bound() const override;
  bool get_triangles_in_pixels(array<point>* points) override;
  character_def* get_character_def() const override;
  sprite_instance* get_root_movie() override;
  root* get_root() override;
  void set_mask(character* mask) { m_mask = mask; }

  // The drawing canvas of the script drawing methods, drawn over the
  // children; made on first use when create is set.
  canvas* get_canvas(bool create);
  void    clear_canvas();
  // Keeps a definition made at run time (an empty clip's) alive as long as
  // this clip; loaded definitions are owned by their movie.
  void    hold_definition(movie_definition_sub* def);

 private:
  struct frame_step;
  void  advance_frame();
  void  construct_script_class();
  void  follow_drag();
  void  prune_display_list_for_frame_zero();
  void  execute_tag_forward(execute_tag* tag, bool state_only);
  void  execute_tag_reverse(execute_tag* tag, int frame);
  void  display_children();
  void  display_blended(character* ch);
  void  display_canvas();
  character* create_child(int character_id, const base_string& name, int depth);
  void  attach_event_handlers(character* ch, const array<swf_event*>* handlers);

  weak_ptr<movie_definition_sub>  m_def;
  weak_ptr<root>                  m_root;
  display_list                    m_display_list;
  array<gc_ptr<action_buffer>>    m_action_list;
  array<gc_ptr<action_buffer>>    m_goto_action_list;
  bool                            m_goto_overflow_logged = false;
  int                             m_play_state = PLAY;
  bool                            m_recursive_play = false;
  int                             m_loop_start = 0;
  int                             m_loop_end = -1;
  int                             m_loop_count = -1;
  int                             m_current_frame = 0;
  array<bool>                     m_init_actions_executed;
  as_environment                  m_as_environment;
  bool                            m_enabled = true;
  bool                            m_on_event_load_called = false;
  weak_ptr<character>             m_mask;
  gc_ptr<canvas>                  m_canvas;
  gc_ptr<movie_definition_sub>    m_held_def;
  hash<int, as_value>             m_frame_scripts;
  as_value                        m_pending_frame_script;
  base_string                     m_text;          // scratch for to_string
};

// Runs action blocks. The interpreter installs one; until then queued
// blocks are dropped, so timelines play without scripts.
using action_runner_fn = void (*)(action_buffer* buf, as_environment* env, character* target);
void set_action_runner(action_runner_fn fn);
action_runner_fn get_action_runner();

}  // namespace swf
