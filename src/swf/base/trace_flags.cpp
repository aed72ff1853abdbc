/*
 * Stores the two trace switches as file-local booleans, both off at start, behind plain setters
 * and getters with no locking.
 */
#include "swf/base/trace_flags.h"

namespace swf {

namespace {
bool s_verbose_parse = false;
bool s_verbose_action = false;
}  // namespace

void set_verbose_parse(bool on) { s_verbose_parse = on; }
bool get_verbose_parse() { return s_verbose_parse; }
void set_verbose_action(bool on) { s_verbose_action = on; }
bool get_verbose_action() { return s_verbose_action; }

}  // namespace swf
