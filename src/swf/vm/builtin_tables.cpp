#include "swf/vm/builtin_tables.h"

#include "swf/vm/as_function.h"

namespace swf {

member_hash& builtin_string_methods() {
  static member_hash table;
  return table;
}

member_hash& builtin_number_methods() {
  static member_hash table;
  return table;
}

member_hash& builtin_boolean_methods() {
  static member_hash table;
  return table;
}

member_hash& builtin_sprite_methods() {
  static member_hash table;
  return table;
}

bool get_builtin_value_member(const as_value& self, const base_stringi& name, as_value* out) {
  member_hash* table = nullptr;
  switch (self.get_type()) {
    case as_value::STRING: table = &builtin_string_methods(); break;
    case as_value::NUMBER: table = &builtin_number_methods(); break;
    case as_value::BOOLEAN: table = &builtin_boolean_methods(); break;
    default: return false;
  }
  as_value found;
  if (!table->get(name, &found)) return false;
  if (found.is_property()) {
    // The getter sees the value itself as this: there is no object to bind.
    as_property* prop = found.to_property();
    as_value result;
    if (prop && prop->m_getter) {
      as_environment env;
      result = call_method(as_value(prop->m_getter.get()), &env, self, 0, env.get_top_index());
    }
    found = result;
  }
  if (out) *out = found;
  return true;
}

}  // namespace swf
