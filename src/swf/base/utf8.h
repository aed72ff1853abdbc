// UTF-8 decoding and encoding used by every text operation of the player.
#pragma once
#include <cstdint>

namespace swf::utf8 {

constexpr uint32_t REPLACEMENT = 0xFFFD;

// Decodes the code point at *text and advances past it. A NUL byte (also one
// met inside a sequence) ends the text: 0 is returned and *text stays on it.
// Bad lead bytes are consumed and give U+FFFD; a bad continuation byte gives
// U+FFFD and is left for the next call.
uint32_t decode_next(const char** text);

// Writes cp into dst (room for 6 bytes) and returns the byte count; values
// with the top bit set write nothing.
int encode(char* dst, uint32_t cp);
int encoded_length(uint32_t cp);

}  // namespace swf::utf8
