// Control tags of a frame: what a timeline does when the frame is shown.
// Loading builds them; the display list and the interpreter execute them.
#pragma once
#include <cstdint>

#include "swf/format/action_buffer.h"
#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/format/types.h"

namespace swf {

class sprite_instance;
class swf_stream;

class execute_tag {
 public:
  virtual ~execute_tag() = default;
  virtual void execute(sprite_instance* m) {}
  // Used when frames are skipped.
  virtual void execute_state(sprite_instance* m) {}
  // Used when going back in time.
  virtual void execute_state_reverse(sprite_instance* m, int frame) { execute_state(m); }
  virtual bool is_remove_tag() const { return false; }
  virtual bool is_action_tag() const { return false; }
  // (depth << 16) | character id for tags that add or replace, else -1.
  virtual uint32_t get_depth_id_of_replace_or_add_tag() const { return uint32_t(-1); }
  virtual const char* kind_name() const = 0;
};

class do_action : public execute_tag {
 public:
  void read(swf_stream* in);
  bool is_action_tag() const override { return true; }
  const char* kind_name() const override { return "do_action"; }
  gc_ptr<action_buffer> m_buf;
};

// The actions of a DoInitAction, run once before the sprite is first used.
class init_action : public execute_tag {
 public:
  int m_sprite_id = 0;
  gc_ptr<action_buffer> m_buf;
  const char* kind_name() const override { return "init_action"; }
};

// One clip-event handler of PlaceObject2/3: the event flags it answers and
// the handler's code.
struct swf_event {
  uint32_t m_flags = 0;        // clip-event flag word
  uint8_t m_key_code = 0;      // for the key-press event
  gc_ptr<action_buffer> m_buf;
};

class place_object_2 : public execute_tag {
 public:
  enum place_type { PLACE, MOVE, REPLACE };

  void read(swf_stream* in, int tag_type, int movie_version);
  void execute_state(sprite_instance* m) override { execute(m); }
  uint32_t get_depth_id_of_replace_or_add_tag() const override;
  const char* kind_name() const override { return "place_object_2"; }

  int m_tag_type = 0;
  base_string m_name;
  base_string m_class_name;
  float m_ratio = 0;
  color_transform m_color_transform;
  matrix m_matrix;
  bool m_has_matrix = false;
  bool m_has_cxform = false;
  int m_depth = 0;
  int m_character_id = -1;
  int m_clip_depth = 0;
  int m_blend_mode = 0;
  bool m_has_blend_mode = false;
  bool m_visible = true;
  place_type m_place_type = PLACE;
  array<swf_event*> m_event_handlers;
  ~place_object_2() override;

 private:
  void read_place_object(swf_stream* in);
  void read_flags_and_fields(swf_stream* in, int tag_type, int movie_version);
  void read_clip_actions(swf_stream* in, int movie_version);
};

class remove_object_2 : public execute_tag {
 public:
  void read(swf_stream* in, int tag_type);
  void execute_state(sprite_instance* m) override { execute(m); }
  bool is_remove_tag() const override { return true; }
  const char* kind_name() const override { return "remove_object_2"; }
  int m_depth = 0;
  int m_id = -1;   // -1 for RemoveObject2
};

class set_background_color : public execute_tag {
 public:
  void read(swf_stream* in);
  void execute_state(sprite_instance* m) override { execute(m); }
  const char* kind_name() const override { return "set_background_color"; }
  rgba m_color;
};

struct sound_envelope {
  uint32_t m_mark44 = 0;
  uint16_t m_level0 = 0;
  uint16_t m_level1 = 0;
};

class start_sound_tag : public execute_tag {
 public:
  void read(swf_stream* in, const base_string& sound_name);
  void execute(sprite_instance* m) override;
  const char* kind_name() const override { return "start_sound"; }
  base_string m_sound_name;
  bool m_stop_playback = false;
  int m_loop_count = 0;
  array<sound_envelope> m_envelopes;
};

}  // namespace swf
