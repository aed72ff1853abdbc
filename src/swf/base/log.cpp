/*
 * Formats each message into one static buffer and passes it to the installed callback, which by
 * default writes it to stderr for errors and stdout otherwise. The callback must finish with the
 * text before the next message, because the next message overwrites the buffer.
 */
#include "swf/base/log.h"

#include <cstdarg>
#include <cstdio>

namespace swf {
namespace {

void default_log(bool is_error, const char* text) {
  std::fputs(text, is_error ? stderr : stdout);
}

log_callback s_callback = default_log;
char s_buffer[LOG_BUFFER_SIZE];

void emit(bool is_error, const char* fmt, va_list ap) {
  // The check comes before formatting, so with no callback the arguments are never formatted.
  if (!s_callback) return;
  std::vsnprintf(s_buffer, sizeof(s_buffer), fmt, ap);
  s_callback(is_error, s_buffer);
}

}  // namespace

void register_log_callback(log_callback fn) { s_callback = fn; }
log_callback get_log_callback() { return s_callback; }

void log_msg(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(false, fmt, ap);
  va_end(ap);
}

void log_error(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(true, fmt, ap);
  va_end(ap);
}

}  // namespace swf
