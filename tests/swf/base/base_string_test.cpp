/*
 * Checks base_string storage and growth limits, assignment and byte-order comparison, the
 * case-insensitive base_stringi with its hash, and the utf8 helpers. Short text is kept inline and
 * longer text on the heap, and the tests follow a string across that boundary in both directions.
 * A process-wide overflow flag, read and cleared by take_length_overflow, reports any growth cut
 * off at MAX_LENGTH. The utf8 tests cover malformed input, encoded lengths up to six bytes,
 * character-indexed access and conversion from 16- and 32-bit wide units.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "swf/base/base_string.h"
#include "swf/base/hash.h"
#include "swf/base/utf8.h"

namespace swf {
namespace {

TEST(BaseString, FourteenCharactersStayInlineAndTheFifteenthMovesToTheHeap) {
  base_string s("abcdefghijklmn");
  ASSERT_EQ(s.size(), 14);
  EXPECT_TRUE(s.is_inline());
  s += 'o';
  EXPECT_FALSE(s.is_inline());
  // Fifteen characters no longer fit inline and get a 32-byte heap buffer.
  EXPECT_EQ(s.capacity(), 32);
  EXPECT_STREQ(s.c_str(), "abcdefghijklmno");
  s.resize(14);
  EXPECT_TRUE(s.is_inline());
  EXPECT_STREQ(s.c_str(), "abcdefghijklmn");
}

TEST(BaseString, HeapCapacityGrowsInSixteenByteSteps) {
  // The cases fit capacity as length plus two rounded up to a multiple of 16, never below 32: 30
  // needs 32 and gets 32, while 31 needs 33 and gets 48.
  struct { int length; int capacity; } cases[] = {{15, 32}, {16, 32}, {30, 32}, {31, 48}, {47, 64}};
  for (auto c : cases) {
    base_string s;
    s.resize(c.length);
    EXPECT_EQ(s.capacity(), c.capacity) << c.length;
    EXPECT_EQ(s.size(), c.length);
  }
}

TEST(BaseString, ConstructionAssignmentAndComparison) {
  base_string empty(nullptr);
  EXPECT_EQ(empty.size(), 0);
  base_string bytes("ab\0cd", 5);
  EXPECT_EQ(bytes.size(), 5);
  base_string s("keep");
  // Assigning a null char pointer leaves the current text unchanged.
  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(s, "keep");
  s = s;
  EXPECT_EQ(s, "keep");
  EXPECT_TRUE(base_string("a") < base_string("b"));
  // Bytes compare as unsigned, so 0xC3 sorts after 'a'.
  EXPECT_TRUE(base_string("\xC3") > base_string("a"));   // unsigned byte order
  s += '\0';
  // Appending '\0' does not change the size, which stays 4.
  EXPECT_EQ(s.size(), 4);
  s.insert(0, 'x');
  // insert gives "xkeep", and erasing two characters from index 1 drops "ke", leaving "xep".
  s.erase(1, 2);
  EXPECT_EQ(s, "xep");
  EXPECT_EQ(s + "!", "xep!");
  base_string self("a long string that lives on the heap");
  // The source pointer points into the string's own heap buffer, which assignment replaces.
  self = self.c_str() + 2;
  EXPECT_EQ(self, "long string that lives on the heap");
  self += self;
  // Appending the string to itself doubles its 34 characters to 68.
  EXPECT_EQ(self.size(), 68);
}

TEST(BaseString, GrowthStopsAtTheLengthLimitAndIsReported) {
  // This call clears any overflow left over from earlier tests before the check below.
  base_string::take_length_overflow();
  base_string s;
  s.resize(base_string::MAX_LENGTH - 2);
  EXPECT_FALSE(base_string::take_length_overflow());
  // Only two of the four characters fit below MAX_LENGTH, so the string ends in "ab" and the
  // overflow flag is set.
  s += "abcd";   // two fit
  EXPECT_EQ(s.size(), base_string::MAX_LENGTH);
  EXPECT_EQ(s[base_string::MAX_LENGTH - 1], 'b');
  EXPECT_TRUE(base_string::take_length_overflow());
  // Reading the flag clears it, so a second read returns false.
  EXPECT_FALSE(base_string::take_length_overflow());
  s.insert(0, 'z');
  // Inserting into a full string is refused, and index 0 still holds the zero byte that resize
  // filled in.
  EXPECT_EQ(s[0], 0);
  EXPECT_TRUE(base_string::take_length_overflow());
  // Concatenation is cut to MAX_LENGTH as well and also sets the flag.
  base_string copy = s + "more";
  EXPECT_EQ(copy.size(), base_string::MAX_LENGTH);
  EXPECT_TRUE(base_string::take_length_overflow());
}

TEST(BaseStringi, ComparesAndHashesWithoutCase) {
  base_stringi a("AbC"), b("abc");
  EXPECT_TRUE(a == b);
  EXPECT_EQ(stringi_hash()(a), stringi_hash()(b));
  EXPECT_FALSE(base_string("AbC") == base_string("abc"));
  EXPECT_NE(string_hash()(base_string("AbC")), string_hash()(base_string("abc")));
  EXPECT_TRUE(to_base_stringi(base_string("_X")) == "_x");
}

std::vector<uint32_t> decode_all(const char* text) {
  std::vector<uint32_t> out;
  while (uint32_t cp = utf8::decode_next(&text)) out.push_back(cp);
  return out;
}

TEST(Utf8, DecodingOfBadInput) {
  struct {
    const char* bytes;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"\xC3\x28", {0xFFFD, 0x28}},        // bad continuation is not consumed
      {"\xC0\x80", {0xFFFD}},               // overlong NUL
      {"\x80" "a", {0xFFFD, 'a'}},          // stray continuation byte
      {"\xFE\xFF", {0xFFFD, 0xFFFD}},
      {"\xE0\x9F\xBF", {0xFFFD}},           // overlong 3-byte
      {"\xED\xA0\x80", {0xFFFD}},           // surrogate
      {"\xEF\xBF\xBE", {0xFFFD}},           // U+FFFE
      {"\xF0\x8F\xBF\xBF", {0xFFFD}},       // overlong 4-byte
      {"\xE2\x82", {}},                     // NUL inside a sequence ends the text
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.expected) << c.bytes;
}

TEST(Utf8, EncodingLengthsAndTheTopBit) {
  struct { uint32_t cp; int bytes; } cases[] = {
      {0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4},
      {0x1FFFFF, 4}, {0x200000, 5}, {0x3FFFFFF, 5}, {0x4000000, 6}, {0x7FFFFFFF, 6}, {0x80000000, 0}};
  for (auto c : cases) {
    char buf[8];
    EXPECT_EQ(utf8::encode(buf, c.cp), c.bytes) << std::hex << c.cp;
  }
}

TEST(Utf8, StringOperations) {
  base_string abc("abc");
  // Arguments are a start and an end character index with the end excluded: (2, 2) is empty, and
  // an end of 99 is clamped to the length.
  EXPECT_EQ(abc.utf8_substring(2, 2), "");
  EXPECT_EQ(abc.utf8_substring(1, 99), "bc");
  base_string mixed("a\xC3\xA9z");
  EXPECT_EQ(mixed.utf8_length(), 3);
  EXPECT_EQ(mixed.utf8_char_at(1), 0xE9u);
  // An index past the last character returns 0.
  EXPECT_EQ(mixed.utf8_char_at(3), 0u);
  EXPECT_EQ(mixed.utf8_substring(1, 2), "\xC3\xA9");
  // Only the first 2 bytes are examined, and 2 is returned here.
  EXPECT_EQ(base_string::utf8_char_count("a\xC3\xA9z", 2), 2);
  EXPECT_EQ(base_string::utf8_char_count("abc", 0), 0);
  EXPECT_EQ(base_string("MiXeD").utf8_to_lower(), "mixed");
  // Non-ASCII characters survive case conversion unchanged.
  EXPECT_EQ(mixed.utf8_to_upper(), "A\xC3\xA9Z");
}

TEST(Utf8, WideTextIsEncodedUnitByUnit) {
  const uint16_t wide[] = {'h', 0xE9, 0x20AC, 0};
  base_string s;
  base_string::encode_utf8_from_wchar(&s, wide);
  EXPECT_EQ(s, "h\xC3\xA9\xE2\x82\xAC");
  const uint32_t wide32[] = {0x1F600, 0};
  // The 32-bit overload encodes code points beyond 16 bits, and the result replaces the earlier
  // text rather than adding to it.
  base_string::encode_utf8_from_wchar(&s, wide32);
  EXPECT_EQ(s, "\xF0\x9F\x98\x80");
  s.append_wide_char(uint32_t(0x80000000u));
  // A top-bit value is dropped, so the size stays at 4.
  EXPECT_EQ(s.size(), 4);
}

}  // namespace
}  // namespace swf
