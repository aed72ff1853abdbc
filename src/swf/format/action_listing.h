// Listings of action code for action tracing: one line per action, the
// position ("%4d\t") first, then the code and its name.
#pragma once
#include "swf/base/base_string.h"

namespace swf {

class action_buffer;

// One line describing the action at code[pos].
base_string describe_action(const unsigned char* code, int size, int pos);
// Logs the whole block, one action a line.
void log_action_listing(const action_buffer* buf);

}  // namespace swf
