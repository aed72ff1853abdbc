/*
 * Builds the member values the built-in classes install: table entries and object members holding
 * native functions or read-only getters. It also provides the lookups of this as a clip or as text
 * that their methods start from.
 */
#include "swf/builtins/builtin_util.h"

#include "swf/display/sprite_instance.h"

namespace swf::builtins {

void add_method(member_hash& table, const char* name, as_c_function_ptr fn) {
  as_value v(fn);
  v.set_flags(AS_DONT_ENUM);
  table.set(base_stringi(name), v);
}

void add_getter(member_hash& table, const char* name, as_c_function_ptr getter) {
  // The getter function has no owning player and there is no setter; the flags make the property
  // read-only and hidden from enumeration.
  as_value v(nullptr, new as_property(new as_c_function(nullptr, getter), nullptr));
  v.set_flags(AS_DONT_ENUM | AS_READ_ONLY);
  table.set(base_stringi(name), v);
}

void add_builtin_function(player* p, as_object* obj, const char* name, as_c_function_ptr fn) {
  // A null obj installs nothing.
  if (obj) obj->builtin_member(base_stringi(name), as_value(new as_c_function(p, fn)));
}

sprite_instance* this_sprite(const fn_call& fn) {
  if (fn.this_ptr && fn.this_ptr->is(AS_SPRITE)) return static_cast<sprite_instance*>(fn.this_ptr);
  as_object* target = fn.env ? fn.env->get_target() : nullptr;
  if (target && target->is(AS_SPRITE)) return static_cast<sprite_instance*>(target);
  // The value of this is tried before the environment's target.
  return nullptr;
}

base_string this_text(const fn_call& fn) {
  return fn.this_value.get_property_value().to_base_string();
}

}  // namespace swf::builtins
