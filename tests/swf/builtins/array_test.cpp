// Array: construction, sort flags and comparators, splice forms.
#include <gtest/gtest.h>

#include "builtin_stage.h"
#include "swf/abc/abc_def.h"
#include "swf/abc/as_3_function.h"
#include "swf/builtins/as_array.h"
#include "swfbuild/Abc.h"

namespace swf::test {
namespace {

as_value make_array(builtin_stage& s, const std::vector<as_value>& items) {
  return s.call_global("Array", items);
}

std::string joined(builtin_stage& s, const as_value& a) {
  return builtin_stage::text(s.call(a, "join", {"|"}));
}

TEST(ArrayClass, Constructors) {
  builtin_stage s(empty_movie());
  EXPECT_EQ(s.member(make_array(s, {}), "length").to_number(), 0);
  EXPECT_EQ(s.member(make_array(s, {3}), "length").to_number(), 3);
  EXPECT_EQ(joined(s, make_array(s, {"a", 2, true})), "a|2|true");
  EXPECT_EQ(s.member(make_array(s, {1e12}), "length").to_number(), as_array::MAX_LENGTH);
  EXPECT_EQ(s.member(make_array(s, {-4}), "length").to_number(), 0);
}

TEST(ArrayClass, SortFlags) {
  builtin_stage s(empty_movie());
  as_value ctor = s.member(as_value(s.global()), "Array");
  auto flag = [&](const char* name) { return int(s.member(ctor, name).to_number()); };
  const int CI = flag("CASEINSENSITIVE"), DESC = flag("DESCENDING"), UNIQUE = flag("UNIQUESORT"),
            INDEXED = flag("RETURNINDEXEDARRAY"), NUM = flag("NUMERIC");
  struct {
    std::vector<as_value> items;
    std::vector<as_value> args;
    const char* result;   // the result joined with "|" (or its text when no array)
    const char* after;    // the array afterwards
  } cases[] = {
      {{"d", "c", "a", "b"}, {}, "a|b|c|d", "a|b|c|d"},
      {{4, 1, 3, 22, 2}, {}, "1|2|22|3|4", "1|2|22|3|4"},                 // as texts
      {{4, 1, 3, 22, 2}, {NUM}, "1|2|3|4|22", "1|2|3|4|22"},
      {{4, 1, 3, 22, 2}, {NUM | DESC}, "22|4|3|2|1", "22|4|3|2|1"},
      {{"b", "B", "a", "A"}, {}, "A|B|a|b", "A|B|a|b"},
      {{"b", "B", "a", "A"}, {CI}, "a|A|b|B", "a|A|b|B"},                 // stable
      {{3, 1, 2}, {INDEXED}, "1|2|0", "3|1|2"},                           // array unchanged
      {{3, 1, 3}, {UNIQUE}, "0", "3|1|3"},                                // a tie: 0, unchanged
      {{3, 1, 2}, {UNIQUE}, "1|2|3", "1|2|3"},
      {{2, 1}, {true}, "undefined", "2|1"},                               // neither function nor number
      {{2, 1}, {as_value()}, "undefined", "2|1"},
  };
  for (const auto& c : cases) {
    as_value a = make_array(s, c.items);
    as_value r = s.call(a, "sort", c.args);
    std::string result = r.to_object() && r.to_object()->is(AS_ARRAY) ? joined(s, r) : builtin_stage::text(r);
    EXPECT_EQ(result, c.result) << joined(s, make_array(s, c.items));
    EXPECT_EQ(joined(s, a), c.after) << joined(s, make_array(s, c.items));
  }
}

// A comparator that answers b - a sorts descending; with the flag too it
// sorts ascending again.
void compare_descending(const fn_call& fn) { fn.result->set_double(fn.arg(1).to_number() - fn.arg(0).to_number()); }

// A comparator that edits the array it sorts and answers at random must
// not break the sort.
void compare_hostile(const fn_call& fn) {
  static int n = 0;
  as_object* a = fn.arg(0).to_object();
  if (a) a->set_member(base_stringi("length"), as_value(0));
  fn.result->set_double((++n % 3) - 1);
}

TEST(ArrayClass, SortWithComparator) {
  builtin_stage s(empty_movie());
  as_value cmp(new as_c_function(s.the_player.get(), compare_descending));
  as_value a = make_array(s, {1, 5, 3});
  s.call(a, "sort", {cmp});
  EXPECT_EQ(joined(s, a), "5|3|1");
  s.call(a, "sort", {cmp, as_array::DESCENDING});
  EXPECT_EQ(joined(s, a), "1|3|5");

  as_value hostile(new as_c_function(s.the_player.get(), compare_hostile));
  as_value victim = make_array(s, {});
  std::vector<as_value> items;
  for (int i = 0; i < 50; ++i) items.push_back(victim);
  as_value b = make_array(s, items);
  s.call(b, "sort", {hostile});
  EXPECT_EQ(s.member(b, "length").to_number(), 50);
}

TEST(ArrayClass, SpliceForms) {
  builtin_stage s(empty_movie());
  struct {
    std::vector<as_value> args;
    const char* removed;
    const char* after;
  } cases[] = {
      {{2}, "c|d|e", "a|b"},
      {{-2}, "d|e", "a|b|c"},
      {{1, 2}, "b|c", "a|d|e"},
      {{1, 0, "x", "y"}, "", "a|x|y|b|c|d|e"},
      {{1, 2, "x"}, "b|c", "a|x|d|e"},
      {{-1, 99}, "e", "a|b|c|d"},
      {{99, 1, "z"}, "", "a|b|c|d|e|z"},
      {{-99, 1}, "a", "b|c|d|e"},
      {{1, -3}, "", "a|b|c|d|e"},
  };
  for (const auto& c : cases) {
    as_value a = make_array(s, {"a", "b", "c", "d", "e"});
    as_value removed = s.call(a, "splice", c.args);
    ASSERT_TRUE(removed.to_object());
    EXPECT_EQ(joined(s, removed), c.removed);
    EXPECT_EQ(joined(s, a), c.after);
  }
  EXPECT_TRUE(s.call(make_array(s, {1}), "splice").is_undefined());
}

TEST(ArrayClass, LongArraysJoinInLinearTimeUpToTheLongestText) {
  builtin_stage s(empty_movie());
  // A million elements: appending piece by piece to one string copied it
  // whole at every step. Joined with a long separator they are longer than
  // a string may be, and the text is cut there.
  as_value a = make_array(s, {as_array::MAX_LENGTH});
  base_string::take_length_overflow();
  const std::string text = builtin_stage::text(s.call(a, "join", {"-0123456789abcd-"}));
  EXPECT_EQ(int(text.size()), base_string::MAX_LENGTH);
  EXPECT_EQ(text.substr(0, 34), "undefined-0123456789abcd-undefined");
  EXPECT_TRUE(base_string::take_length_overflow());
  EXPECT_EQ(joined(s, make_array(s, {"a", "b"})), "a|b");
}

TEST(ArrayClass, PushPopJoinAndLoadFromString) {
  builtin_stage s(empty_movie());
  as_value a = make_array(s, {});
  EXPECT_EQ(s.call(a, "push", {1, "two"}).to_number(), 2);
  EXPECT_EQ(builtin_stage::text(s.call(a, "toString")), "1,two");
  EXPECT_EQ(builtin_stage::text(s.call(a, "pop")), "two");
  EXPECT_TRUE(s.call(make_array(s, {}), "pop").is_undefined());
  EXPECT_EQ(builtin_stage::text(s.call(a, "join")), "1");

  s.call(a, "loadFromString", {"1,x,2.5,,3px"});
  EXPECT_EQ(s.member(a, "length").to_number(), 5);
  EXPECT_TRUE(s.member(a, "2").is_number());
  EXPECT_TRUE(s.member(a, "4").is_string());

  // Elements are members named by their index; length follows them.
  a.to_object()->set_member(base_stringi("7"), as_value("z"));
  EXPECT_EQ(s.member(a, "length").to_number(), 8);
  a.to_object()->set_member(base_stringi("length"), as_value(1));
  EXPECT_TRUE(s.member(a, "7").is_undefined());
  // An array that holds itself still has a text form.
  s.call(a, "push", {a});
  EXPECT_FALSE(builtin_stage::text(a).empty());
}

TEST(ArrayClass, ActionScript3ArrayLiteralsAreArrays) {
  install_builtin_classes();   // arrays made by the interpreters are Arrays
  builtin_stage s(empty_movie());
  // [4, 5] made by newarray, then its join().
  swfbuild::Abc abc;
  swfbuild::AbcCode code(abc);
  code.pushByte(4).pushByte(5).newArray(2).setLocal(1)
      .getLocal(1).callProperty("join", 0).returnValue();
  uint32_t method = abc.method({}, code);
  ASSERT_TRUE(abc.ok()) << abc.error();
  swfbuild::Bytes bytes = abc.bytes();
  gc_ptr<abc_def> block = new abc_def;
  ASSERT_TRUE(block->read(bytes.data(), int(bytes.size()), false));
  as_value result;
  fn_call call(&result, as_value(s.global()), &s.env(), 0, -1);
  EXPECT_EQ(builtin_stage::text(call_abc_method(block.get(), int(method), nullptr, call)), "4,5");
}

}  // namespace
}  // namespace swf::test
