#include "swf/vm/builtin_tables.h"

#include "swf/vm/as_environment.h"
#include "swf/vm/as_function.h"
#include "swf/vm/as_globals.h"
#include "swf/vm/player.h"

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

bool get_builtin_value_member(player* p, const as_value& self, const base_stringi& name, as_value* out) {
  const char* class_name = self.is_string() ? "String" : self.is_number() ? "Number" : self.is_bool() ? "Boolean" : nullptr;
  as_object* global = p ? p->get_global() : nullptr;
  if (!class_name || !global) return false;
  as_value ctor, proto, found;
  if (!global->get_member(base_stringi(class_name), &ctor) || !ctor.get_property_value().to_object()) return false;
  if (!ctor.get_property_value().to_object()->get_member(base_stringi("prototype"), &proto)) return false;
  as_object* proto_obj = proto.get_property_value().to_object();
  if (!proto_obj || !proto_obj->get_member(name, &found)) return false;
  if (found.is_property()) {
    // The getter sees the value itself as this: there is no object to bind.
    as_property* prop = found.to_property();
    as_value result;
    if (prop && prop->m_getter) {
      as_environment env(p);
      result = call_function(as_value(prop->m_getter.get()), &env, self, nullptr, 0);
    }
    found = result;
  }
  if (out) *out = found;
  return true;
}

}  // namespace swf
