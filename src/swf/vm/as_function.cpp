/*
 * Carries calls between script and native code: fn_call bundles the result slot, this, the
 * environment and where the arguments sit on its stack, with argument i at bottom index first - i.
 * Native functions forward to a function pointer. Script functions forward to the runner set by
 * set_script_runner. call_method resolves the callee and keeps it alive for the call.
 */
#include "swf/vm/as_function.h"

#include <cstdio>

#include "swf/base/log.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

script_runner s_script_runner = nullptr;

// The "call" member of script functions: this is the first argument, the
// rest are passed on.
void call_with_this(const fn_call& fn) {
  // Arguments are shifted down one slot: with nargs 3 and first 10, slot 10 becomes this and slots
  // 9 and 8 are passed as two arguments.
  if (!fn.this_ptr || !fn.this_ptr->is(AS_FUNCTION)) return;
  as_value this_value = fn.nargs > 0 ? fn.arg(0) : as_value();
  int rest = fn.nargs > 0 ? fn.nargs - 1 : 0;
  *fn.result = call_method(as_value(fn.this_ptr), fn.env, this_value, rest,
                           fn.first_arg_bottom_index - 1);
}

}  // namespace

fn_call::fn_call(as_value* res, const as_value& this_val, as_environment* e, int n, int first)
    : result(res), this_ptr(this_val.to_object()), this_value(this_val), env(e), nargs(n),
      first_arg_bottom_index(first) {}

// Out-of-range indexes share one static undefined, reset on each such call.
const as_value& fn_call::arg(int i) const {
  static as_value undefined;
  if (!env || i < 0 || i >= nargs) {
    undefined.set_undefined();
    return undefined;
  }
  return env->bottom(first_arg_bottom_index - i);
}

player* fn_call::get_player() const { return env ? env->get_player() : nullptr; }

// The text lives in m_text, so the pointer is good until the next call.
const char* as_function::to_string() {
  char buf[48];
  std::snprintf(buf, sizeof buf, "<function 0x%p>", static_cast<void*>(this));
  m_text = buf;
  return m_text.c_str();
}

void as_c_function::operator()(const fn_call& fn) {
  if (m_func) m_func(fn);
}

void set_script_runner(script_runner runner) { s_script_runner = runner; }

as_s_function::as_s_function(player* owner, ref_counted* code_owner, const unsigned char* code,
                             int start, int length, as_object* defined_in)
    : as_function(owner), m_action_buffer(code_owner), m_code(code), m_start_pc(start),
      m_length(length), m_target(defined_in) {
  builtin_member(base_stringi("prototype"), as_value(new as_object(owner)));
  builtin_member(base_stringi("call"), as_value(new as_c_function(owner, call_with_this)));
}

void as_s_function::collect_refs(array<as_object*>* out) const {
  as_function::collect_refs(out);
  for (const with_entry& e : m_with_stack)
    if (e.object) out->push_back(e.object.get());
}

void as_s_function::clear_refs() {
  as_function::clear_refs();
  m_with_stack.clear();
}

void as_s_function::operator()(const fn_call& fn) {
  // With no runner registered the call does nothing and the result stays undefined.
  if (s_script_runner) s_script_runner(this, fn);
}

as_value call_method(const as_value& func, as_environment* env, const as_value& this_value,
                     int nargs, int first_arg_bottom_index) {
  as_value result;
  as_value callee = func.get_property_value();
  as_function* f = callee.to_function();
  if (!f) {
    if (player::get_verbose_action()) log_error("error in call_method(): method is not a function\n");
    return result;
  }
  gc_ptr<as_function> hold(f);   // the call may drop the last other reference
  (*f)(fn_call(&result, this_value, env, nargs, first_arg_bottom_index));
  return result;
}

}  // namespace swf
