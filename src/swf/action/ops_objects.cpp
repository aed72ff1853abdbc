// Actions on variables, members and objects: Get/SetVariable, locals,
// Get/SetMember, Delete, object and array literals, enumeration,
// instanceof and casts, Extends and With.
#include "swf/action/interpreter_internal.h"
#include "swf/vm/builtin_tables.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

// Resolves a property value to the value it stands for, running a getter when there is one.
as_value prop_value(const as_value& v) { return v.get_property_value(); }

// The name on top is replaced in place by the variable's value. When the stack is empty, the value
// is pushed instead.
void op_get_variable(action_context& cx, const operands&) {
  base_string name = prop_value(cx.env->top(0)).to_base_string();
  as_value v = cx.env->get_variable(name, cx.with);
  if (get_verbose_action()) {
    if (v.to_object())
      log_msg("-------------- get var: %s=%s at %p\n", name.c_str(), v.to_string(),
              static_cast<void*>(v.to_object()));
    else
      log_msg("-------------- get var: %s=%s\n", name.c_str(), v.to_string());
  }
  if (cx.env->stack_size() > 0) cx.env->top(0) = v;
  else cx.env->push(v);
}

// The name is below the value. The value is resolved before it is stored, and both entries are
// popped.
void op_set_variable(action_context& cx, const operands&) {
  base_string name = prop_value(cx.env->top(1)).to_base_string();
  as_value v = cx.env->top(0);
  cx.env->set_variable(name, prop_value(v), cx.with);
  SWF_TRACE_ACTION("-------------- set var: %s \n", name.c_str());
  pop_n(cx, 2);
}

// Sets the name, found below the value, in the current local frame rather than through the scope
// chain.
void op_define_local(action_context& cx, const operands&) {
  base_string name = prop_value(cx.env->top(1)).to_base_string();
  cx.env->set_local(name, prop_value(cx.env->top(0)));
  pop_n(cx, 2);
}

// Declares the local without giving it a value.
void op_define_local2(action_context& cx, const operands&) {
  cx.env->declare_local(prop_value(cx.env->top(0)).to_base_string());
  pop_n(cx, 1);
}

// Delete leaves the member in place with the value undefined.
void op_delete(action_context& cx, const operands&) {
  // Pushes true only when the object already had the member. A value that is not an object gives
  // false.
  as_object* obj = prop_value(cx.env->top(1)).to_object();
  base_string name = prop_value(cx.env->top(0)).to_base_string();
  bool done = false;
  as_value old;
  if (obj && obj->get_member(to_base_stringi(name), &old)) {
    obj->set_member(to_base_stringi(name), as_value());
    done = true;
  }
  pop_n(cx, 2);
  cx.env->push(as_value(done));
}

void op_delete2(action_context& cx, const operands&) {
  base_string name = prop_value(cx.env->top(0)).to_base_string();
  bool done = false;
  as_value found;
  // A variable whose value is undefined counts as absent. A local slot takes priority over a
  // member of the target. A name found only elsewhere, such as in a with-object, gives false.
  if (cx.env->get_variable_raw(name, cx.with, &found) && !found.is_undefined()) {
    if (as_value* slot = cx.env->find_local_slot(name)) {
      slot->set_undefined();
      done = true;
    } else if (as_object* target = cx.target()) {
      as_value member;
      if (target->get_member(to_base_stringi(name), &member)) {
        target->set_member(to_base_stringi(name), as_value());
        done = true;
      }
    }
  }
  pop_n(cx, 1);
  cx.env->push(as_value(done));
}

// The member of a value: objects answer themselves (with __resolve as the
// fallback); strings, numbers and booleans use their class's prototype.
as_value get_member_of(action_context& cx, const as_value& target, const base_string& name) {
  as_value result;
  const base_stringi& key = to_base_stringi(name);
  if (as_object* obj = target.to_object()) {
    // A member that is found is returned even when its value is undefined. __resolve is called
    // only for a member that is missing, with the name as its single argument and the target as
    // this.
    if (obj->get_member(key, &result)) return prop_value(result);
    as_value resolve;
    if (obj->get_member(base_stringi("__resolve"), &resolve) && prop_value(resolve).is_function())
      return call_function(prop_value(resolve), cx.env, target, {as_value(name)});
    return as_value();
  }
  // Strings, numbers and booleans: the player's method tables.
  if (!get_builtin_value_member(cx.get_player(), target, key, &result)) return as_value();
  return result;
}

void op_get_member(action_context& cx, const operands&) {
  // The object is below the name, and both are popped.
  as_value target = prop_value(cx.env->top(1));
  base_string name = prop_value(cx.env->top(0)).to_base_string();
  as_value v = get_member_of(cx, target, name);
  if (get_verbose_action()) {
    if (v.to_object())
      log_msg("-------------- get_member %s=%s at %p\n", name.c_str(), v.to_string(),
              static_cast<void*>(v.to_object()));
    else
      log_msg("-------------- get_member %s=%s\n", name.c_str(), v.to_string());
  }
  pop_n(cx, 2);
  cx.env->push(v);
}

void op_set_member(action_context& cx, const operands&) {
  as_value target = prop_value(cx.env->top(2));
  base_string name = prop_value(cx.env->top(1)).to_base_string();
  as_value v = prop_value(cx.env->top(0));
  // A value that is not an object drops the store silently, but all three entries are still
  // popped.
  if (as_object* obj = target.to_object()) {
    obj->set_member(to_base_stringi(name), v);
    SWF_TRACE_ACTION("-------------- set_member [%p].%s=%s\n", static_cast<void*>(obj), name.c_str(),
                     v.to_string());
  } else {
    SWF_TRACE_ACTION("-------------- set_member %s.%s=%s on invalid object!\n", target.to_string(),
                     name.c_str(), v.to_string());
  }
  pop_n(cx, 3);
}

// Counts taken from the stack are limited to what the stack holds.
int stack_count(action_context& cx, int value, int per_item, int below) {
  // Example: with a stack size of 7, below = 1 and per_item = 2, up to 3 items are available.
  int available = (cx.env->stack_size() - below) / per_item;
  if (value < 0) return 0;
  return value > available ? (available > 0 ? available : 0) : value;
}

void op_init_array(action_context& cx, const operands&) {
  // The count is on top. top(1) becomes element 0, so the element just under the count comes first
  // in the array.
  int count = stack_count(cx, prop_value(cx.env->top(0)).to_int(), 1, 1);
  array<as_value> items;
  for (int i = 0; i < count; ++i) items.push_back(prop_value(cx.env->top(1 + i)));
  pop_n(cx, 1 + count);
  cx.env->push(as_value(make_array(cx.get_player(), count ? &items[0] : nullptr, count)));
}

void op_init_object(action_context& cx, const operands&) {
  int count = stack_count(cx, prop_value(cx.env->top(0)).to_int(), 2, 1);
  gc_ptr<as_object> obj = new as_object(cx.get_player());
  // Pairs sit as (name, value) with the last pair on top; the first pair
  // declared is set first.
  for (int i = count - 1; i >= 0; --i) {
    as_value v = prop_value(cx.env->top(1 + 2 * i));
    base_string name = prop_value(cx.env->top(2 + 2 * i)).to_base_string();
    obj->builtin_member(to_base_stringi(name), v);
  }
  pop_n(cx, 1 + 2 * count);
  cx.env->push(as_value(obj.get()));
}

void enumerate_value(action_context& cx, const as_value& v) {
  // Holds the object while it pushes its names onto the stack. A value that is not an object
  // pushes a single null.
  if (as_object* obj = v.to_object()) {
    gc_ptr<as_object> hold(obj);
    obj->enumerate(cx.env);
  } else {
    cx.env->push(as_value(static_cast<as_object*>(nullptr)));
  }
}

void op_enumerate(action_context& cx, const operands&) {
  // Looks up the object to enumerate by variable name, through the with-stack.
  as_value v = cx.env->get_variable(prop_value(cx.env->top(0)).to_base_string(), cx.with);
  pop_n(cx, 1);
  enumerate_value(cx, prop_value(v));
}

void op_enumerate2(action_context& cx, const operands&) {
  // Enumerates the value on top directly.
  as_value v = prop_value(cx.env->top(0));
  pop_n(cx, 1);
  enumerate_value(cx, v);
}

// The operands are copied off the stack first: reading a property operand
// runs its getter, whose calls may grow (and so move) the stack.
void op_instance_of(action_context& cx, const operands&) {
  const as_value obj = cx.env->top(1);
  const as_value ctor = cx.env->top(0);
  bool is = is_instance_of(obj, ctor, cx.env);
  pop_n(cx, 2);
  cx.env->push(as_value(is));
}

// (constructor, object): the object when it is an instance, else null.
void op_cast(action_context& cx, const operands&) {
  // Here the object is on top and the constructor below it, the opposite of InstanceOf.
  as_value obj = prop_value(cx.env->top(0));
  const as_value ctor = cx.env->top(1);
  bool is = is_instance_of(obj, ctor, cx.env);
  pop_n(cx, 2);
  cx.env->push(is ? obj : as_value(static_cast<as_object*>(nullptr)));
}

void op_extends(action_context& cx, const operands&) {
  // The superclass is on top and the subclass below it. Nothing happens when the subclass is not
  // an object. The new prototype is chained to the superclass's prototype, or to null without one,
  // and it replaces the subclass's prototype.
  as_object* super_class = prop_value(cx.env->top(0)).to_object();
  as_object* sub_class = prop_value(cx.env->top(1)).to_object();
  pop_n(cx, 2);
  if (!sub_class) return;
  as_value super_proto;
  if (super_class) super_class->get_member(base_stringi("prototype"), &super_proto);
  gc_ptr<as_object> proto = new as_object(cx.get_player());
  proto->set_proto(prop_value(super_proto).to_object());
  proto->builtin_member(base_stringi("__constructor__"), as_value(super_class));
  sub_class->builtin_member(base_stringi("prototype"), as_value(proto.get()));
}

void op_with(action_context& cx, const operands& ops) {
  as_object* obj = prop_value(cx.env->top(0)).to_object();
  pop_n(cx, 1);
  SWF_TRACE_ACTION("-------------- with block start: stack size is %d\n", cx.with.size());
  // A null object, or a stack already MAX_WITH_DEPTH deep, adds no scope, but the block's actions
  // still run.
  if (cx.with.size() >= MAX_WITH_DEPTH || !obj) return;
  with_entry e;
  e.object = obj;
  // The u16 operand is the block size counted from next_pc. For example, with next_pc 200 and size
  // 30, the entry ends at 230, and execute pops it once pc reaches 230.
  e.end = cx.next_pc + ops.u16(0);
  cx.with.push_back(e);
}

}  // namespace

void register_object_actions(action_handler* t) {
  t[0x1C] = op_get_variable;
  t[0x1D] = op_set_variable;
  t[0x3A] = op_delete;
  t[0x3B] = op_delete2;
  t[0x3C] = op_define_local;
  t[0x41] = op_define_local2;
  t[0x42] = op_init_array;
  t[0x43] = op_init_object;
  t[0x46] = op_enumerate;
  t[0x4E] = op_get_member;
  t[0x4F] = op_set_member;
  t[0x54] = op_instance_of;
  t[0x55] = op_enumerate2;
  t[0x2B] = op_cast;
  t[0x69] = op_extends;
  t[0x94] = op_with;
  // Throw and ImplementsOp only log that they are unfinished and then continue.
  t[0x2A] = unfinished_action;   // Throw
  t[0x2C] = unfinished_action;   // ImplementsOp
}

// Shared with the call actions.
as_value member_of_value(action_context& cx, const as_value& target, const base_string& name) {
  // Lets the call and new actions read members exactly as GetMember does.
  return get_member_of(cx, target, name);
}

}  // namespace swf
