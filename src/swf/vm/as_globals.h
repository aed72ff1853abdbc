// The script machine's process-wide entry points for native code: the
// global object's contents, the trace output, and calling script functions.
//
//   // A built-in class: run for every new player, in registration order.
//   register_global_initializer([](player* p, as_object* global) {
//     global->builtin_member("Point", as_value(new as_c_function(p, point_ctor)));
//   });
//   // Calling script code from native code:
//   as_value r = call_function(fn, env, as_value(obj), {as_value(1), as_value("a")});
//   as_value s = call_method(env, obj, "onPress", {});
//
// A native constructor (an as_c_function reached by `new`) is called with
// `this` = a new object whose prototype is the constructor's "prototype"
// member; when it leaves an object in fn.result that object is the result
// of `new`, otherwise the new object is.
#pragma once
#include <initializer_list>

#include "swf/vm/as_value.h"

namespace swf {

class as_environment;
class as_object;
class player;

// Runs for every player made from now on (and never for earlier ones).
using global_initializer = void (*)(player* p, as_object* global);
void register_global_initializer(global_initializer fn);
void run_global_initializers(player* p);

// trace: writes the text and "\n" through the log ("%s\n"); the listener,
// when one is set, also receives each line (without the newline).
using trace_listener = void (*)(const char* text);
void set_trace_listener(trace_listener fn);
trace_listener get_trace_listener();
void as_trace(const char* text);
// True while the log callback is receiving a trace line (so a host can
// send trace output and the player's other messages to different places).
bool log_is_trace();

// The player's version text: getVersion, $version of the global object and
// of every movie's root clip.
extern const char* const k_version_text;
// The `trace` built-in itself (one argument; undefined prints "undefined").
void as_global_trace(const fn_call& fn);

// Arrays made by the interpreter (InitArray, a function's `arguments`).
// The Array built-in registers how to make them; until then they are plain
// objects with the members "0".."n-1" and "length".
using array_factory = as_object* (*)(player* p, const as_value* items, int count);
void register_array_factory(array_factory fn);
as_object* make_array(player* p, const as_value* items, int count);

// Calls func with `this` and the given arguments (pushed on env's stack
// for the call and dropped afterwards). Not a function: undefined.
as_value call_function(const as_value& func, as_environment* env, const as_value& this_value,
                       std::initializer_list<as_value> args);
as_value call_function(const as_value& func, as_environment* env, const as_value& this_value,
                       const as_value* args, int nargs);
// Resolves the method path with get_variable (from obj's environment when
// it has one) and calls it with this = obj.
as_value call_method(as_environment* env, as_object* obj, const char* method_path,
                     std::initializer_list<as_value> args);
// The same with a printf-like format of the arguments: %d int, %f double,
// %s narrow text, %ls wide text; spaces, tabs and commas are skipped.
// Returns the result's text in one process-wide buffer (valid until the
// next call).
const char* call_method_parsed(as_environment* env, as_object* obj, const char* method_path,
                               const char* format, ...);

// instanceof of the script machine: value against a constructor function.
bool is_instance_of(const as_value& value, const as_value& constructor, as_environment* env);

}  // namespace swf
