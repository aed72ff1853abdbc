// Shared pieces of the action interpreter: the state of one run of a block
// and the per-opcode handler table the topic files fill.
#pragma once
#include <cstdint>

#include "swf/format/action_buffer.h"
#include "swf/base/log.h"
#include "swf/base/trace_flags.h"
#include "swf/display/character.h"
#include "swf/vm/as_environment.h"
#include "swf/vm/as_function.h"
#include "swf/vm/as_globals.h"

namespace swf {

struct action_context {
  action_buffer*       buf = nullptr;
  const unsigned char* code = nullptr;
  as_environment*      env = nullptr;
  int                  start = 0;
  int                  end = 0;        // the run covers code[start, end)
  int                  pc = 0;         // the action being run
  int                  next_pc = 0;    // where the run goes on
  as_value*            retval = nullptr;
  with_stack           with;
  bool                 is_function2 = false;
  gc_ptr<as_object>    original_target;
  bool                 stop = false;

  player*    get_player() const { return env->get_player(); }
  as_object* target() const { return env->get_target(); }
  // The target when it is a clip or other character, else null.
  character* target_char() const;
};

// Operand bytes of one action; reads past the end give 0.
struct operands {
  const unsigned char* data;
  int                  size;
  uint8_t  u8(int at) const { return at >= 0 && at < size ? data[at] : 0; }
  uint16_t u16(int at) const { return uint16_t(u8(at) | (u8(at + 1) << 8)); }
  int16_t  s16(int at) const { return int16_t(u16(at)); }
  uint32_t u32(int at) const { return u16(at) | (uint32_t(u16(at + 2)) << 16); }
  // A NUL-terminated text starting at *at; *at moves past it. A text cut
  // off by the end of the operands ends there (ok = false).
  base_string text(int* at, bool* ok = nullptr) const;
};

using action_handler = void (*)(action_context& cx, const operands& ops);

// Each topic file enters its actions into the table.
void register_stack_actions(action_handler* table);      // arithmetic, logic, text, stack
void register_object_actions(action_handler* table);     // variables, members, objects
void register_function_actions(action_handler* table);   // define, call, new, return
void register_timeline_actions(action_handler* table);   // frames, targets, clips, urls

// Calls a script function's body (the runner installed into swf/vm).
void call_script_function(as_s_function* fn, const fn_call& call);
// new: constructs from a constructor value with the nargs arguments below
// first_index; class_name names it for the unknown-class message.
as_value construct_object(action_context& cx, const as_value& ctor, const char* class_name,
                          int nargs, int first_index);
// The member of any value, as GetMember reads it (null when missing).
as_value member_of_value(action_context& cx, const as_value& target, const base_string& name);
// Loads an extension module for an unknown class (null when none).
as_object* create_from_extension_module(player* p, const char* class_name);

// Logs "todo opcode" for actions this player leaves unfinished.
void unfinished_action(action_context& cx, const operands& ops);

// Pops n operands, as far as the stack has them.
inline void pop_n(action_context& cx, int n) { cx.env->drop(n); }

}  // namespace swf
