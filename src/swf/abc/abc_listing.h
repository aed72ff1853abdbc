// Logs a method body's code as a listing (used by the parse trace).
#pragma once
#include "swf/abc/abc_def.h"

namespace swf {

void log_abc_code(const abc_def& block, const abc_method_body& body);

}  // namespace swf
