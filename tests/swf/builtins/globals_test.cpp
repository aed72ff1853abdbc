// Members of the global object and the Object methods.
#include <cmath>

#include <gtest/gtest.h>

#include "builtin_stage.h"

namespace swf::test {
namespace {

TEST(GlobalObject, ConversionFunctions) {
  builtin_stage s(empty_movie());
  struct {
    const char* fn;
    std::vector<as_value> args;
    const char* expected;
  } cases[] = {
      {"parseFloat", {"3.5"}, "3.5"},
      {"parseFloat", {"3.5em"}, "NaN"},
      {"parseFloat", {""}, "NaN"},
      {"parseInt", {"42"}, "42"},
      {"parseInt", {"-42"}, "-42"},
      {"parseInt", {"42px"}, "NaN"},
      {"parseInt", {"ff", 16}, "255"},
      {"parseInt", {"0x1F"}, "31"},
      {"parseInt", {"12", 1}, "NaN"},
      {"parseInt", {"777", 8}, "511"},
      {"isNaN", {"abc"}, "false"},          // the text converts to 0
      {"isNaN", {as_value()}, "true"},
      {"isNaN", {}, "false"},
      {"isNaN", {as_value(), as_value()}, "false"},   // only one argument is asked
      {"isNaN", {"abc", as_value()}, "false"},
      {"Number", {"12"}, "12"},
      {"Number", {}, "0"},
      {"Boolean", {"0"}, "true"},
      {"Boolean", {}, "false"},
      {"getVersion", {}, "WIN Sep 23 2013 13:13:13"},
  };
  // Each case calls the global function and compares its result as text: parseInt("ff", 16) gives
  // 255, "0x1F" with no radix gives 31, "777" in base 8 gives 511, and radix 1 gives NaN.
  for (const auto& c : cases) {
    EXPECT_EQ(builtin_stage::text(s.call_global(c.fn, c.args)), c.expected) << c.fn;
  }
  // $version and Capabilities.version are both read as members of the global object.
  EXPECT_EQ(builtin_stage::text(s.member(as_value(s.global()), "$version")), "WIN Sep 23 2013 13:13:13");
  as_value caps = s.member(as_value(s.global()), "Capabilities");
  EXPECT_EQ(builtin_stage::text(s.member(caps, "version")), "WIN 9,0,45,0");
  // Absent classes read as undefined.
  for (const char* name : {"Math", "Date", "Sound", "Mouse", "Stage", "XML", "Color"}) {
    // None of these classes is installed, so each name reads as undefined.
    EXPECT_TRUE(s.member(as_value(s.global()), name).is_undefined()) << name;
  }
}

TEST(GlobalObject, VersionIsReadOnly) {
  builtin_stage s(empty_movie());
  // The write is ignored, and the old value still reads back.
  s.global()->set_member(base_stringi("$version"), as_value("x"));
  EXPECT_EQ(builtin_stage::text(s.member(as_value(s.global()), "$version")), "WIN Sep 23 2013 13:13:13");
}

// Getter for addProperty: it returns 7 however it is called.
void getter_seven(const fn_call& fn) { fn.result->set_int(7); }
// Setter: it stores its first argument as "seen" on this, so the test can check what a write
// passed in.
void setter_remember(const fn_call& fn) {
  if (fn.this_ptr) fn.this_ptr->set_member(base_stringi("seen"), fn.arg(0));
}

TEST(ObjectMethods, AddPropertyHasOwnPropertyAndWatch) {
  builtin_stage s(empty_movie());
  player* p = s.the_player.get();
  as_value obj = s.call_global("Object");
  as_value get(new as_c_function(p, getter_seven)), set(new as_c_function(p, setter_remember));
  // With only a getter, addProperty refuses and returns false; with both it returns true, and then
  // reading v runs the getter and writing 3 runs the setter.
  EXPECT_EQ(builtin_stage::text(s.call(obj, "addProperty", {"v", get})), "false");   // two arguments
  EXPECT_EQ(builtin_stage::text(s.call(obj, "addProperty", {"v", get, set})), "true");
  EXPECT_EQ(s.member(obj, "v").to_number(), 7);
  obj.to_object()->set_member(base_stringi("v"), as_value(3));
  EXPECT_EQ(s.member(obj, "seen").to_number(), 3);
  EXPECT_EQ(builtin_stage::text(s.call(obj, "hasOwnProperty", {"seen"})), "true");
  EXPECT_EQ(builtin_stage::text(s.call(obj, "hasOwnProperty", {"nothing"})), "false");
  as_value a = s.call_global("Array", {1, 2});
  // Array(1, 2) has indices 0 and 1 as own members, so "1" is found and "2" is not.
  EXPECT_EQ(builtin_stage::text(s.call(a, "hasOwnProperty", {"1"})), "true");
  EXPECT_EQ(builtin_stage::text(s.call(a, "hasOwnProperty", {"2"})), "false");
}

TEST(ObjectMethods, SetPropFlags) {
  builtin_stage s(empty_movie());
  as_value obj = s.call_global("Object");
  as_object* o = obj.to_object();
  o->set_member(base_stringi("a"), as_value(1));
  o->set_member(base_stringi("b"), as_value(2));
  // Flags 4 | 8 are set on "a" only; after that the write to a is ignored, while b, which is not
  // named, takes 20.
  s.call_global("ASSetPropFlags", {obj, s.call_global("Array", {"a"}), 4 | 8, 0});
  o->set_member(base_stringi("a"), as_value(10));
  o->set_member(base_stringi("b"), as_value(20));
  EXPECT_EQ(s.member(obj, "a").to_number(), 1);     // read-only now
  EXPECT_EQ(s.member(obj, "b").to_number(), 20);
  // A null name list applies the change to every member; clearing 4 makes a writable again.
  s.call_global("ASSetPropFlags", {obj, as_value(static_cast<as_object*>(nullptr)), 1, 4});
  o->set_member(base_stringi("a"), as_value(11));
  EXPECT_EQ(s.member(obj, "a").to_number(), 11);    // cleared for every member
  // A null object logs an error instead of failing.
  s.call_global("ASSetPropFlags", {as_value(static_cast<as_object*>(nullptr)), as_value(), 1, 0});
  EXPECT_NE(logged().find("error: assetpropflags for NULL object"), std::string::npos);
}

TEST(GlobalObject, InstallingTwiceChangesNothing) {
  builtin_stage s(empty_movie());
  as_value before = s.member(as_value(s.global()), "Array");
  // A second install on the same player leaves the same Array object in the global object.
  install_builtins(s.the_player.get());
  EXPECT_EQ(s.member(as_value(s.global()), "Array").to_object(), before.to_object());
}

}  // namespace
}  // namespace swf::test
