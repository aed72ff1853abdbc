// The members of the global object and the order they are installed in.
#include <cctype>
#include <cmath>

#include "swf/base/log.h"
#include "swf/builtins/as_array.h"
#include "swf/builtins/builtin_util.h"
#include "swf/builtins/builtins.h"
#include "swf/builtins/classes.h"
#include "swf/builtins/object_methods.h"
#include "swf/builtins/value_methods.h"
#include "swf/vm/as_function.h"
#include "swf/vm/as_globals.h"
#include "swf/vm/builtin_tables.h"

namespace swf {

const char* const k_capabilities_version = "WIN 9,0,45,0";

namespace {

using namespace builtins;

// Arguments are ignored, and each call gives a fresh plain object of the calling player.
void object_ctor(const fn_call& fn) { fn.result->set_as_object(new as_object(fn.get_player())); }

// Number() with no argument gives 0; otherwise the first argument converted by to_number.
void number_function(const fn_call& fn) { fn.result->set_double(fn.nargs > 0 ? arg_number(fn, 0) : 0.0); }

// Boolean() with no argument gives false.
void boolean_function(const fn_call& fn) { fn.result->set_bool(fn.nargs > 0 && arg(fn, 0).to_bool()); }

void get_version(const fn_call& fn) { fn.result->set_string(k_version_text); }

void parse_float(const fn_call& fn) {
  double v = 0;
  // The result is NaN whenever string_to_number rejects the argument's text.
  if (string_to_number(&v, arg(fn, 0).to_string())) fn.result->set_double(v);
  else fn.result->set_nan();
}

// parseInt(text[, radix]): the whole text must be an integer in the radix
// (an optional sign, then digits). Without a radix a 0x prefix reads as
// hexadecimal, anything else as decimal.
void parse_int(const fn_call& fn) {
  // NaN is set first, so each early return (bad radix, no digits, a stray character) leaves NaN as
  // the result.
  fn.result->set_nan();
  base_string text = arg(fn, 0).to_base_string();
  const char* p = text.c_str();
  bool negative = false;
  // A leading sign is consumed, and only '-' flips the result at the end.
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int radix = 10;
  if (fn.nargs > 1 && !arg(fn, 1).is_undefined()) {
    radix = arg_int(fn, 1);
    if (radix < 2 || radix > 36) return;
  }
  bool radix_given = fn.nargs > 1 && !arg(fn, 1).is_undefined();
  // The prefix counts only when a character follows it and the radix is absent or 16. Trace
  // "-0x1A": the sign is eaten, "0x" is skipped, the radix becomes 16, and digits 1 and 10 give
  // 26, so the result is -26. With radix 10 given, "0x1A" stops at 'x'.
  if ((radix == 16 || !radix_given) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p[2]) {
    radix = 16;
    p += 2;
  }
  if (!*p) return;
  double v = 0;
  for (; *p; ++p) {
    int c = std::tolower(static_cast<unsigned char>(*p));
    // Characters that are neither digits nor letters map to 99, which is past every allowed radix.
    // So "12px" gives NaN at 'p', because 25 is not below 10.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99;
    if (d >= radix) return;
    v = v * radix + d;
  }
  fn.result->set_double(negative ? -v : v);
}

// isNaN answers only a call with exactly one argument; any other count is false.
void is_nan(const fn_call& fn) {
  double v = arg_number(fn, 0);
  fn.result->set_bool(fn.nargs == 1 && v != v);
}

void register_class(const fn_call& fn) { register_class_method(fn); }

// A prototype object holding the entries of a method table.
gc_ptr<as_object> prototype_from(player* p, const member_hash& table) {
  // Each player gets its own prototype object, holding every table entry as a built-in member.
  gc_ptr<as_object> proto = new as_object(p);
  for (const auto& e : table) proto->builtin_member(e.first, e.second);
  return proto;
}

as_object* make_as_array(player* p, const as_value* items, int count) {
  as_array* a = new as_array(p);
  // Items past as_array::MAX_LENGTH are dropped, since push stops at that length.
  for (int i = 0; i < count; ++i) a->push(items[i]);
  return a;
}

// The global-object argument is unused; install_builtins finds the global object through the
// player.
void install_on_player(player* p, as_object*) { install_builtins(p); }

}  // namespace

void install_builtin_classes() {
  // From now on each new player gets install_builtins, and script-made arrays come from
  // make_as_array.
  register_global_initializer(install_on_player);
  register_array_factory(make_as_array);
}

void install_builtins(player* p) {
  as_object* global = p ? p->get_global() : nullptr;
  if (!global) return;
  // The table fillers run on every call; fill_movieclip_method_table returns at once when its
  // table already has entries.
  fill_value_method_tables();
  fill_object_method_table(register_class);
  fill_movieclip_method_table();
  // getVersion marks a finished install, so a second call for the same player stops here before
  // adding anything twice.
  if (global->get_own_member(base_stringi("getVersion"), nullptr)) return;   // already there

  // A trace the player already has is kept.
  if (!global->get_own_member(base_stringi("trace"), nullptr)) add_builtin_function(p, global, "trace", as_global_trace);
  add_builtin_function(p, global, "Object", object_ctor);
  install_array_class(p);
  install_movieclip_class(p);
  install_text_classes(p);
  install_loader_class(p);

  // Strings, numbers and booleans find their methods on the prototypes of
  // these three.
  gc_ptr<as_object> string_object = new as_object(p);
  // String is a plain object, not a native function like Number and Boolean below; it carries
  // fromCharCode and the prototype.
  add_builtin_function(p, string_object.get(), "fromCharCode", string_from_char_code_function());
  string_object->builtin_member(base_stringi("prototype"), as_value(prototype_from(p, builtin_string_methods()).get()));
  global->builtin_member(base_stringi("String"), as_value(string_object.get()));
  gc_ptr<as_c_function> number = new as_c_function(p, number_function);
  number->builtin_member(base_stringi("prototype"), as_value(prototype_from(p, builtin_number_methods()).get()));
  global->builtin_member(base_stringi("Number"), as_value(number.get()));
  gc_ptr<as_c_function> boolean = new as_c_function(p, boolean_function);
  boolean->builtin_member(base_stringi("prototype"), as_value(prototype_from(p, builtin_boolean_methods()).get()));
  global->builtin_member(base_stringi("Boolean"), as_value(boolean.get()));

  gc_ptr<as_object> capabilities = new as_object(p);
  capabilities->builtin_member(base_stringi("version"), as_value(k_capabilities_version));
  global->builtin_member(base_stringi("Capabilities"), as_value(capabilities.get()));

  add_builtin_function(p, global, "ASSetPropFlags", as_set_prop_flags);
  install_key_object(p);
  install_timer_functions(p);
  add_builtin_function(p, global, "getVersion", get_version);
  add_builtin_function(p, global, "parseFloat", parse_float);
  add_builtin_function(p, global, "parseInt", parse_int);
  add_builtin_function(p, global, "isNaN", is_nan);

  // $version is a getter property running get_version, so reading it gives k_version_text. Its
  // flags are set after it is stored, making it read-only and not enumerated.
  as_value version(nullptr, new as_property(new as_c_function(p, get_version), nullptr));
  global->builtin_member(base_stringi("$version"), version);
  global->set_member_flags(base_stringi("$version"), AS_DONT_ENUM | AS_READ_ONLY);
}

}  // namespace swf
