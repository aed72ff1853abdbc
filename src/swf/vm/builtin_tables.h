// The method tables shared by every value of a kind, next to the Object
// methods of as_object.h: strings, numbers and booleans find their methods
// here (they are no objects), sprite instances after their own members and
// children. The built-in classes fill the tables once per process; until
// then they are empty and every lookup misses.
#pragma once
#include "swf/vm/as_object.h"

namespace swf {

member_hash& builtin_string_methods();
member_hash& builtin_number_methods();
member_hash& builtin_boolean_methods();
member_hash& builtin_sprite_methods();

// The member name of a string, number or boolean value, found as the
// interpreter finds it: on the prototype of the global String, Number or
// Boolean constructor of p. A property member is read through its getter
// with the value as this. False for other values and for missing names.
bool get_builtin_value_member(player* p, const as_value& self, const base_stringi& name, as_value* out);

}  // namespace swf
