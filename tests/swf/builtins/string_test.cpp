// String methods: the position rules of each method, as a table of calls.
#include <gtest/gtest.h>

#include "builtin_stage.h"

namespace swf::test {
namespace {

// One table row: the string the method is called on, the method name looked up on it, the
// arguments, and the result as builtin_stage::text prints it, so "undefined" and "NaN" are
// compared as text too.
struct string_case {
  const char* text;
  const char* method;
  std::vector<as_value> args;
  const char* expected;   // text form of the result
};

// The rows pin edge rules. An out-of-range charAt gives undefined, not an empty string. indexOf
// clamps its start into the text. slice counts negatives from the end, while substring and substr
// treat them as 0. An unknown method name gives undefined.
TEST(StringMethods, PositionRules) {
  builtin_stage s(empty_movie());
  const string_case cases[] = {
      {"hello", "charAt", {1}, "e"},
      {"hello", "charAt", {5}, "undefined"},
      {"hello", "charAt", {-1}, "undefined"},
      {"h\xC3\xA9llo", "charAt", {1}, "\xC3\xA9"},          // characters, not bytes
      {"hello", "charCodeAt", {0}, "104"},
      {"h\xC3\xA9llo", "charCodeAt", {1}, "233"},
      {"hello", "charCodeAt", {9}, "NaN"},
      {"ab", "concat", {"c", 1, true}, "abc1true"},
      {"abcabc", "indexOf", {"c"}, "2"},
      {"abcabc", "indexOf", {"c", 3}, "5"},
      {"abcabc", "indexOf", {"z"}, "-1"},
      {"abcabc", "indexOf", {"a", 99}, "-1"},               // start limited to the text
      {"abcabc", "indexOf", {"a", -5}, "0"},
      {"\xC3\xA9" "ab", "indexOf", {"b"}, "2"},              // result in characters
      {"abcabc", "lastIndexOf", {"b"}, "4"},
      {"abcabc", "lastIndexOf", {"b", 2}, "4"},              // searches forwards from start
      {"abcabc", "lastIndexOf", {"q"}, "-1"},
      {"hello", "slice", {-2}, "lo"},
      {"hello", "slice", {1, 3}, "el"},
      {"hello", "slice", {1, -1}, "ell"},
      {"hello", "slice", {3, 1}, ""},
      {"hello", "substring", {3, 1}, "el"},                  // swapped
      {"hello", "substring", {-4, 2}, "he"},                 // negative is 0
      {"hello", "substring", {2}, "llo"},
      {"hello", "substr", {}, "undefined"},
      {"hello", "substr", {1, 3}, "ell"},
      {"hello", "substr", {-2, 2}, "he"},                    // negative start is 0
      {"hello", "substr", {5}, "undefined"},                 // empty range
      {"hello", "substr", {2, 99}, "llo"},
      {"Hello \xC3\x89t\xC3\xA9", "toUpperCase", {}, "HELLO \xC3\x89T\xC3\x89"},
      {"Hello \xC3\x89t\xC3\xA9", "toLowerCase", {}, "hello \xC3\xA9t\xC3\xA9"},
      {"abc", "toString", {}, "abc"},
      {"a;b;;c", "split", {";"}, "a,b,,c"},
      {"a--b--c", "split", {"--", 2}, "a,b"},
      {"abc", "split", {""}, "a,b,c"},
      {"abc", "split", {}, "abc"},
      {"hello", "frobnicate", {}, "undefined"},              // not a String method
  };
  // All rows share one stage, and the loop keeps no index, so each failure message names the text
  // and method instead.
  for (const auto& c : cases) {
    as_value result = s.call(as_value(c.text), c.method, c.args);
    EXPECT_EQ(builtin_stage::text(result), c.expected) << c.text << "." << c.method;
  }
}

// length counts characters, so the UTF-8 text with a two-byte é reports 5, not 6. split returns a
// real array whose length and numeric-string members can be read back.
TEST(StringMethods, LengthAndSplitGiveTheirTypes) {
  builtin_stage s(empty_movie());
  EXPECT_EQ(s.member(as_value("h\xC3\xA9llo"), "length").to_number(), 5);
  as_value pieces = s.call(as_value("a b c"), "split", {" "});
  ASSERT_TRUE(pieces.to_object() && pieces.to_object()->is(AS_ARRAY));
  EXPECT_EQ(s.member(pieces, "length").to_number(), 3);
  EXPECT_EQ(builtin_stage::text(s.member(pieces, "1")), "b");
}

// fromCharCode is fetched from the global String object, not from a string value. 105.9 prints as
// 'i' (105), so the fraction is dropped. 233 comes back as the two UTF-8 bytes of é.
TEST(StringMethods, FromCharCodeOnTheStringObject) {
  builtin_stage s(empty_movie());
  as_value string_object = s.member(as_value(s.global()), "String");
  EXPECT_EQ(builtin_stage::text(s.call(string_object, "fromCharCode", {72, 105.9, 233})), "Hi\xC3\xA9");
}

// Number toString takes an optional radix and uses upper-case digits. The sign of -10 is kept as
// -A, radix 36 reaches Z, and radixes 1 and 37 give an empty string.
TEST(NumberAndBooleanMethods, TextForms) {
  builtin_stage s(empty_movie());
  struct {
    as_value self;
    std::vector<as_value> args;
    const char* expected;
  } cases[] = {
      {as_value(255), {}, "255"},
      {as_value(255), {16}, "FF"},
      {as_value(255.9), {2}, "11111111"},
      {as_value(-10), {16}, "-A"},
      {as_value(35), {36}, "Z"},
      {as_value(5), {1}, ""},
      {as_value(5), {37}, ""},
      {as_value(0.5), {}, "0.5"},
      {as_value(true), {}, "true"},
      {as_value(false), {}, "false"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(builtin_stage::text(s.call(c.self, "toString", c.args)), c.expected) << c.self.to_string();
  }
  EXPECT_TRUE(s.call(as_value(3), "valueOf").is_undefined());
  EXPECT_TRUE(s.call(as_value(true), "valueOf").is_undefined());
}

}  // namespace
}  // namespace swf::test
