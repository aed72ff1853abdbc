// The script side of the SWF player: the object heap and the global object.
//
// Every script object made with a player joins its heap, which holds a
// reference to it. Once per played frame the root marks every object
// unreached, lets the clips and the global object mark what they reach,
// and then lets go of the rest, clearing their references first so that
// cycles between unreachable objects are freed too.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/base/hash.h"
#include "swf/base/ref_counted.h"
#include "swf/base/trace_flags.h"

namespace swf {

class as_object;

class player : public ref_counted {
 public:
  player();
  ~player() override;

  as_object* get_global() const { return m_global.get(); }

  // Object heap.
  void add_to_heap(as_object* obj);           // takes a reference
  bool is_in_heap(as_object* obj) const { return m_heap.contains(obj); }
  int  heap_size() const { return m_heap.size(); }
  // The next number of an unnamed timeline instance (1, 2, ...).
  int  next_instance_number() { return ++m_instance_count; }
  void set_as_garbage();                      // marks every object unreached
  // Marks obj and everything reachable from it reached. Objects outside the
  // heap are walked through as well; each object is visited once.
  void mark_reachable(as_object* obj);
  bool is_reached(as_object* obj) const;
  // Marks what the global object reaches, then drops every object left
  // unreached. Returns the number of objects let go.
  int  clear_garbage();
  void clear_heap();

  // Starting points of the pass besides the global object: the root clip of
  // every movie playing on this player, so that one movie's pass never
  // takes another movie's clips for garbage.
  void add_root_object(as_object* obj);
  void remove_root_object(as_object* obj);

  bool get_force_realtime_framerate() const { return m_force_realtime_framerate; }
  void set_force_realtime_framerate(bool on) { m_force_realtime_framerate = on; }

  // The one action-tracing switch of the process (swf/base/trace_flags.h).
  static bool get_verbose_action() { return swf::get_verbose_action(); }
  static void set_verbose_action(bool on) { swf::set_verbose_action(on); }

  // The directory prefix tried for imported movies.
  void set_workdir(const char* dir) { m_workdir = dir ? dir : ""; }
  const base_string& get_workdir() const { return m_workdir; }
  // name=value pairs (comma-separated) that every movie loaded from now on
  // gets as string members of its root clip before its first frame.
  void set_flash_vars(const char* vars) { m_flash_vars = vars ? vars : ""; }
  const base_string& get_flash_vars() const { return m_flash_vars; }
  // Stored for the engine; the player always runs on the caller's thread.
  void set_separate_thread(bool on) { m_separate_thread = on; }
  bool use_separate_thread() const { return m_separate_thread; }
  uint64_t get_start_time_ms() const { return m_start_time_ms; }

  // The current root (a swf::root, kept weakly; see swf/display/player_front.h).
  void set_current_root(ref_counted* r) { m_current_root = r; }
  ref_counted* get_current_root() const { return m_current_root.get(); }

  static int get_player_count() { return s_player_count; }

 private:
  // The heap holds a reference to each object. Whether an object was
  // reached in the current pass is kept on the object itself (its mark
  // equals the pass number), so a pass costs no table updates.
  hash<as_object*, bool> m_heap;
  uint32_t               m_pass = 1;
  array<weak_ptr<as_object>> m_root_objects;
  gc_ptr<as_object>      m_global;
  bool                   m_force_realtime_framerate = false;
  uint64_t               m_start_time_ms = 0;
  weak_ptr<ref_counted>  m_current_root;
  base_string            m_workdir;
  base_string            m_flash_vars;
  bool                   m_separate_thread = true;
  int                    m_instance_count = 0;
  static int             s_player_count;
};

}  // namespace swf
