/*
 * Tests cover as_object member storage (case-insensitive names, prototype lookup, read-only flags,
 * watches, getter and setter properties, enumeration, on_event dispatch), plus argument order in
 * call_method, the environment stack and local frames, and event_id names. Objects are held by
 * gc_ptr, and tests that leave an object referring to itself or to a partner call clear_refs so
 * the reference cycle is broken.
 */
#include <gtest/gtest.h>

#include "swf/vm/as_function.h"
#include "swf/vm/as_object.h"

namespace swf {
namespace {

// Resolves a property value through get_property_value, so a getter-backed member reads as the
// getter's result rather than the property itself.
as_value get(as_object* obj, const char* name) {
  as_value v;
  obj->get_member(base_stringi(name), &v);
  return v.get_property_value();
}

TEST(AsObject, MemberNamesIgnoreCase) {
  gc_ptr<as_object> obj = new as_object(nullptr);
  obj->set_member("Speed", as_value(3));
  EXPECT_EQ(get(obj.get(), "speed").to_number(), 3.0);
  EXPECT_EQ(get(obj.get(), "SPEED").to_number(), 3.0);
  // The three spellings share one slot, so there is still a single member.
  EXPECT_EQ(obj->members().size(), 1);
}

TEST(AsObject, PrototypeChainAndOwnMembers) {
  gc_ptr<as_object> proto = new as_object(nullptr);
  proto->set_member("shared", as_value("p"));
  gc_ptr<as_object> obj = new as_object(nullptr);
  obj->set_proto(proto.get());
  EXPECT_STREQ(get(obj.get(), "shared").to_string(), "p");
  as_object* owner = nullptr;
  // find_property reports the prototype as the holder of the inherited name.
  ASSERT_TRUE(obj->find_property("shared", &owner));
  EXPECT_EQ(owner, proto.get());
  // Writing creates an own member that shadows the prototype's without changing it.
  obj->set_member("shared", as_value("own"));
  EXPECT_STREQ(get(obj.get(), "shared").to_string(), "own");
  EXPECT_STREQ(get(proto.get(), "shared").to_string(), "p");
}

TEST(AsObject, PrototypeCycleDoesNotHang) {
  gc_ptr<as_object> a = new as_object(nullptr);
  gc_ptr<as_object> b = new as_object(nullptr);
  a->set_proto(b.get());
  b->set_proto(a.get());
  as_value v;
  // A lookup through the a-b-a cycle must end and report the name as missing.
  EXPECT_FALSE(a->get_member("missing", &v));
  a->clear_refs();   // break the cycle so both are freed
}

TEST(AsObject, ReadOnlyMemberKeepsItsValue) {
  gc_ptr<as_object> obj = new as_object(nullptr);
  obj->set_member("x", as_value(1));
  obj->set_member_flags("x", AS_READ_ONLY);
  // The write reports true even though the read-only value is kept.
  EXPECT_TRUE(obj->set_member("x", as_value(2)));
  EXPECT_EQ(get(obj.get(), "x").to_number(), 1.0);
}

// A watch sees (name, old, new, user) and its result is what is stored.
void watch_fn(const fn_call& fn) {
  // Joins name, old value, new value and user data with colons.
  base_string text = fn.arg(0).to_base_string();
  text += ":";
  text += fn.arg(1).to_base_string();
  text += ":";
  text += fn.arg(2).to_base_string();
  text += ":";
  text += fn.arg(3).to_base_string();
  fn.result->set_base_string(text);
}

TEST(AsObject, WatchResultIsStored) {
  gc_ptr<as_object> obj = new as_object(nullptr);
  obj->set_member("v", as_value("old"));
  gc_ptr<as_function> fn = new as_c_function(nullptr, watch_fn);
  // The watch receives "user" as its fourth argument on every write to v.
  ASSERT_TRUE(obj->watch("v", fn.get(), as_value("user")));
  obj->set_member("v", as_value("new"));
  // The watch's return text replaces "new" as the stored value.
  EXPECT_STREQ(get(obj.get(), "v").to_string(), "v:old:new:user");
  EXPECT_TRUE(obj->unwatch("v"));
  // A second unwatch finds no watch and returns false.
  EXPECT_FALSE(obj->unwatch("v"));
}

// Both globals are reset by the test that uses them.
int g_getter_calls = 0;
as_value g_set_value;
void getter_fn(const fn_call& fn) {
  ++g_getter_calls;
  fn.result->set_double(42);
}
void setter_fn(const fn_call& fn) { g_set_value = fn.arg(0); }

TEST(AsObject, PropertiesGoThroughGetterAndSetter) {
  gc_ptr<as_object> obj = new as_object(nullptr);
  gc_ptr<as_property> prop =
      new as_property(new as_c_function(nullptr, getter_fn), new as_c_function(nullptr, setter_fn));
  // The property value is bound to obj, so obj refers to itself until clear_refs.
  obj->set_member("p", as_value(obj.get(), prop.get()));
  g_getter_calls = 0;
  EXPECT_EQ(get(obj.get(), "p").to_number(), 42.0);
  // One read calls the getter exactly once.
  EXPECT_EQ(g_getter_calls, 1);
  // Writing to a property member calls the setter with the new value instead of replacing the
  // member.
  obj->set_member("p", as_value("written"));
  EXPECT_STREQ(g_set_value.to_string(), "written");
  as_value raw;
  obj->get_member("p", &raw);
  EXPECT_TRUE(raw.is_property());   // nothing was stored over it
  obj->clear_refs();                // the property was bound to obj itself
  g_set_value.set_undefined();
}

// enumerate pushes a null marker, then the names of visible members; the built-in member is
// hidden, giving 3 entries, and the order of names is not fixed.
TEST(AsObject, EnumerateSkipsHiddenMembers) {
  gc_ptr<as_object> obj = new as_object(nullptr);
  obj->set_member("a", as_value(1));
  obj->builtin_member("hidden", as_value(2));
  obj->set_member("b", as_value(3));
  as_environment env;
  obj->enumerate(&env);
  ASSERT_EQ(env.stack_size(), 3);
  EXPECT_TRUE(env.bottom(0).is_null());
  std::string names = std::string(env.bottom(1).to_string()) + env.bottom(2).to_string();
  EXPECT_TRUE(names == "ab" || names == "ba") << names;
}

// Each argument becomes a decimal digit, so the result shows their order: 1, 2, 3 gives 123.
void sum_args(const fn_call& fn) {
  double total = 0;
  for (int i = 0; i < fn.nargs; ++i) total = total * 10 + fn.arg(i).to_number();
  fn.result->set_double(total);
}

// With 1 pushed last, the top index is the first argument and later ones count down the stack:
// arg0 = 1, arg1 = 2, arg2 = 3.
TEST(FnCall, ArgumentsCountDownFromTheFirstIndex) {
  as_environment env;
  env.push(as_value(3));
  env.push(as_value(2));
  env.push(as_value(1));
  as_value r = call_method(as_value(sum_args), &env, as_value(), 3, env.get_top_index());
  EXPECT_EQ(r.to_number(), 123.0);
  // Calling a value that is not a function returns undefined.
  EXPECT_TRUE(call_method(as_value(5), &env, as_value(), 0, 0).is_undefined());
}

// drop and pop on an empty stack do nothing harmful: size stays 0 and pop returns undefined.
TEST(AsEnvironment, StackAndLocals) {
  as_environment env;
  env.drop(5);   // never below empty
  EXPECT_EQ(env.stack_size(), 0);
  EXPECT_TRUE(env.pop().is_undefined());
  env.add_local("outer", as_value(1));
  env.push_frame_barrier();
  env.set_local("inner", as_value(2));
  // set_local in the new frame creates a second outer that shadows the one below the barrier.
  env.set_local("outer", as_value(3));   // the current frame has none: a new local
  as_value v;
  // Local lookup ignores case, like member names.
  ASSERT_TRUE(env.find_local("OUTER", &v));
  EXPECT_EQ(v.to_number(), 3.0);
  // Truncating to one frame removes the inner frame, so the first outer returns and inner is gone.
  env.truncate_local_frames(1);
  ASSERT_TRUE(env.find_local("outer", &v));
  EXPECT_EQ(v.to_number(), 1.0);
  EXPECT_FALSE(env.find_local("inner", &v));
}

// PRESS_DRAG has no method name, and clip event bits 0 to 18 map to events while 19 is invalid.
TEST(EventId, MethodNames) {
  EXPECT_STREQ(event_id(event_id::RELEASE_OUTSIDE).get_function_name(), "onRelease_Outside");
  EXPECT_STREQ(event_id(event_id::ENTER_FRAME).get_function_name(), "onEnterFrame");
  EXPECT_EQ(event_id(event_id::PRESS_DRAG).get_function_name(), nullptr);
  EXPECT_EQ(clip_event_from_bit(0), event_id::LOAD);
  EXPECT_EQ(clip_event_from_bit(17), event_id::KEY_PRESS);
  EXPECT_EQ(clip_event_from_bit(18), event_id::CONSTRUCT);
  EXPECT_EQ(clip_event_from_bit(19), event_id::INVALID);
}

int g_event_calls = 0;
void count_event(const fn_call& fn) {
  ++g_event_calls;
  EXPECT_EQ(fn.nargs, 1);
  EXPECT_EQ(fn.arg(0).to_number(), 7.0);
}

// on_event finds "ONPRESS" for the press event despite the case, passing the one argument 7; an
// event with no handler returns false.
TEST(AsObject, OnEventCallsTheNamedMethodWithArguments) {
  gc_ptr<as_object> obj = new as_object(nullptr);
  obj->set_member("ONPRESS", as_value(count_event));
  array<as_value> args;
  args.push_back(as_value(7));
  g_event_calls = 0;
  EXPECT_TRUE(obj->on_event(event_id(event_id::PRESS, 0, &args)));
  EXPECT_EQ(g_event_calls, 1);
  EXPECT_FALSE(obj->on_event(event_id(event_id::RELEASE)));
}

}  // namespace
}  // namespace swf
