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

namespace {

member_hash* value_method_table(const as_value& self) {
  if (self.is_string()) return &builtin_string_methods();
  if (self.is_number()) return &builtin_number_methods();
  if (self.is_bool()) return &builtin_boolean_methods();
  return nullptr;
}

// What scripts added to String.prototype (Number, Boolean) themselves.
bool script_added_member(player* p, const as_value& self, const base_stringi& name, as_value* found) {
  const char* class_name = self.is_string() ? "String" : self.is_number() ? "Number" : "Boolean";
  as_object* global = p ? p->get_global() : nullptr;
  as_value ctor, proto;
  if (!global || !global->get_member(base_stringi(class_name), &ctor)) return false;
  as_object* ctor_obj = ctor.get_property_value().to_object();
  if (!ctor_obj || !ctor_obj->get_member(base_stringi("prototype"), &proto)) return false;
  as_object* proto_obj = proto.get_property_value().to_object();
  return proto_obj && proto_obj->get_member(name, found);
}

}  // namespace

bool get_builtin_value_member(player* p, const as_value& self, const base_stringi& name, as_value* out) {
  member_hash* table = value_method_table(self);
  if (!table) return false;
  // The player's own table first: a script that replaces the global String
  // (or its prototype) cannot take the methods away from text values.
  as_value found;
  if (!table->get(name, &found) && !script_added_member(p, self, name, &found)) return false;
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
