// The Object methods seen by every object, and ASSetPropFlags.
#pragma once
#include "swf/vm/as_value.h"

namespace swf {

struct fn_call;

// Fills the process-wide Object table (once); registerClass needs the
// display side and is passed in.
void fill_object_method_table(as_c_function_ptr register_class);

// ASSetPropFlags(object, names, set, clear).
void as_set_prop_flags(const fn_call& fn);

}  // namespace swf
