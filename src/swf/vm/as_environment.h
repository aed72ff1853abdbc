// Where script code runs: the value stack, the registers, the local
// variables, the target clip, and how names and paths are resolved.
//
// One environment belongs to each sprite instance; native code that needs
// to call into scripts without a clip makes a temporary one.
//
//   as_value v = env->get_variable("_root.menu:count");   // paths work
//   env->set_variable("score", as_value(10));
//   as_object* clip = env->find_target(as_value("/menu/button"));
//
// Plain names are looked up through the with-stack (innermost first), the
// local frames (a function sees the locals of the functions that called
// it), the target's members, the names this, _root, _level0 and _global,
// and finally the global object.
#pragma once
#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/base/ref_counted.h"
#include "swf/vm/as_object.h"
#include "swf/vm/as_value.h"
#include "swf/vm/player.h"

namespace swf {

// One scope of a With block: the object and the position its block ends at.
struct with_entry {
  gc_ptr<as_object> object;
  int               end = 0;
};
using with_stack = array<with_entry>;
constexpr int MAX_WITH_DEPTH = 8;

class as_environment {
 public:
  struct frame_slot {
    base_string name;            // empty: a frame barrier
    as_value    value;
  };

  explicit as_environment(player* owner = nullptr);

  // Value stack. Reading below the bottom yields undefined.
  void      push(const as_value& v) { m_stack.push_back(v); }
  as_value  pop();
  as_value& top(int i);          // 0 = top; out of range gives a scratch undefined
  as_value& bottom(int index);   // absolute index; out of range gives a scratch undefined
  void      drop(int n);         // never below an empty stack
  int       get_top_index() const { return m_stack.size() - 1; }
  int       stack_size() const { return m_stack.size(); }
  void      truncate_stack(int size) { if (size >= 0 && size < m_stack.size()) m_stack.resize(size); }

  // Global registers 0..3; other numbers give a scratch value.
  as_value& global_register(int i);
  // Local registers of the running DefineFunction2 body (numbered from 0;
  // out of range gives a scratch value).
  as_value& local_register(int i);
  int       local_register_count() const { return m_local_registers.size() - m_register_base; }
  // Opens a block of n local registers for a function call; returns what
  // close_local_registers needs to restore the caller's block.
  int       open_local_registers(int n);
  void      close_local_registers(int saved);
  as_value  get_register(int i);
  void      set_register(int i, const as_value& v);

  as_object* get_target() const { return m_target.get(); }
  void       set_target(as_object* t) { m_target = t; }

  // Local frames. Outside a function call set_local and declare_local
  // define the name on the target instead.
  void set_local(const base_string& name, const as_value& v);   // current frame only
  bool in_function_call() const;                                 // a frame barrier is open
  void add_local(const base_string& name, const as_value& v);
  void declare_local(const base_string& name);   // undefined unless the frame has it
  bool find_local(const base_string& name, as_value* v) const;
  as_value* find_local_slot(const base_string& name);           // through all frames
  void push_frame_barrier() { add_local(base_string(), as_value()); }
  int  local_frame_size() const { return m_local_frames.size(); }

  // For the object heap: the objects the stack, the registers and the
  // locals hold, and dropping them all (the owner is unreachable; its
  // frame-level locals may point back at it, as in "var self = this").
  void collect_refs(array<as_object*>* out) const;
  void clear_refs();
  void truncate_local_frames(int size);

  // Variables: names with a path ("a.b:c", "/clip:var", "_root.x") and
  // plain names. Missing variables are undefined.
  as_value get_variable(const base_string& path, const with_stack& scope = with_stack()) const;
  void     set_variable(const base_string& path, const as_value& val,
                        const with_stack& scope = with_stack());
  as_value get_variable_raw(const base_string& name, const with_stack& scope = with_stack()) const;
  bool     get_variable_raw(const base_string& name, const with_stack& scope, as_value* out) const;
  void     set_variable_raw(const base_string& name, const as_value& val,
                            const with_stack& scope = with_stack());

  // Resolves a target path ("/a/b", "_parent.clip", "..") or an object
  // value from the current target; null (logged) when nothing is there.
  as_object* find_target(const as_value& target) const;

  player* get_player() const { return m_player.get(); }
  void    set_player(player* p) { m_player = p; }

  // Splits "path:var" / "path.var" into its path and variable parts;
  // false for a plain name.
  static bool parse_path(const base_string& text, base_string* path, base_string* var);

 private:
  bool define_on_timeline(const base_string& name, const as_value* v);
  as_object* find_target_from(as_object* start, const char* path) const;
  as_object* root_movie() const;

  array<as_value>   m_stack;
  as_value          m_global_register[4];
  array<as_value>   m_local_registers;
  int               m_register_base = 0;
  array<frame_slot> m_local_frames;
  weak_ptr<as_object> m_target;
  weak_ptr<player>  m_player;
  as_value          m_scratch;
};

}  // namespace swf
