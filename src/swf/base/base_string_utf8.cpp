// The UTF-8 half of base_string.
#include <cctype>

#include "swf/base/base_string.h"
#include "swf/base/utf8.h"

namespace swf {
namespace {

// Only ASCII letters change case; every other character is kept as it is,
// so non-ASCII text survives the conversion intact.
uint32_t ascii_upper(uint32_t cp) { return cp < 0x80 ? uint32_t(std::toupper(int(cp))) : cp; }
// Only ASCII letters are mapped; the locale's toupper and tolower decide the result.
uint32_t ascii_lower(uint32_t cp) { return cp < 0x80 ? uint32_t(std::tolower(int(cp))) : cp; }

// Decodes one code point at a time and re-encodes each mapped one, so the result is rebuilt from
// scratch and not edited in place.
base_string convert_case(const base_string& s, uint32_t (*map)(uint32_t)) {
  base_string result;
  const char* p = s.c_str();
  while (uint32_t cp = utf8::decode_next(&p)) result.append_wide_char(map(cp));
  return result;
}

}  // namespace

int base_string::utf8_length() const {
  int count = 0;
  const char* p = c_str();
  while (utf8::decode_next(&p)) ++count;
  return count;
}

// Walks from the start each time, so the cost grows with the index. Negative or past-the-end
// indexes give 0.
uint32_t base_string::utf8_char_at(int index) const {
  if (index < 0) return 0;
  const char* p = c_str();
  uint32_t cp;
  while ((cp = utf8::decode_next(&p)) != 0) {
    if (index-- == 0) return cp;
  }
  return 0;
}

// start and end are character indexes, not byte indexes; end is exclusive. An end past the text
// takes everything up to the end of the text. A start past the end leaves from null and gives an
// empty string; for "héllo", (1, 3) gives "él".
base_string base_string::utf8_substring(int start, int end) const {
  if (start < 0) start = 0;
  if (end <= start) return base_string();
  const char* p = c_str();
  const char* from = nullptr;
  int index = 0;
  for (;;) {
    if (index == start) from = p;
    if (index == end) break;
    if (!utf8::decode_next(&p)) break;
    ++index;
  }
  if (!from) return base_string();
  return base_string(from, int(p - from));
}

base_string base_string::utf8_to_upper() const { return convert_case(*this, ascii_upper); }
base_string base_string::utf8_to_lower() const { return convert_case(*this, ascii_lower); }

void base_string::append_wide_char(uint32_t ch) {
  char buf[8];
  int n = utf8::encode(buf, ch);
  // Code point 0, and anything encode rejects by returning 0 or less, appends nothing.
  if (n > 0 && ch != 0) append(buf, n);
}

void base_string::append_wide_char(uint16_t ch) { append_wide_char(uint32_t(ch)); }

int base_string::utf8_char_count(const char* text, int bytes) {
  if (!text || bytes <= 0) return 0;
  const char* p = text;
  int count = 0;
  while (p - text < bytes && utf8::decode_next(&p)) ++count;
  return count;
}

template <typename Unit>
static void encode_units(base_string* result, const Unit* wstr) {
  if (!result) return;
  result->clear();
  if (!wstr) return;
  int total = 0;
  for (const Unit* w = wstr; *w; ++w) total += utf8::encoded_length(uint32_t(*w));
  result->resize(total);
  // resize clamps to MAX_LENGTH, so a smaller size means the text would not fit, and an empty
  // result is left instead of a cut one.
  if (result->size() != total) {   // longer than a string may be
    result->clear();
    return;
  }
  char* out = &(*result)[0];
  for (const Unit* w = wstr; *w; ++w) out += utf8::encode(out, uint32_t(*w));
}

void base_string::encode_utf8_from_wchar(base_string* result, const uint16_t* wstr) {
  encode_units(result, wstr);
}

void base_string::encode_utf8_from_wchar(base_string* result, const uint32_t* wstr) {
  encode_units(result, wstr);
}

}  // namespace swf
