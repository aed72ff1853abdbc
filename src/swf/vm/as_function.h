// Functions of the script machine and how they are called.
//
//   as_function     base of callable objects (type text "function")
//   as_c_function   a native function taking one fn_call
//   as_s_function   a script function over a block of action code; its body
//                   runs through the script runner the interpreter installs
//                   (swf/action/action.h); without it calls yield undefined
//   fn_call         what a function receives: result, this, environment, args
//
// A native function reads its arguments with fn.arg(i) and writes
// *fn.result. Native code calls script functions with call_method below or
// with the helpers of swf/vm/as_globals.h (call_function, call_method by
// name), which push the arguments for it.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/vm/as_environment.h"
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
  // The objects of the with-stack it was defined under are in scope when
  // it runs, so they live as long as it does.
  void collect_refs(array<as_object*>* out) const override;
  void clear_refs() override;

  gc_ptr<ref_counted>     m_action_buffer;
  const unsigned char*   m_code = nullptr;
  int                    m_start_pc = 0;
  int                    m_length = 0;
  bool                   m_is_function2 = false;
  uint8_t                m_local_register_count = 0;
  uint16_t               m_function2_flags = 0;
  array<param>           m_args;
  with_stack             m_with_stack;   // in force where the function was defined
  weak_ptr<as_object>    m_target;
};

// Calls func with this and the nargs arguments that start at
// first_arg_bottom_index (argument i at that index - i). A value that is no
// function yields undefined.
as_value call_method(const as_value& func, as_environment* env, const as_value& this_value,
                     int nargs, int first_arg_bottom_index);

}  // namespace swf
