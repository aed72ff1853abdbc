// The methods every object sees (the Object table consulted before an
// object's own members) and ASSetPropFlags.
#include "swf/builtins/object_methods.h"

#include "swf/base/log.h"
#include "swf/builtins/as_array.h"
#include "swf/builtins/builtin_util.h"

namespace swf {

namespace {

using namespace builtins;

// addProperty(name, getter, setter): exactly three arguments.
void object_add_property(const fn_call& fn) {
  // The result stays false unless there are exactly three arguments and a calling object; it turns
  // true only after the property value is stored under the name.
  fn.result->set_bool(false);
  if (fn.nargs != 3 || !fn.this_ptr) return;
  base_stringi name = arg(fn, 0).to_base_string();
  as_function* getter = arg(fn, 1).to_function();
  as_function* setter = arg(fn, 2).to_function();
  // Unbound: every read binds the property to the object asked.
  as_value prop(nullptr, new as_property(getter, setter));
  fn.this_ptr->builtin_member(name, prop);
  fn.result->set_bool(true);
}

// Whether the calling object itself holds the name, without looking at inherited or built-in
// members.
void object_has_own_property(const fn_call& fn) {
  bool own = false;
  if (fn.this_ptr && fn.nargs > 0) {
    base_stringi name = arg(fn, 0).to_base_string();
    own = fn.this_ptr->get_own_member(name, nullptr);
    // Array elements are also checked by index. For a two-element array, "1" gives index 1 < 2 and
    // so true. Any negative index_of_name result, or an index past the end, gives false.
    if (!own && fn.this_ptr->is(AS_ARRAY)) {
      auto* a = static_cast<as_array*>(fn.this_ptr);
      int index = as_array::index_of_name(name.c_str());
      own = index >= 0 && index < a->size();
    }
  }
  fn.result->set_bool(own);
}

// Nothing is watched without a callback function. The third argument is passed on to watch with
// the name and callback, and the result is whatever watch reports.
void object_watch(const fn_call& fn) {
  fn.result->set_bool(false);
  if (!fn.this_ptr || fn.nargs < 2) return;
  as_function* f = arg(fn, 1).to_function();
  if (!f) return;
  fn.result->set_bool(fn.this_ptr->watch(arg(fn, 0).to_base_string(), f, arg(fn, 2)));
}

void object_unwatch(const fn_call& fn) {
  fn.result->set_bool(false);
  if (!fn.this_ptr || fn.nargs < 1) return;
  fn.result->set_bool(fn.this_ptr->unwatch(arg(fn, 0).to_base_string()));
}

// Looks for flash.MouseEvent and registers nothing.
void object_add_event_listener(const fn_call& fn) {
  if (!fn.this_ptr || fn.nargs < 2) return;
  as_value flash, mouse_event;
  if (fn.this_ptr->get_member(base_stringi("flash"), &flash) && flash.to_object()) {
    flash.to_object()->get_member(base_stringi("MouseEvent"), &mouse_event);
  }
}

}  // namespace

// A table that is not empty was filled by an earlier call, so later calls change nothing,
// including their register_class. registerClass is added only when a function is given.
void fill_object_method_table(as_c_function_ptr register_class) {
  member_hash& t = builtin_object_methods();
  if (!t.empty()) return;
  add_method(t, "addProperty", object_add_property);
  if (register_class) add_method(t, "registerClass", register_class);
  add_method(t, "hasOwnProperty", object_has_own_property);
  add_method(t, "watch", object_watch);
  add_method(t, "unwatch", object_unwatch);
  add_method(t, "addEventListener", object_add_event_listener);
}

// ASSetPropFlags(object, names, set, clear).
void as_set_prop_flags(const fn_call& fn) {
  as_object* obj = arg(fn, 0).to_object();
  if (!obj) {
    log_error("error: assetpropflags for NULL object\n");
    return;
  }
  // Only the low three flag bits can be set or cleared.
  uint32_t set = uint32_t(arg_int(fn, 2)) & 7;
  uint32_t clear = uint32_t(arg_int(fn, 3)) & 7;
  as_value names = arg(fn, 1);
  auto change = [&](const base_stringi& name) {
    as_value current;
    if (!obj->get_own_member(name, &current)) return;
    // Bits are cleared first and then set, so a bit in both masks ends up set. For example, flags
    // 1 with set 4 and clear 1 give (1 & ~1) | 4 = 4.
    obj->set_member_flags(name, (current.get_flags() & ~clear) | set);
  };
  // A null names argument means every own member. The names are copied first so the member table
  // is not walked while its entries' flags change.
  if (names.is_null()) {
    array<base_stringi> all;
    for (const auto& e : obj->members()) all.push_back(e.first);
    for (const auto& name : all) change(name);
    return;
  }
  // Names come from the string elements of an array and from any string-valued members of the list
  // object. Other values are ignored, and so are names obj does not hold itself.
  as_object* list = names.to_object();
  if (!list) return;
  array<base_stringi> wanted;
  if (list->is(AS_ARRAY)) {
    auto* a = static_cast<as_array*>(list);
    for (int i = 0; i < a->size(); ++i) {
      if (a->at(i).is_string()) wanted.push_back(a->at(i).to_base_string());
    }
  }
  for (const auto& e : list->members()) {
    if (e.second.is_string()) wanted.push_back(e.second.to_base_string());
  }
  for (const auto& name : wanted) change(name);
}

}  // namespace swf
