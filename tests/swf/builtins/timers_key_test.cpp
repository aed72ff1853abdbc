// Interval timers on the root's advance, and Key fed by the player's key
// notification.
#include <gtest/gtest.h>

#include "builtin_stage.h"

namespace swf::test {
namespace {

// The native callbacks append to this shared log. It is a function-local static that outlives each
// test, so every test here clears it first.
std::string& calls() {
  static std::string log;
  return log;
}

// Appends its first argument's text to the call log.
void note(const fn_call& fn) { calls() += std::string(fn.arg(0).to_string()) + " "; }

// Notes "x" and clears the timer stored in _root.victim.
void note_and_clear(const fn_call& fn) {
  calls() += "clear ";
  // The timer id is read from _root's member victim and clearInterval from the global object. The
  // id is pushed as the single argument on the caller's environment stack, and the drop afterwards
  // restores the stack height.
  player* p = fn.get_player();
  sprite_instance* root = get_root_movie(p);
  as_value victim, clear_fn;
  root->get_member(base_stringi("victim"), &victim);
  p->get_global()->get_member(base_stringi("clearInterval"), &clear_fn);
  fn.env->push(victim);
  call_method(clear_fn, fn.env, as_value(), 1, fn.env->get_top_index());
  fn.env->drop(1);
}

// The delay is in milliseconds while advance takes seconds, so 100 here is 0.1 of an advance step.
TEST(Timers, IntervalKeepsTheRemainder) {
  builtin_stage s(empty_movie());
  calls().clear();
  as_value f(new as_c_function(s.the_player.get(), note));
  as_value timer = s.call_global("setInterval", {f, 100, "tick"});
  ASSERT_TRUE(timer.to_object() && timer.to_object()->is(AS_TIMER));
  s.the_root->advance(0.35f);            // one call however long the frame
  EXPECT_EQ(calls(), "tick ");
  s.the_root->advance(0.04f);            // 0.05 kept + 0.04 < 0.1
  EXPECT_EQ(calls(), "tick ");
  // 0.09 + 0.02 = 0.11 crosses 0.1, so the second tick comes without waiting a whole new interval.
  s.the_root->advance(0.02f);
  EXPECT_EQ(calls(), "tick tick ");
  s.call_global("clearInterval", {timer});
  // A full second after clearInterval brings no further call.
  s.the_root->advance(1.0f);
  EXPECT_EQ(calls(), "tick tick ");
}

// Five timers share a 50 ms delay and fire in creation order. Arguments after the delay go to the
// callback, which is how note gets its label. The object form calls obj.act, and setTimeout fires
// on the first advance only.
TEST(Timers, OrderOneShotsAndRemovalInsideACallback) {
  builtin_stage s(empty_movie());
  calls().clear();
  player* p = s.the_player.get();
  as_value f(new as_c_function(p, note));
  as_value clearer(new as_c_function(p, note_and_clear));
  s.call_global("setInterval", {f, 50, "first"});
  s.call_global("setInterval", {clearer, 50});
  as_value victim = s.call_global("setInterval", {f, 50, "victim"});
  // The victim's id is stored on _root so note_and_clear can find it there.
  s.movie()->set_member(base_stringi("victim"), victim);
  s.call_global("setTimeout", {f, 50, "once"});
  // The object form: the method of that name, with the object as this.
  as_value obj = s.call_global("Object");
  obj.to_object()->set_member(base_stringi("act"), f);
  s.call_global("setInterval", {obj, "act", 50, "method"});
  EXPECT_TRUE(s.call_global("setInterval", {f}).is_undefined());   // needs two arguments

  // 0.05 s equals the 50 ms delay, so every timer falls due on this advance.
  s.the_root->advance(0.05f);
  EXPECT_EQ(calls(), "first clear once method ");   // the victim went before its turn
  calls().clear();
  s.the_root->advance(0.05f);
  EXPECT_EQ(calls(), "first clear method ");
}

// After this line the callback object is not held anywhere else. Each 1 s advance with a 10 ms
// delay gives one call, so five advances must log five calls.
TEST(Timers, SurviveTheCollectorWhileListening) {
  builtin_stage s(empty_movie());
  calls().clear();
  // The function is reachable only through the timer.
  s.call_global("setInterval", {as_value(new as_c_function(s.the_player.get(), note)), 10, "alive"});
  for (int i = 0; i < 5; ++i) s.the_root->advance(1.0f);
  EXPECT_EQ(calls(), "alive alive alive alive alive ");
}

void on_key_down(const fn_call& fn) { calls() += "down "; }
void on_key_up(const fn_call& fn) { calls() += "up "; }

// Key exposes constants and state fed by notify_key_event. After code 65 goes down, isDown,
// getCode and getAscii reflect it, and a registered listener gets onKeyDown then onKeyUp.
TEST(KeyObject, FedByTheKeyNotification) {
  builtin_stage s(empty_movie());
  calls().clear();
  player* p = s.the_player.get();
  as_value key = s.member(as_value(s.global()), "Key");
  ASSERT_TRUE(key.to_object() && key.to_object()->is(AS_KEY));
  EXPECT_EQ(s.member(key, "LEFT").to_number(), 37);
  EXPECT_EQ(s.member(key, "ENTER").to_number(), 13);
  EXPECT_TRUE(s.call(key, "getAscii").is_undefined());       // no key seen yet

  as_value listener = s.call_global("Object");
  listener.to_object()->set_member(base_stringi("onKeyDown"), as_value(new as_c_function(p, on_key_down)));
  listener.to_object()->set_member(base_stringi("onKeyUp"), as_value(new as_c_function(p, on_key_up)));
  s.call(key, "addListener", {listener});

  notify_key_event(p, 65, true);
  EXPECT_TRUE(s.call(key, "isDown", {65}).to_bool());
  EXPECT_EQ(s.call(key, "getCode").to_number(), 65);
  EXPECT_EQ(builtin_stage::text(s.call(key, "getAscii")), "A");
  notify_key_event(p, 65, false);
  EXPECT_FALSE(s.call(key, "isDown", {65}).to_bool());
  EXPECT_EQ(calls(), "down up ");

  // Code 300 and a never-toggled code 20 both read false.
  EXPECT_FALSE(s.call(key, "isDown", {300}).to_bool());
  EXPECT_FALSE(s.call(key, "isToggled", {20}).to_bool());
  // A call to isDown without an argument and addListener with a null object are expected only to
  // log the quoted messages.
  s.call(key, "isDown");
  EXPECT_NE(logged().find("key_is_down needs one argument (the key code)"), std::string::npos);
  s.call(key, "addListener", {as_value(static_cast<as_object*>(nullptr))});
  EXPECT_NE(logged().find("key_add_listener passed a NULL object; ignored"), std::string::npos);

  // After removeListener, key 66 reaches no listener. The absence of "no Key built-in" shows the
  // notification found the Key object.
  s.call(key, "removeListener", {listener});
  notify_key_event(p, 66, true);
  EXPECT_EQ(calls(), "down up ");
  EXPECT_EQ(logged().find("no Key built-in"), std::string::npos);
}

}  // namespace
}  // namespace swf::test
