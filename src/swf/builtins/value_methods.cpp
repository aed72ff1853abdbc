// The methods of string, number and boolean values.
//
// Positions in strings count UTF-8 characters, except the start of indexOf
// and lastIndexOf, which counts bytes (and is limited to the text).
#include "swf/builtins/value_methods.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "swf/base/utf8.h"
#include "swf/builtins/as_array.h"
#include "swf/builtins/builtin_util.h"
#include "swf/vm/builtin_tables.h"

namespace swf {

namespace {

using namespace builtins;

// Byte offsets of the characters of a text (and of its end), so positions
// in characters map to bytes in constant time.
class char_offsets {
 public:
  // The object keeps a reference to text, so the string must outlive it. Each caller here builds
  // it from a local copy.
  explicit char_offsets(const base_string& text) : m_text(text) {
    const char* start = text.c_str();
    const char* p = start;
    bool ascii = true;
    // Pure ASCII text gets no offset table: character i is byte i.
    for (const char* q = start; *q; ++q) ascii = ascii && (static_cast<unsigned char>(*q) < 0x80);
    if (ascii) {
      m_length = text.size();
      return;
    }
    // Records the starting byte of each character, then the end. For "aé", where é takes two
    // bytes, the table is [0, 1, 3] and the length is 2.
    while (*p) {
      m_offsets.push_back(int(p - start));
      utf8::decode_next(&p);
    }
    m_length = int(m_offsets.size());
    m_offsets.push_back(int(p - start));
  }

  int length() const { return m_length; }
  // The byte where character i starts (the end for i == length).
  int byte_of(int i) const { return m_offsets.empty() ? i : m_offsets[i]; }
  // The number of characters that start before byte b.
  int char_of(int b) const {
    // Binary search for the first character starting at or after byte b. In "aé", byte 3 gives 2
    // and byte 1 gives 1.
    if (m_offsets.empty()) return b;
    int lo = 0, hi = m_length;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (m_offsets[mid] < b) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  base_string chars(int from, int to) const {
    return base_string(m_text.c_str() + byte_of(from), byte_of(to) - byte_of(from));
  }
  // The decoded code point, not a UTF-16 unit.
  uint32_t code_at(int i) const {
    const char* p = m_text.c_str() + byte_of(i);
    return utf8::decode_next(&p);
  }

 private:
  const base_string& m_text;
  std::vector<int> m_offsets;   // empty for plain ASCII text
  int m_length = 0;
};

// A position argument limited to [0, length]; NaN and absent count as 0.
int clamp_position(double v, int length) {
  // Fractions are truncated toward zero by the int conversion: 2.9 gives 2.
  if (v != v || v < 0) return 0;
  return v > length ? length : int(v);
}

void string_length(const fn_call& fn) {
  base_string s = this_text(fn);
  fn.result->set_int(char_offsets(s).length());
}

void string_char_at(const fn_call& fn) {
  base_string s = this_text(fn);
  char_offsets c(s);
  double i = arg_number(fn, 0);
  // NaN and out-of-range indexes leave the result untouched.
  if (!(i >= 0 && i < c.length())) return;
  fn.result->set_base_string(c.chars(int(i), int(i) + 1));
}

void string_char_code_at(const fn_call& fn) {
  base_string s = this_text(fn);
  char_offsets c(s);
  double i = arg_number(fn, 0);
  if (!(i >= 0 && i < c.length())) {
    fn.result->set_nan();
    return;
  }
  fn.result->set_int(int(c.code_at(int(i))));
}

void string_from_char_code(const fn_call& fn) {
  base_string out;
  for (int i = 0; i < fn.nargs; ++i) {
    // Codes are UTF-16 units, taken modulo 65536 as the bit operators take
    // theirs; the zero code ends nothing and is left out.
    double v = arg_number(fn, i);
    if (!std::isfinite(v)) continue;
    // The value is truncated, then reduced modulo 65536 into [0, 65535]. So -1 gives 65535 and
    // 65537 gives 1.
    double m = std::fmod(std::trunc(v), 65536.0);
    if (m < 0) m += 65536.0;
    uint32_t code = uint32_t(m);
    if (code == 0) continue;
    char buf[8];
    int n = utf8::encode(buf, code);
    out += base_string(buf, n);
  }
  fn.result->set_base_string(out);
}

void string_concat(const fn_call& fn) {
  base_string s = this_text(fn);
  for (int i = 0; i < fn.nargs; ++i) s += arg(fn, i).to_base_string();
  fn.result->set_base_string(s);
}

void string_index_of(const fn_call& fn) {
  base_string s = this_text(fn);
  base_string needle = arg(fn, 0).to_base_string();
  // The start is clamped against the byte size and used as a byte offset. The match's byte
  // position is then turned back into a character index. An empty needle matches at the start.
  int start = fn.nargs > 1 ? clamp_position(arg_number(fn, 1), s.size()) : 0;
  const char* found = std::strstr(s.c_str() + start, needle.c_str());
  fn.result->set_int(found ? char_offsets(s).char_of(int(found - s.c_str())) : -1);
}

void string_last_index_of(const fn_call& fn) {
  base_string s = this_text(fn);
  base_string needle = arg(fn, 0).to_base_string();
  int start = fn.nargs > 1 ? clamp_position(arg_number(fn, 1), s.size()) : 0;
  // The search runs forward from start and keeps the last match found, one byte further each time.
  // An empty needle answers the length in characters.
  int last = -1;
  if (needle.empty()) {
    last = s.size();
  } else {
    for (const char* p = std::strstr(s.c_str() + start, needle.c_str()); p;
         p = std::strstr(p + 1, needle.c_str())) {
      last = int(p - s.c_str());
    }
  }
  fn.result->set_int(last < 0 ? -1 : char_offsets(s).char_of(last));
}

void string_slice(const fn_call& fn) {
  base_string s = this_text(fn);
  char_offsets c(s);
  int len = c.length();
  // Negative positions count from the end. In "hello", -3 becomes 2, so slice(-3) gives "llo". An
  // end at or before the start gives an empty string.
  auto position = [len](double v) {
    if (v != v) return 0;
    if (v < 0) v += len;
    return clamp_position(v, len);
  };
  int start = position(arg_number(fn, 0));
  int end = fn.nargs > 1 && !arg(fn, 1).is_undefined() ? position(arg_number(fn, 1)) : len;
  fn.result->set_base_string(end <= start ? base_string() : c.chars(start, end));
}

void string_substring(const fn_call& fn) {
  base_string s = this_text(fn);
  char_offsets c(s);
  int len = c.length();
  int start = clamp_position(arg_number(fn, 0), len);
  int end = fn.nargs > 1 && !arg(fn, 1).is_undefined() ? clamp_position(arg_number(fn, 1), len) : len;
  // Swapped bounds are put back in order, so substring(4, 1) equals substring(1, 4).
  if (start > end) std::swap(start, end);
  fn.result->set_base_string(c.chars(start, end));
}

void string_substr(const fn_call& fn) {
  // Without arguments the result stays undefined.
  if (fn.nargs < 1) return;
  base_string s = this_text(fn);
  char_offsets c(s);
  int len = c.length();
  // A negative start becomes 0 rather than counting from the end. The count is cut to what is
  // left, and no characters leaves the result undefined.
  int start = clamp_position(arg_number(fn, 0), len);
  int count = fn.nargs > 1 ? clamp_position(arg_number(fn, 1), len) : len;
  if (count > len - start) count = len - start;
  if (count <= 0) return;
  fn.result->set_base_string(c.chars(start, start + count));
}

// split(separator[, limit]): without a separator the whole text is the one
// piece; an empty separator splits between characters.
void string_split(const fn_call& fn) {
  base_string s = this_text(fn);
  gc_ptr<as_array> pieces = new as_array(fn.get_player());
  // The array is the result even when it stays empty.
  fn.result->set_as_object(pieces.get());
  int limit = as_array::MAX_LENGTH;
  if (fn.nargs > 1 && !arg(fn, 1).is_undefined()) {
    double l = arg_number(fn, 1);
    // NaN leaves the limit at its maximum. Negative limits become 0, giving an empty array.
    if (l == l) limit = l < 0 ? 0 : l > limit ? limit : int(l);
  }
  if (limit == 0) return;
  if (fn.nargs < 1 || arg(fn, 0).is_undefined()) {
    pieces->push(as_value(s));
    return;
  }
  base_string sep = arg(fn, 0).to_base_string();
  if (sep.empty()) {
    char_offsets c(s);
    for (int i = 0; i < c.length() && pieces->size() < limit; ++i) pieces->push(as_value(c.chars(i, i + 1)));
    return;
  }
  const char* p = s.c_str();
  // Pieces are pushed up to the limit. "a,b,,c" split on "," gives "a", "b", "", "c", and with
  // limit 2 gives "a", "b".
  while (pieces->size() < limit) {
    const char* found = std::strstr(p, sep.c_str());
    if (!found) {
      pieces->push(as_value(base_string(p)));
      break;
    }
    pieces->push(as_value(base_string(p, int(found - p))));
    p = found + sep.size();
  }
}

// Case pairs beyond ASCII: Latin-1, Latin Extended-A, Greek and Cyrillic,
// the letters movies of this player's time were written in.
uint32_t to_lower_code(uint32_t c) {
  // Upper-case ranges are mapped to lower case. Latin-1 adds 32, skipping 0xD7. From 0x100 to
  // 0x137 (skipping 0x130) and from 0x14A to 0x177, even codes are upper case and c | 1 gives the
  // pair. From 0x139 to 0x148 and 0x179 to 0x17E, odd codes are upper case. Codes 0x400 to 0x40F
  // add 80.
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137 && c != 0x130) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

uint32_t to_upper_code(uint32_t c) {
  // This is the reverse of to_lower_code: the same ranges, shifted back.
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137 && c != 0x131) return c & ~1u;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~1u;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

base_string map_case(const base_string& text, uint32_t (*map)(uint32_t)) {
  base_string out;
  const char* p = text.c_str();
  // decode_next returns 0 at the end of the text, so mapping stops there.
  while (uint32_t c = utf8::decode_next(&p)) {
    char buf[8];
    out += base_string(buf, utf8::encode(buf, map(c)));
  }
  return out;
}

void string_to_lower(const fn_call& fn) { fn.result->set_base_string(map_case(this_text(fn), to_lower_code)); }
void string_to_upper(const fn_call& fn) { fn.result->set_base_string(map_case(this_text(fn), to_upper_code)); }
void string_to_string(const fn_call& fn) { fn.result->set_base_string(this_text(fn)); }

// Number.toString([radix]).
void number_to_string_method(const fn_call& fn) {
  double v = fn.this_value.get_property_value().to_number();
  // Without a radix the usual decimal text is used.
  if (fn.nargs < 1 || arg(fn, 0).is_undefined()) {
    base_string text;
    number_to_string(&text, v);
    fn.result->set_base_string(text);
    return;
  }
  int radix = arg_int(fn, 0);
  // A radix outside 2 to 36 gives the empty string.
  if (radix < 2 || radix > 36) {
    fn.result->set_string("");
    return;
  }
  if (!std::isfinite(v)) {
    // No digits to write: the plain text form.
    base_string text;
    number_to_string(&text, v);
    fn.result->set_base_string(text);
    return;
  }
  // Only the integer part is written, with letters in upper case. For example, 255 in radix 16
  // gives "FF", and 2.75 in radix 2 gives "10". The 1200-byte buffer holds the 1024 binary digits
  // of the largest double.
  double n = std::trunc(std::fabs(v));
  char digits[1200];
  int count = 0;
  do {
    int d = int(std::fmod(n, radix));
    digits[count++] = char(d < 10 ? '0' + d : 'A' + d - 10);
    n = std::trunc(n / radix);
  } while (n > 0 && count < int(sizeof digits) - 1);
  // The sign is written only when the magnitude is at least 1. For example, -0.5 has no integer
  // digits to carry one, so it gives "0".
  base_string out = (v <= -1) ? "-" : "";
  while (count > 0) out += digits[--count];
  fn.result->set_base_string(out);
}

void boolean_to_string(const fn_call& fn) {
  fn.result->set_string(fn.this_value.get_property_value().to_bool() ? "true" : "false");
}

// valueOf of numbers and booleans leaves the result undefined.
void value_of_nothing(const fn_call&) {}

}  // namespace

// Each table is filled only while it is empty, so repeated calls add nothing. length is a getter,
// not a method.
void fill_value_method_tables() {
  member_hash& s = builtin_string_methods();
  if (s.empty()) {
    add_getter(s, "length", string_length);
    add_method(s, "charAt", string_char_at);
    add_method(s, "charCodeAt", string_char_code_at);
    add_method(s, "fromCharCode", string_from_char_code);
    add_method(s, "concat", string_concat);
    add_method(s, "indexOf", string_index_of);
    add_method(s, "lastIndexOf", string_last_index_of);
    add_method(s, "slice", string_slice);
    add_method(s, "substring", string_substring);
    add_method(s, "substr", string_substr);
    add_method(s, "split", string_split);
    add_method(s, "toLowerCase", string_to_lower);
    add_method(s, "toUpperCase", string_to_upper);
    add_method(s, "toString", string_to_string);
  }
  member_hash& n = builtin_number_methods();
  if (n.empty()) {
    add_method(n, "toString", number_to_string_method);
    add_method(n, "valueOf", value_of_nothing);
  }
  member_hash& b = builtin_boolean_methods();
  if (b.empty()) {
    add_method(b, "toString", boolean_to_string);
    add_method(b, "valueOf", value_of_nothing);
  }
}

// Hands out fromCharCode, which is otherwise local to this file.
as_c_function_ptr string_from_char_code_function() { return string_from_char_code; }

}  // namespace swf
