/*
 * Table-driven tests pin the conversions of as_value to text, number and boolean, its equality
 * rules, its 32-bit integer operations, how copies keep flags and reference counts, and the type
 * names it reports. Most tests build a case array and check each entry, printing the value's text
 * when an entry fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "swf/vm/as_function.h"
#include "swf/vm/as_value.h"

namespace swf {
namespace {

// One value and the text to_string must give.
struct text_case {
  as_value value;
  const char* text;
};

// 1e20 prints in exponent form, and 0.1 + 0.2 prints as "0.3", so numbers are printed with fewer
// digits than needed to tell them from 0.3.
TEST(AsValue, TextForms) {
  as_object* obj = new as_object(nullptr);
  const text_case cases[] = {
      {as_value(), "undefined"},
      {as_value(true), "true"},
      {as_value(false), "false"},
      {as_value(1.5), "1.5"},
      {as_value(100000000000000000000.0), "1e+20"},
      {as_value(0.1 + 0.2), "0.3"},
      {as_value(std::nan("")), "NaN"},
      {as_value("abc"), "abc"},
      {as_value(obj), "[object Object]"},
      {as_value(static_cast<as_object*>(nullptr)), "null"},
  };
  for (const text_case& c : cases) EXPECT_STREQ(c.value.to_string(), c.text) << c.text;
}

// One value and its expected number.
struct number_case {
  as_value value;
  double number;   // NaN compared as NaN
};

// Strings convert only when the whole text is a number: "12px" gives 0, not 12; undefined gives
// NaN while null and objects give 0.
TEST(AsValue, NumberConversion) {
  const number_case cases[] = {
      {as_value(), std::nan("")},
      {as_value(true), 1},
      {as_value(false), 0},
      {as_value(""), 0},
      {as_value("12px"), 0},
      {as_value("abc"), 0},
      {as_value("12.5"), 12.5},
      {as_value("-3e2"), -300},
      {as_value(static_cast<as_object*>(nullptr)), 0},
      {as_value(new as_object(nullptr)), 0},
  };
  for (const number_case& c : cases) {
    double n = c.value.to_number();
    if (std::isnan(c.number)) EXPECT_TRUE(std::isnan(n)) << c.value.to_string();
    else EXPECT_EQ(n, c.number) << c.value.to_string();
  }
}

// NaN counts as true, and any non-empty string, even "0" or "false", is true.
TEST(AsValue, BooleanConversion) {
  const std::pair<as_value, bool> cases[] = {
      {as_value(), false},
      {as_value(static_cast<as_object*>(nullptr)), false},
      {as_value(0.0), false},
      {as_value(std::nan("")), true},
      {as_value(-1), true},
      {as_value(""), false},
      {as_value("0"), true},
      {as_value("false"), true},
      {as_value(new as_object(nullptr)), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.first.to_bool(), c.second) << c.first.to_string();
}

// Values of different tags are never equal, except null and undefined in either order; NaN never
// equals itself, strings compare case-sensitively and objects by identity.
TEST(AsValue, EqualityComparesTagsFirst) {
  as_object* obj = new as_object(nullptr);
  as_value null_value(static_cast<as_object*>(nullptr));
  struct eq_case {
    as_value a, b;
    bool equal;
  } cases[] = {
      {as_value(""), as_value(), false},
      {null_value, as_value(), true},
      {as_value(), null_value, true},
      {as_value(1), as_value("1"), false},
      {as_value(1), as_value(1.0), true},
      {as_value(std::nan("")), as_value(std::nan("")), false},
      {as_value("ab"), as_value("ab"), true},
      {as_value("ab"), as_value("AB"), false},
      {as_value(true), as_value(1), false},
      {as_value(obj), as_value(obj), true},
      {as_value(obj), as_value(new as_object(nullptr)), false},
  };
  for (const eq_case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.to_string() << " vs " << c.b.to_string();
  }
}

// -1 as 32 bits is all ones, so a logical shift by 28 leaves 15; -16 shifted arithmetically by 2
// is -4; 1 shifted left by 31 reaches the sign bit.
TEST(AsValue, IntegerUpdates) {
  as_value v(-1);
  v.lsr(28);
  EXPECT_EQ(v.to_number(), 15.0);
  as_value w(-16);
  w.asr(2);
  EXPECT_EQ(w.to_number(), -4.0);
  as_value x(1);
  x.shl(31);
  EXPECT_EQ(x.to_number(), -2147483648.0);
  as_value y(4294967297.0);   // 2^32 + 1 wraps to 1
  y |= 2;
  EXPECT_EQ(y.to_number(), 3.0);
  as_value z("7");
  // Adding a number to the string "7" yields the number 8, not text.
  z += 1;
  EXPECT_TRUE(z.is_number());
  EXPECT_EQ(z.to_number(), 8.0);
}

// NaN converts to 0, and 1e300 clamps to the largest 32-bit int.
TEST(AsValue, ToIntTruncatesTowardZero) {
  EXPECT_EQ(as_value(-2.7).to_int(), -2);
  EXPECT_EQ(as_value(2.7).to_int(), 2);
  EXPECT_EQ(as_value(std::nan("")).to_int(), 0);
  EXPECT_EQ(as_value(1e300).to_int(), 2147483647);
}

// A trailing space or empty text fails because nothing may be left unread; base 40 is rejected.
TEST(AsValue, StringToNumberNeedsTheWholeText) {
  double d = 0;
  EXPECT_TRUE(string_to_number(&d, "0x10"));   // strtod reads hexadecimal
  EXPECT_EQ(d, 16.0);
  EXPECT_FALSE(string_to_number(&d, "1 "));
  EXPECT_FALSE(string_to_number(&d, ""));
  int i = 0;
  EXPECT_TRUE(string_to_number(&i, "ff", 16));
  EXPECT_EQ(i, 255);
  EXPECT_FALSE(string_to_number(&i, "12", 40));
}

// U+00E9 becomes the two UTF-8 bytes C3 A9, followed by a.
TEST(AsValue, WideTextBecomesUtf8) {
  as_value v(L"\u00e9a");
  EXPECT_STREQ(v.to_string(), "\xC3\xA9" "a");
}

// A copy takes a second reference and keeps the flags; leaving its scope drops the count back to
// 1.
TEST(AsValue, CopiesKeepFlagsAndReferences) {
  as_object* obj = new as_object(nullptr);
  as_value a(obj);
  a.set_flags(AS_READ_ONLY);
  EXPECT_EQ(obj->get_ref_count(), 1);
  {
    as_value b = a;
    EXPECT_EQ(b.get_flags(), uint32_t(AS_READ_ONLY));
    EXPECT_EQ(obj->get_ref_count(), 2);
  }
  EXPECT_EQ(obj->get_ref_count(), 1);
  a = a;   // self-assignment keeps the object
  EXPECT_EQ(a.to_object(), obj);
  // drop_refs releases the object and leaves the value undefined.
  a.drop_refs();
  EXPECT_TRUE(a.is_undefined());
}

// A lambda given to as_value reports as a function, null as "null", and an object as "object".
TEST(AsValue, TypeOf) {
  EXPECT_STREQ(as_value().type_of(), "undefined");
  EXPECT_STREQ(as_value(static_cast<as_object*>(nullptr)).type_of(), "null");
  EXPECT_STREQ(as_value(2).type_of(), "number");
  EXPECT_STREQ(as_value("x").type_of(), "string");
  EXPECT_STREQ(as_value(true).type_of(), "boolean");
  EXPECT_STREQ(as_value(new as_object(nullptr)).type_of(), "object");
  as_value fn([](const fn_call&) {});
  EXPECT_STREQ(fn.type_of(), "function");
}

}  // namespace
}  // namespace swf
