// Logging entry points of the SWF player.
//
// Every message of the player goes through log_msg / log_error. Both format
// into one shared buffer and hand the text to the installed callback; a null
// callback silences the player completely.
#pragma once

namespace swf {

using log_callback = void (*)(bool is_error, const char* text);

void register_log_callback(log_callback fn);   // null silences all output
log_callback get_log_callback();

void log_msg(const char* fmt, ...)   __attribute__((format(printf, 1, 2)));
void log_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

constexpr int LOG_BUFFER_SIZE = 500;           // longer text is cut at 499 bytes

}  // namespace swf
