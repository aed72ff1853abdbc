/*
 * Parses swfplay's command line into an arguments record, checking each numeric value strictly:
 * numbers must fill the whole argument and stay within fixed limits. Pointer events are read from
 * "X,Y@FRAME" with a hand-written digit reader so that no value can overflow an int.
 */
#include "swfplay/command_line.h"

#include <cstdlib>
#include <cstring>

namespace swfplay {

namespace {

// True only when strtod consumed the whole text, so "2x" or an empty text fail.
bool parse_number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

// Pointer coordinates and frames stay far inside an int.
constexpr long k_max_coordinate = 1000000;
constexpr long k_max_frame = 10000000;

// A whole number at *text: an optional '-' (when allowed) and digits only;
// *text moves past it.
bool read_whole(const char** text, bool negative_ok, long limit, long* out) {
  const char* p = *text;
  const bool negative = negative_ok && *p == '-';
  if (negative) ++p;
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Checked after each digit, so v never exceeds limit*10+9 and cannot overflow a long.
    if (v > limit) return false;
  }
  *out = negative ? -v : v;
  *text = p;
  return true;
}

}  // namespace

bool parse_pointer_event(const char* text, pointer_event::kind_t kind, pointer_event* out) {
  long x = 0, y = 0, frame = 0;
  const char* p = text;
  // Each part must be followed by its separator; e.g. "-12,34@5" gives x -12, y 34, frame 5, while
  // "12,34@0" or "12, 34@5" fail.
  if (!read_whole(&p, true, k_max_coordinate, &x) || *p++ != ',') return false;
  if (!read_whole(&p, true, k_max_coordinate, &y) || *p++ != '@') return false;
  if (!read_whole(&p, false, k_max_frame, &frame) || *p != '\0' || frame < 1) return false;
  out->kind = kind;
  out->x = int(x);
  out->y = int(y);
  out->frame = int(frame);
  return true;
}

bool parse_arguments(int argc, const char* const* argv, arguments* a) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // An option taking a value is recognised only when one follows; otherwise it falls to the
    // final else and the command line fails.
    const bool has_value = i + 1 < argc;
    double n = 0;
    pointer_event event;
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      a->help = true;
    } else if (!std::strcmp(arg, "--trace")) {
      a->trace = true;
    } else if (!std::strcmp(arg, "--frames") && has_value) {
      // Frames must be a whole number from 0 to the limit; 2.5 fails because it differs from
      // int(2.5).
      if (!parse_number(argv[++i], &n) || n < 0 || n > k_max_frame || n != int(n)) return false;
      a->play.frames = int(n);
    } else if (!std::strcmp(arg, "--fidelity") && has_value) {
      const char* mode = argv[++i];
      if (std::strcmp(mode, "full") && std::strcmp(mode, "default")) return false;
      a->play.full_fidelity = !std::strcmp(mode, "full");
    } else if (!std::strcmp(arg, "--png") && has_value) {
      a->play.png = argv[++i];
    } else if (!std::strcmp(arg, "--scale") && has_value) {
      // !(n > 0) also rejects NaN, which a plain n <= 0 test would let through.
      if (!parse_number(argv[++i], &n) || !(n > 0) || n > 64) return false;
      a->scale = float(n);
    } else if ((!std::strcmp(arg, "--click") || !std::strcmp(arg, "--move")) && has_value) {
      // The third character tells --click from --move.
      const auto kind = arg[2] == 'c' ? pointer_event::click : pointer_event::move;
      if (!parse_pointer_event(argv[++i], kind, &event)) return false;
      a->play.pointer_events.push_back(event);
    } else if (arg[0] != '-' && !a->movie) {
      a->movie = arg;
    } else {
      return false;
    }
  }
  // --help alone is enough; otherwise a movie must have been named.
  return a->help || a->movie;
}

}  // namespace swfplay
