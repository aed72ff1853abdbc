// Actions that make and call functions: DefineFunction(2), CallFunction,
// CallMethod, NewObject, NewMethod and Return.
#include "swf/action/interpreter_internal.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

// Resolves a property value to the value it stands for, running a getter when there is one.
as_value prop_value(const as_value& v) { return v.get_property_value(); }

// Reads the count at top(at) and clamps it to the entries below that slot. For example, with a
// stack size of 4 and at = 1, a count of 10 gives 2, and a count of -3 gives 0.
int arg_count(action_context& cx, int at) {
  int n = prop_value(cx.env->top(at)).to_int();
  int available = cx.env->stack_size() - at - 1;
  if (n < 0) return 0;
  return n > available ? (available > 0 ? available : 0) : n;
}

// A named function already made from this very code position is reused.
bool reuse_function(action_context& cx, const base_string& name, int body_start) {
  if (name.empty()) return false;
  as_object* target = cx.target();
  as_value existing;
  if (!target || !target->get_member(to_base_stringi(name), &existing)) return false;
  auto* fn = dynamic_cast<as_s_function*>(existing.to_object());
  return fn && fn->m_action_buffer.get() == cx.buf && fn->m_start_pc == body_start;
}

void finish_definition(action_context& cx, const base_string& name, as_s_function* fn) {
  // An anonymous function is pushed on the stack. A named one is stored on the target, or dropped
  // when there is no target.
  if (name.empty()) cx.env->push(as_value(fn));
  else if (as_object* target = cx.target()) target->set_member(to_base_stringi(name), as_value(fn));
}

// Clamps the body to what is left of the run. For example, with end 100, next_pc 90 and length 20,
// the result is 10.
int body_length(action_context& cx, int length) {
  int left = cx.end - cx.next_pc;
  return length > left ? (left > 0 ? left : 0) : length;
}

// The operands are the name, a u16 parameter count, the parameter names and a u16 body length. The
// body follows the record and is skipped over here, not run.
void op_define_function(action_context& cx, const operands& ops) {
  int at = 0;
  base_string name = ops.text(&at);
  int nparams = ops.u16(at);
  at += 2;
  array<base_string> params;
  for (int i = 0; i < nparams && at < ops.size; ++i) params.push_back(ops.text(&at));
  int length = body_length(cx, ops.u16(at));
  int body = cx.next_pc;
  cx.next_pc += length;
  // next_pc has already been moved past the body, so a reused function is skipped over just the
  // same.
  if (reuse_function(cx, name, body)) return;
  gc_ptr<as_s_function> fn =
      new as_s_function(cx.get_player(), cx.buf, cx.code, body, length, cx.target());
  for (const base_string& p : params) {
    as_s_function::param arg;
    arg.name = p;
    fn->m_args.push_back(arg);
  }
  // The with-stack in force at the definition becomes the function's starting with-stack.
  fn->m_with_stack = cx.with;
  finish_definition(cx, name, fn.get());
}

// The operands are the name, a u16 parameter count, a u8 register count, u16 flags, then a u8
// register and a name for each parameter, and finally a u16 body length.
void op_define_function2(action_context& cx, const operands& ops) {
  int at = 0;
  base_string name = ops.text(&at);
  int nparams = ops.u16(at);
  at += 2;
  int registers = ops.u8(at++);
  uint16_t flags = ops.u16(at);
  at += 2;
  array<as_s_function::param> params;
  for (int i = 0; i < nparams && at < ops.size; ++i) {
    as_s_function::param arg;
    arg.register_index = ops.u8(at++);
    arg.name = ops.text(&at);
    params.push_back(arg);
  }
  int length = body_length(cx, ops.u16(at));
  int body = cx.next_pc;
  cx.next_pc += length;
  if (reuse_function(cx, name, body)) return;
  gc_ptr<as_s_function> fn =
      new as_s_function(cx.get_player(), cx.buf, cx.code, body, length, cx.target());
  fn->m_is_function2 = true;
  fn->m_local_register_count = uint8_t(registers);
  fn->m_function2_flags = flags;
  fn->m_args = params;
  fn->m_with_stack = cx.with;
  finish_definition(cx, name, fn.get());
}

// The stack holds the function or its name on top, the argument count below it, and the arguments
// below that. A name that does not resolve to a function is logged and leaves undefined. All
// 2+nargs entries are popped in every case.
void op_call_function(action_context& cx, const operands&) {
  as_value name_or_fn = prop_value(cx.env->top(0));
  int nargs = arg_count(cx, 1);
  as_value func = name_or_fn;
  if (name_or_fn.is_string()) {
    func = prop_value(cx.env->get_variable(name_or_fn.to_base_string(), cx.with));
    if (!func.is_function())
      log_error("error in call_function: '%s' is not a function\n", name_or_fn.to_string());
  }
  as_value result;
  if (func.is_function())
    result = call_method(func, cx.env, as_value(), nargs, cx.env->get_top_index() - 2);
  pop_n(cx, 2 + nargs);
  cx.env->push(result);
}

// The method name is on top, with the object below it, then the count and the arguments. An empty
// or "undefined" name calls the object itself as the function. Otherwise the member is looked up
// as GetMember reads it.
void op_call_method(action_context& cx, const operands&) {
  base_string name = prop_value(cx.env->top(0)).to_base_string();
  as_value object = prop_value(cx.env->top(1));
  int nargs = arg_count(cx, 2);
  as_value result;
  as_value func;
  if (name.empty() || name == "undefined") {
    if (object.is_function()) func = object;
    else log_error("error: call_method can't call constructor 0x%p.%s\n",
                   static_cast<void*>(object.to_object()), name.c_str());
  } else {
    func = member_of_value(cx, object, name);
    if (!func.is_function()) log_error("error: can't find method %s\n", name.c_str());
  }
  if (func.is_function())
    result = call_method(func, cx.env, object, nargs, cx.env->get_top_index() - 3);
  pop_n(cx, 3 + nargs);
  cx.env->push(result);
}

void op_new_object(action_context& cx, const operands&) {
  base_string name = prop_value(cx.env->top(0)).to_base_string();
  int nargs = arg_count(cx, 1);
  // The constructor is found by name through the with-stack and the scope chain.
  as_value ctor = prop_value(cx.env->get_variable(name, cx.with));
  as_value result = construct_object(cx, ctor, name.c_str(), nargs, cx.env->get_top_index() - 2);
  pop_n(cx, 2 + nargs);
  cx.env->push(result);
}

void op_new_method(action_context& cx, const operands&) {
  base_string name = prop_value(cx.env->top(0)).to_base_string();
  as_value object = prop_value(cx.env->top(1));
  int nargs = arg_count(cx, 2);
  // An empty or "undefined" name uses the object itself as the constructor.
  as_value ctor = name.empty() || name == "undefined" ? object : member_of_value(cx, object, name);
  as_value result = construct_object(cx, ctor, name.c_str(), nargs, cx.env->get_top_index() - 3);
  pop_n(cx, 3 + nargs);
  cx.env->push(result);
}

void op_return(action_context& cx, const operands&) {
  // The value is stored only when the caller supplied a return slot. stop ends only this execute
  // level.
  if (cx.retval) *cx.retval = prop_value(cx.env->top(0));
  pop_n(cx, 1);
  cx.stop = true;
}

}  // namespace

as_value construct_object(action_context& cx, const as_value& ctor, const char* class_name,
                          int nargs, int first_index) {
  as_value result;
  as_function* fn = ctor.to_function();
  if (fn && (fn->is(AS_C_FUNCTION) || fn->is(AS_S_FUNCTION))) {
    gc_ptr<as_object> obj = new as_object(cx.get_player());
    as_value proto;
    fn->get_member(base_stringi("prototype"), &proto);
    obj->set_proto(prop_value(proto).to_object());
    obj->builtin_member(base_stringi("__constructor__"), ctor);
    as_value made = call_method(ctor, cx.env, as_value(obj.get()), nargs, first_index);
    if (fn->is(AS_C_FUNCTION) && made.is_object()) result = made;
    else result.set_as_object(obj.get());
  } else if (as_object* made = create_from_extension_module(cx.get_player(), class_name)) {
    result.set_as_object(made);
  } else {
    log_error("can't create object with unknown class '%s'\n", class_name);
  }
  SWF_TRACE_ACTION("-------------- new object: %s\n", class_name);
  return result;
}

// Enters the function and call actions into the opcode table.
void register_function_actions(action_handler* t) {
  t[0x3D] = op_call_function;
  t[0x3E] = op_return;
  t[0x40] = op_new_object;
  t[0x52] = op_call_method;
  t[0x53] = op_new_method;
  t[0x8E] = op_define_function2;
  t[0x9B] = op_define_function;
}

}  // namespace swf
