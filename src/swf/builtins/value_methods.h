// Methods of string, number and boolean values (the tables of
// swf/vm/builtin_tables.h).
#pragma once
#include "swf/vm/as_value.h"

namespace swf {

// Fills the string, number and boolean method tables (once per process).
void fill_value_method_tables();

// String.fromCharCode, also a member of the global String object.
as_c_function_ptr string_from_char_code_function();

}  // namespace swf
