// Functions of the script machine and how they are called.
//
//   as_function     base of callable objects (type text "function")
//   as_c_function   a native function taking one fn_call
//   as_s_function   a script function over a block of action code; its body
//                   runs through the installed script runner (none until the
//                   interpreter exists, then calls yield undefined)
//   fn_call         what a function receives: result, this, environment, args
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/vm/as_object.h"

namespace swf {

class as_environment;

struct fn_call {
  as_value*       result;
  as_object*      this_ptr;        // null when this is not an object
  as_value        this_value;
  as_environment* env;
  int             nargs;
  int             first_arg_bottom_index;

  fn_call(as_value* res, const as_value& this_val, as_environment* e, int n, int first);
  // Argument i (0-based): the stack entry at first index - i.
  const as_value& arg(int i) const;
  player* get_player() const;
};

class as_function : public as_object {
 public:
  explicit as_function(player* owner) : as_object(owner) {}
  bool        is(int type_id) const override { return type_id == AS_FUNCTION || as_object::is(type_id); }
  const char* to_string() override;
  const char* type_of() override { return "function"; }
  virtual void operator()(const fn_call& fn) = 0;

 private:
  base_string m_text;
};

class as_c_function : public as_function {
 public:
  as_c_function(player* owner, as_c_function_ptr fn) : as_function(owner), m_func(fn) {}
  bool is(int type_id) const override { return type_id == AS_C_FUNCTION || as_function::is(type_id); }
  void operator()(const fn_call& fn) override;
  as_c_function_ptr get_native() const { return m_func; }

 private:
  as_c_function_ptr m_func;
};

// Runs a script function's body; installed by the action interpreter.
using script_runner = void (*)(class as_s_function* fn, const fn_call& call);
void set_script_runner(script_runner runner);

class as_s_function : public as_function {
 public:
  struct param {
    int register_index = 0;      // 0: a local variable instead
    base_string name;
  };

  // Every script function gets the members "prototype" (a new object) and
  // "call" (calls it with the first argument as this), both not enumerated.
  // code_owner keeps the bytes at code alive (the loader's action buffer);
  // the body is code[start, start + length).
  as_s_function(player* owner, ref_counted* code_owner, const unsigned char* code, int start,
                int length, as_object* defined_in);
  bool is(int type_id) const override { return type_id == AS_S_FUNCTION || as_function::is(type_id); }
  void operator()(const fn_call& fn) override;

  gc_ptr<ref_counted>     m_action_buffer;
  const unsigned char*   m_code = nullptr;
  int                    m_start_pc = 0;
  int                    m_length = 0;
  bool                   m_is_function2 = false;
  uint8_t                m_local_register_count = 0;
  uint16_t               m_function2_flags = 0;
  array<param>           m_args;
  weak_ptr<as_object>    m_target;
};

// The value stack, registers, locals and target of running code. One per
// sprite instance, one per temporary native call.
class as_environment {
 public:
  struct frame_slot {
    base_string name;            // empty: a frame barrier
    as_value    value;
  };

  explicit as_environment(player* owner = nullptr);

  void      push(const as_value& v) { m_stack.push_back(v); }
  as_value  pop();
  as_value& top(int i);          // 0 = top; out of range gives a scratch undefined
  as_value& bottom(int index);   // absolute index; out of range gives a scratch undefined
  void      drop(int n);         // never below an empty stack
  int       get_top_index() const { return m_stack.size() - 1; }
  int       stack_size() const { return m_stack.size(); }

  as_value& global_register(int i);     // 0..3; others give a scratch value
  as_object* get_target() const { return m_target.get(); }
  void       set_target(as_object* t) { m_target = t; }

  void set_local(const base_string& name, const as_value& v);   // current frame only
  void add_local(const base_string& name, const as_value& v);
  bool find_local(const base_string& name, as_value* v) const;
  void push_frame_barrier() { add_local(base_string(), as_value()); }
  int  local_frame_size() const { return m_local_frames.size(); }
  void truncate_local_frames(int size);

  player* get_player() const { return m_player.get(); }
  void    set_player(player* p) { m_player = p; }

 private:
  array<as_value>   m_stack;
  as_value          m_global_register[4];
  array<frame_slot> m_local_frames;
  weak_ptr<as_object> m_target;
  weak_ptr<player>  m_player;
  as_value          m_scratch;
};

// Calls func with this and the nargs arguments that start at
// first_arg_bottom_index (argument i at that index - i). A value that is no
// function yields undefined.
as_value call_method(const as_value& func, as_environment* env, const as_value& this_value,
                     int nargs, int first_arg_bottom_index);

}  // namespace swf
