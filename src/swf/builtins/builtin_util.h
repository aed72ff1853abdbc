// Small helpers shared by the built-in classes: method tables, argument
// reading and the clip a MovieClip method works on.
#pragma once
#include "swf/vm/as_function.h"

namespace swf {

class sprite_instance;

namespace builtins {

// Stores a native function under name in a process-wide table.
void add_method(member_hash& table, const char* name, as_c_function_ptr fn);
// Stores a read-only property (a getter without setter) in a table.
void add_getter(member_hash& table, const char* name, as_c_function_ptr getter);
// A not-enumerated member of obj holding a new native function owned by p.
void add_builtin_function(player* p, as_object* obj, const char* name, as_c_function_ptr fn);

// Argument i read as a value (a property argument gives its getter's result).
inline as_value arg(const fn_call& fn, int i) { return fn.arg(i).get_property_value(); }
inline double arg_number(const fn_call& fn, int i) { return fn.arg(i).to_number(); }
inline int arg_int(const fn_call& fn, int i) { return fn.arg(i).to_int(); }

// The clip a MovieClip method works on: this when it is a sprite instance,
// else the environment's target when that is one; null otherwise.
sprite_instance* this_sprite(const fn_call& fn);

// The text form of this (strings, numbers and booleans are no objects).
base_string this_text(const fn_call& fn);

}  // namespace builtins
}  // namespace swf
