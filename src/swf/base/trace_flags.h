// The player's trace switches. There is one flag of each kind for the
// whole process: the loader, the script machine and the engine's settings
// all read and write these same two.
#pragma once

#include "swf/base/log.h"

namespace swf {

// Parse tracing logs every tag as it is read; action tracing lists action
// blocks and logs what the interpreter does.
void set_verbose_parse(bool on);
bool get_verbose_parse();
void set_verbose_action(bool on);
bool get_verbose_action();

}  // namespace swf

// Tracing, with the arguments only evaluated when it is on.
#define SWF_TRACE_PARSE(...) \
  do { if (::swf::get_verbose_parse()) ::swf::log_msg(__VA_ARGS__); } while (0)
#define SWF_TRACE_ACTION(...) \
  do { if (::swf::get_verbose_action()) ::swf::log_msg(__VA_ARGS__); } while (0)
