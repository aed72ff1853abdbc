/*
 * Implements the process-wide entry points declared in as_globals.h. These are a registry of
 * initializers run against each new player's global object, the trace path through the log and an
 * optional listener, array creation with a fallback, and the helpers that let native code call
 * script functions. Every call helper ends in call_method of as_function.h: it pushes the
 * arguments in reverse so argument 0 sits at the top index, makes the call, then drops exactly the
 * pushed count. is_instance_of compares constructors through same_function, which also treats two
 * native wrappers of one C function as equal.
 */
#include "swf/vm/as_globals.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "swf/base/array.h"
#include "swf/base/log.h"
#include "swf/vm/as_function.h"
#include "swf/vm/player.h"

namespace swf {

const char* const k_version_text = "WIN Sep 23 2013 13:13:13";

namespace {

// Constructed on first use, so a registration made while another file's statics are being
// initialized still finds the list ready.
array<global_initializer>& initializers() {
  static array<global_initializer> list;
  return list;
}

trace_listener s_trace_listener = nullptr;
// True only for the duration of the log_msg call in as_trace; log_is_trace reports it to the log
// callback.
bool s_in_trace = false;
array_factory s_array_factory = nullptr;

// Prototype chains are followed at most this far.
constexpr int MAX_CHAIN = 256;

// Reads a member of the player's global object. A null env, no player or no global yields an
// undefined value, which same_function never matches.
as_value global_member(as_environment* env, const char* name) {
  player* p = env ? env->get_player() : nullptr;
  as_object* global = p ? p->get_global() : nullptr;
  as_value v;
  if (global) global->get_member(base_stringi(name), &v);
  return v;
}

// Two values name the same function when they hold one object, or when both wrap one C function
// pointer. as_value::set_as_c_function makes a new wrapper on each call, so two wrappers of the
// same pointer still count as equal here.
bool same_function(const as_value& a, const as_value& b) {
  as_function* fa = a.to_function();
  as_function* fb = b.to_function();
  if (!fa || !fb) return false;
  if (fa == fb) return true;
  auto* ca = dynamic_cast<as_c_function*>(fa);
  auto* cb = dynamic_cast<as_c_function*>(fb);
  return ca && cb && ca->get_native() == cb->get_native();
}

}  // namespace

// Null and duplicate registrations are ignored, so a function registered twice still runs once per
// player; first registration fixes the run order.
void register_global_initializer(global_initializer fn) {
  if (!fn) return;
  for (global_initializer known : initializers())
    if (known == fn) return;
  initializers().push_back(fn);
}

// Does nothing until the player has its global object; each initializer receives it in
// registration order.
void run_global_initializers(player* p) {
  if (!p || !p->get_global()) return;
  for (global_initializer fn : initializers()) fn(p, p->get_global());
}

void set_trace_listener(trace_listener fn) { s_trace_listener = fn; }
trace_listener get_trace_listener() { return s_trace_listener; }

bool log_is_trace() { return s_in_trace; }

// The flag is raised only around the log write so the log callback can tell trace lines apart; the
// listener gets the text afterwards, without the newline.
void as_trace(const char* text) {
  s_in_trace = true;
  log_msg("%s\n", text);
  s_in_trace = false;
  if (s_trace_listener) s_trace_listener(text);
}

void as_global_trace(const fn_call& fn) {
  // A property argument is read through its getter first, so its value is printed rather than the
  // property itself.
  as_value v = fn.arg(0).get_property_value();
  as_trace(v.to_string());
}

void register_array_factory(array_factory fn) { s_array_factory = fn; }

as_object* make_array(player* p, const as_value* items, int count) {
  // Without a registered factory the fallback names members by decimal index; e.g. count 2 gives
  // members "0" and "1" and a not-enumerated "length" of 2.
  if (s_array_factory) return s_array_factory(p, items, count);
  as_object* obj = new as_object(p);
  char name[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "%d", i);
    obj->set_member(base_stringi(name), items[i]);
  }
  obj->builtin_member(base_stringi("length"), as_value(count));
  return obj;
}

as_value call_function(const as_value& func, as_environment* env, const as_value& this_value,
                       const as_value* args, int nargs) {
  // The temporary must outlive the call, so it is declared at function scope even when the caller
  // passes an environment.
  as_environment temp(env ? env->get_player() : nullptr);
  if (!env) env = &temp;
  // Pushed last to first, so args[0] ends on top at get_top_index() and argument i lies i entries
  // below it, as fn_call::arg expects; e.g. {a, b} pushes b, then a.
  for (int i = nargs - 1; i >= 0; --i) env->push(args[i]);
  as_value result = call_method(func, env, this_value, nargs, env->get_top_index());
  // Dropping exactly the pushed count leaves the caller's stack as it was before the call.
  env->drop(nargs);
  return result;
}

as_value call_function(const as_value& func, as_environment* env, const as_value& this_value,
                       std::initializer_list<as_value> args) {
  return call_function(func, env, this_value, args.begin(), int(args.size()));
}

as_value call_method(as_environment* env, as_object* obj, const char* method_path,
                     std::initializer_list<as_value> args) {
  as_environment temp(obj ? obj->get_player() : nullptr);
  // The caller's environment is used first, then obj's own environment, then a temporary one bound
  // to obj's player.
  if (!env) env = obj && obj->get_environment() ? obj->get_environment() : &temp;
  as_value method;
  base_string path(method_path ? method_path : "");
  // A member of obj, own or inherited, wins and is read through its getter if it is a property;
  // otherwise get_variable resolves the path in env.
  if (obj && obj->get_member(to_base_stringi(path), &method)) {
    method = method.get_property_value();
  } else {
    method = env->get_variable(path);
  }
  return call_function(method, env, as_value(obj), args.begin(), int(args.size()));
}

const char* call_method_parsed(as_environment* env, as_object* obj, const char* method_path,
                               const char* format, ...) {
  // One static buffer for every call: the returned pointer stays valid only until the next call.
  static base_string s_result;
  array<as_value> args;
  std::va_list ap;
  va_start(ap, format);
  const char* path = method_path ? method_path : "";
  // Each % directive consumes one variadic argument of the matching type; e.g. "%d, %s" gives an
  // int and a string argument. A bad character or directive logs an error and stops parsing, and
  // the arguments collected so far are still passed.
  for (const char* c = format ? format : ""; *c; ++c) {
    if (*c == ' ' || *c == '\t' || *c == ',') continue;
    if (*c != '%') {
      log_error("call_method_parsed('%s','%s') -- invalid char '%c'\n", path, format, *c);
      break;
    }
    ++c;
    if (*c == 'd') {
      args.push_back(as_value(va_arg(ap, int)));
    } else if (*c == 'f') {
      args.push_back(as_value(va_arg(ap, double)));
    } else if (*c == 's') {
      const char* s = va_arg(ap, const char*);
      args.push_back(as_value(s ? s : ""));
    } else if (*c == 'l') {
      ++c;
      if (*c == 's') {
        const wchar_t* w = va_arg(ap, const wchar_t*);
        args.push_back(w ? as_value(w) : as_value(""));
      } else {
        log_error("call_method_parsed('%s','%s') -- invalid fmt '%%l%c'\n", path, format, *c);
        break;
      }
    } else {
      log_error("call_method_parsed('%s','%s') -- invalid fmt '%%%c'\n", path, format, *c);
      break;
    }
    if (!*c) break;
  }
  va_end(ap);
  as_environment temp(obj ? obj->get_player() : nullptr);
  if (!env) env = obj && obj->get_environment() ? obj->get_environment() : &temp;
  as_value method;
  base_string mpath(path);
  // The method is found the same way as in call_method; whichever way it was found, it is read
  // through its getter on the next line.
  if (!(obj && obj->get_member(to_base_stringi(mpath), &method))) method = env->get_variable(mpath);
  as_value result = call_function(method.get_property_value(), env, as_value(obj), args.size() ? &args[0] : nullptr, args.size());
  // Copied into the static buffer because the text of the local result dies with it.
  s_result = result.to_string();
  return s_result.c_str();
}

bool is_instance_of(const as_value& value, const as_value& constructor, as_environment* env) {
  as_value v = value.get_property_value();
  as_value ctor = constructor.get_property_value();
  if (!ctor.is_function()) return false;
  // Primitives have no prototype chain, so each matches only its wrapper constructor on the global
  // object: a boolean matches Boolean or Object, a number matches Number, a string matches String.
  if (v.is_bool())
    return same_function(ctor, global_member(env, "Boolean")) ||
           same_function(ctor, global_member(env, "Object"));
  if (v.is_number()) return same_function(ctor, global_member(env, "Number"));
  if (v.is_string()) return same_function(ctor, global_member(env, "String"));
  as_object* obj = v.to_object();
  if (!obj) return false;
  as_value proto_of_ctor;
  ctor.to_object()->get_member(base_stringi("prototype"), &proto_of_ctor);
  as_object* wanted_proto = proto_of_ctor.to_object();
  as_value object_ctor = global_member(env, "Object");
  as_object* o = obj;
  // Walks obj and its prototypes for at most MAX_CHAIN links. An own __constructor__ names each
  // object's constructor, and an object without one counts as made by Object, so a plain object
  // matches ctor = Object at depth 0.
  for (int depth = 0; o && depth < MAX_CHAIN; ++depth) {
    as_value own;
    if (!o->get_own_member(base_stringi("__constructor__"), &own)) own = object_ctor;
    if (same_function(own, ctor)) return true;
    // The prototype chain holding the constructor's prototype counts too,
    // so that instances of a subclass are instances of its base class.
    as_object* next = o->get_proto();
    // wanted_proto is null when ctor has no object "prototype"; then only the constructor check
    // can match.
    if (wanted_proto && next == wanted_proto) return true;
    o = next;
  }
  return false;
}

}  // namespace swf
