// Name and path resolution of the environment, the call helpers native
// code uses, and the one action-tracing switch.
#include <gtest/gtest.h>

#include "swf/base/trace_flags.h"
#include "swf/vm/as_environment.h"
#include "swf/vm/as_function.h"
#include "swf/vm/as_globals.h"

namespace swf {
namespace {

TEST(AsEnvironment, PathsSplitIntoPathAndVariable) {
  struct Case {
    const char* text;
    bool has_path;
    const char* path;
    const char* var;
  } cases[] = {
      {"plain", false, "", ""},
      {"a.b", true, "a", "b"},
      {"a.b.c", true, "a.b", "c"},
      {"/clip:x", true, "/clip", "x"},
      {"/clip/:x", true, "/clip", "x"},
      {"/:x", true, "/", "x"},
      {"..", false, "", ""},
      {"../a:v", true, "../a", "v"},
  };
  for (const Case& c : cases) {
    base_string path, var;
    EXPECT_EQ(as_environment::parse_path(c.text, &path, &var), c.has_path) << c.text;
    if (!c.has_path) continue;
    EXPECT_STREQ(path.c_str(), c.path) << c.text;
    EXPECT_STREQ(var.c_str(), c.var) << c.text;
  }
}

TEST(AsEnvironment, LookupOrderWithLocalsTargetAndGlobal) {
  gc_ptr<player> p = new player;
  as_environment env(p.get());
  gc_ptr<as_object> target = new as_object(p.get());
  env.set_target(target.get());
  p->get_global()->set_member("g", as_value("global"));
  target->set_member("g", as_value("target"));
  EXPECT_STREQ(env.get_variable("g").to_string(), "target");
  env.push_frame_barrier();
  env.set_local("g", as_value("local"));
  EXPECT_STREQ(env.get_variable("g").to_string(), "local");
  with_stack scope;
  gc_ptr<as_object> with = new as_object(p.get());
  with->set_member("g", as_value("with"));
  scope.push_back(with_entry{with, 100});
  EXPECT_STREQ(env.get_variable("g", scope).to_string(), "with");
  env.truncate_local_frames(0);
  target->delete_member("g");
  EXPECT_STREQ(env.get_variable("g").to_string(), "global");
  EXPECT_TRUE(env.get_variable("missing").is_undefined());
  // Setting a plain name goes to the target when nothing else has it.
  env.set_variable("fresh", as_value(3));
  as_value v;
  EXPECT_TRUE(target->get_own_member("fresh", &v));
  EXPECT_EQ(v.to_number(), 3);
}

// A frame script's "var" (DefineLocal, DefineLocal2) has no function frame
// to go to: it defines the name on the timeline; inside a call it stays
// local to that call.
TEST(AsEnvironment, DefineLocalOutsideAFunctionDefinesOnTheTimeline) {
  struct define_case {
    bool in_call;
    bool with_value;       // DefineLocal (a value) or DefineLocal2 (declared only)
    bool member_after;     // the target holds the name afterwards
    const char* read;      // what get_variable answers while the call is open
  } cases[] = {
      {false, true, true, "7"},
      {false, false, true, "undefined"},
      {true, true, false, "7"},
      {true, false, false, "undefined"},
  };
  for (const define_case& c : cases) {
    gc_ptr<player> p = new player;
    as_environment env(p.get());
    gc_ptr<as_object> target = new as_object(p.get());
    env.set_target(target.get());
    if (c.in_call) env.push_frame_barrier();
    EXPECT_EQ(env.in_function_call(), c.in_call);
    if (c.with_value) env.set_local("v", as_value(7));
    else env.declare_local("v");
    EXPECT_STREQ(env.get_variable("v").to_string(), c.read);
    as_value member;
    EXPECT_EQ(target->get_own_member("v", &member), c.member_after) << c.in_call << c.with_value;
    env.truncate_local_frames(0);
  }
  // Declaring a timeline variable again keeps its value.
  gc_ptr<player> p = new player;
  as_environment env(p.get());
  gc_ptr<as_object> target = new as_object(p.get());
  env.set_target(target.get());
  env.set_local("kept", as_value(1));
  env.declare_local("kept");
  EXPECT_EQ(env.get_variable("kept").to_number(), 1);
}

TEST(AsEnvironment, CallFunctionPassesArgumentsInOrder) {
  gc_ptr<player> p = new player;
  as_environment env(p.get());
  as_value fn(new as_c_function(p.get(), [](const fn_call& call) {
    base_string s = call.arg(0).to_base_string();
    s += call.arg(1).to_base_string();
    s += call.this_value.to_base_string();
    call.result->set_base_string(s);
  }));
  EXPECT_STREQ(call_function(fn, &env, as_value("T"), {as_value("a"), as_value("b")}).to_string(), "abT");
  EXPECT_EQ(env.stack_size(), 0);
  EXPECT_TRUE(call_function(as_value(3), &env, as_value(), {}).is_undefined());
}

TEST(AsEnvironment, OneActionTracingSwitch) {
  player::set_verbose_action(true);
  EXPECT_TRUE(get_verbose_action());
  set_verbose_action(false);
  EXPECT_FALSE(player::get_verbose_action());
}

TEST(AsValue, InfinitiesPrintAsScriptNames) {
  EXPECT_STREQ(as_value(1.0 / 0.0).to_string(), "Infinity");
  EXPECT_STREQ(as_value(-1.0 / 0.0).to_string(), "-Infinity");
}

}  // namespace
}  // namespace swf
