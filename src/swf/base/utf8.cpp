/*
 * Decodes and encodes UTF-8 in its older form of up to six bytes, which covers values up to 31
 * bits. Lead bytes are classified by their high bits into a payload and a continuation count.
 * Continuation bytes then add six bits each. Overlong forms, surrogates and U+FFFE/U+FFFF become
 * U+FFFD.
 */
#include "swf/base/utf8.h"

namespace swf::utf8 {
namespace {

struct lead_info {
  int extra;          // continuation bytes that follow
  uint32_t bits;      // payload of the lead byte
  uint32_t minimum;   // smallest value this length may encode
};

// Continuation bytes (0x80–0xBF) and 0xFE/0xFF as lead bytes match no pattern, so the caller
// returns U+FFFD.
bool classify(uint8_t c, lead_info* out) {
  if ((c & 0xE0) == 0xC0) *out = {1, c & 0x1Fu, 0x80u};
  else if ((c & 0xF0) == 0xE0) *out = {2, c & 0x0Fu, 0x800u};
  else if ((c & 0xF8) == 0xF0) *out = {3, c & 0x07u, 0x10000u};
  else if ((c & 0xFC) == 0xF8) *out = {4, c & 0x03u, 0x200000u};
  else if ((c & 0xFE) == 0xFC) *out = {5, c & 0x01u, 0x4000000u};
  else return false;
  return true;
}

}  // namespace

uint32_t decode_next(const char** text) {
  const auto* p = reinterpret_cast<const uint8_t*>(*text);
  uint8_t c = *p;
  if (c == 0) return 0;
  ++p;
  *text = reinterpret_cast<const char*>(p);
  if (c < 0x80) return c;
  lead_info lead;
  if (!classify(c, &lead)) return REPLACEMENT;
  uint32_t value = lead.bits;
  for (int i = 0; i < lead.extra; ++i) {
    uint8_t b = *p;
    // Continuation bytes read before this point have already been consumed. Only the NUL itself is
    // left in place.
    if (b == 0) return 0;
    if ((b & 0xC0) != 0x80) return REPLACEMENT;
    value = (value << 6) | (b & 0x3Fu);
    ++p;
    *text = reinterpret_cast<const char*>(p);
  }
  // This rejects overlong forms. Example: C0 80 decodes to 0, which is below 0x80, so the result
  // is U+FFFD.
  if (value < lead.minimum) return REPLACEMENT;
  // Only three-byte sequences can hold these values, so the check is limited to them.
  if (lead.extra == 2 && ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF))
    return REPLACEMENT;
  return value;
}

int encoded_length(uint32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp <= 0xFFFF) return 3;
  if (cp <= 0x1FFFFF) return 4;
  if (cp <= 0x3FFFFFF) return 5;
  if (cp <= 0x7FFFFFFF) return 6;
  // Values with the top bit set have no encoding, and encode writes nothing for them.
  return 0;
}

int encode(char* dst, uint32_t cp) {
  static const uint8_t lead_marks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  int n = encoded_length(cp);
  if (n == 1) {
    dst[0] = char(cp);
  } else if (n > 1) {
    // Continuation bytes are filled from the end, taking the low six bits each time. Example:
    // U+00E9 gives dst[1]=0xA9, leaves cp=3, and then dst[0]=0xC0|3=0xC3.
    for (int i = n - 1; i > 0; --i) {
      dst[i] = char(0x80 | (cp & 0x3F));
      cp >>= 6;
    }
    dst[0] = char(lead_marks[n] | cp);
  }
  return n;
}

}  // namespace swf::utf8
