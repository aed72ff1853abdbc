// The built-ins as movies use them: byte code built with the action
// assembler, run by the interpreter, checked by what it traces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "action/ActionStage.h"
#include "swf/builtins/builtins.h"
#include "swfbuild/Movie.h"

namespace swf::test {
namespace {

using swfbuild::Actions;
using swfbuild::Op;
using swfbuild::PushValue;

using Pusher = std::function<void(Actions&)>;

// Captures the value by copy, so the returned pusher can be stored and run after the argument is
// gone; running it emits a single push.
Pusher literal(const PushValue& v) {
  return [v](Actions& a) { a.push(v); };
}
// Emits the name and then GetVariable, so running it leaves the variable's current value, not the
// name, on the stack; only the pointer is kept, and every caller here passes a string literal.
Pusher variable(const char* name) {
  return [name](Actions& a) { a.push(name).op(Op::GetVariable); };
}

// object.method(args...), the result left on the stack.
void call(Actions& a, const Pusher& object, const char* method, const std::vector<PushValue>& args) {
  // Arguments go on last first, so the first argument ends nearest the count; for {"b", 2} this
  // pushes 2, then "b", then the count 2, then the object, then the method name, which is the
  // order CallMethod reads them back in.
  for (auto it = args.rbegin(); it != args.rend(); ++it) a.push(*it);
  a.push(int(args.size()));
  object(a);
  a.push(method).op(Op::CallMethod);
}

// trace(object.method(args...)).
void trace_call(Actions& a, const Pusher& object, const char* method, const std::vector<PushValue>& args) {
  call(a, object, method, args);
  // Trace consumes the result that call left on the stack, so each trace_call leaves the stack as
  // it found it.
  a.op(Op::Trace);
}

// name = object.method(args...).
void assign_call(Actions& a, const char* name, const Pusher& object, const char* method,
                 const std::vector<PushValue>& args) {
  // The name goes on before the call so it sits under the result, which is the order SetVariable
  // needs to take the value and the name.
  a.push(name);
  call(a, object, method, args);
  a.op(Op::SetVariable);
}

struct BuiltinStage : ActionStage {
  // make is static and runs in the base-class initializer, so the interpreter and built-in classes
  // are installed before ActionStage is built from the movie.
  explicit BuiltinStage(const Actions& code) : ActionStage(make(code)) {}
  static swfbuild::Movie make(const Actions& code) {
    install_action_interpreter();
    install_builtin_classes();
    return movieWithCode(code);
  }
};

TEST(BuiltinsByteCode, StringIndexRules) {
  struct {
    const char* text;
    const char* method;
    std::vector<PushValue> args;
    const char* traced;
  } cases[] = {
      {"hello", "charAt", {4}, "o"},
      {"hello", "charAt", {5}, "undefined"},
      {"hello", "charCodeAt", {-1}, "NaN"},
      {"abcabc", "indexOf", {"b", 2}, "4"},
      {"abcabc", "lastIndexOf", {"b"}, "4"},
      {"hello", "slice", {-2}, "lo"},
      {"hello", "substring", {4, 1}, "ell"},
      {"hello", "substr", {-3, 2}, "he"},
      {"hello", "substr", {}, "undefined"},
      {"a,b,c", "split", {","}, "a,b,c"},
      {"MiXed", "toLowerCase", {}, "mixed"},
  };
  // Each case gets a fresh assembler and stage, so the traced text holds only that case's result.
  // In worked cases, indexOf("b", 2) on "abcabc" starts at index 2, skips the b at 1 and finds 4;
  // slice(-2) on "hello" counts from the end and starts at 3, giving "lo"; substring(4, 1) takes
  // the range 1 to 4, giving "ell".
  for (const auto& c : cases) {
    Actions a;
    trace_call(a, literal(c.text), c.method, c.args);
    BuiltinStage s(a);
    s.play(1);
    EXPECT_EQ(s.traced(), c.traced) << c.text << "." << c.method;
  }
  Actions len;
  // length is read with GetMember straight off a pushed string, with no method call, and the check
  // expects a count of 5.
  len.push("h\xC3\xA9llo").push("length").op(Op::GetMember).op(Op::Trace);
  BuiltinStage s(len);
  s.play(1);
  EXPECT_EQ(s.traced(), "5");
}

TEST(BuiltinsByteCode, ArraySortFlagsAndSplice) {
  Actions a;
  // list = [10, 9, 100, 1] through InitArray (elements pushed last first).
  a.push("list").push({1, 100, 9, 10, 4}).op(Op::InitArray).op(Op::SetVariable);
  // With no flags, elements compare as texts, so 100 sorts before 9 and the trace is "1,10,100,9";
  // sort works in place and returns the array, which Trace prints.
  trace_call(a, variable("list"), "sort", {});                          // as texts
  // Array.NUMERIC is fetched and left as the only argument; the 1 pushed next is the count, and
  // the sort gives "1,9,10,100".
  a.push("Array").op(Op::GetVariable).push("NUMERIC").op(Op::GetMember);
  a.push(1).push("list").op(Op::GetVariable).push("sort").op(Op::CallMethod).op(Op::Trace);
  a.push("Array").op(Op::GetVariable).push("NUMERIC").op(Op::GetMember);
  // BitOr combines NUMERIC and DESCENDING into one argument, so this sort gives "100,10,9,1" and
  // leaves the list in that order for the splices.
  a.push("Array").op(Op::GetVariable).push("DESCENDING").op(Op::GetMember).op(Op::BitOr);
  a.push(1).push("list").op(Op::GetVariable).push("sort").op(Op::CallMethod).op(Op::Trace);
  // On [100,10,9,1], splice(1, 2, "x") returns the removed 10 and 9 and leaves 100,x,1, which the
  // join below shows.
  trace_call(a, variable("list"), "splice", {1, 2, "x"});                // removed
  trace_call(a, variable("list"), "join", {"-"});
  // A negative start counts from the end: splice(-1) removes only the last element, 1, leaving
  // 100,x, so the length traces 2.
  trace_call(a, variable("list"), "splice", {-1});
  trace_call(a, variable("list"), "join", {"-"});
  a.push("list").op(Op::GetVariable).push("length").op(Op::GetMember).op(Op::Trace);
  BuiltinStage s(a);
  s.play(1);
  EXPECT_EQ(s.traced(), "1,10,100,9|1,9,10,100|100,10,9,1|10,9|100-x-1|1|100-x|2");
}

TEST(BuiltinsByteCode, ScriptDepthsOfScriptClips) {
  Actions a;
  // Each step traces one number: clip a, made at script depth 3, reads 3, and getNextHighestDepth
  // gives one above the highest occupied depth, so 4; after duplicating to 7 it is 8.
  assign_call(a, "va", variable("_root"), "createEmptyMovieClip", {"a", 3});
  trace_call(a, variable("va"), "getDepth", {});
  trace_call(a, variable("_root"), "getNextHighestDepth", {});
  assign_call(a, "vb", variable("va"), "duplicateMovieClip", {"b", 7});
  trace_call(a, variable("vb"), "getDepth", {});
  trace_call(a, variable("_root"), "getNextHighestDepth", {});
  // swapDepths to the free depth 10 moves va there, and its result is popped so only traced values
  // stay on the stack. After vb is removed, _root.b types as undefined and the next highest depth
  // is 11, one above va.
  call(a, variable("va"), "swapDepths", {10});
  a.op(Op::Pop);
  trace_call(a, variable("va"), "getDepth", {});
  call(a, variable("vb"), "removeMovieClip", {});
  a.op(Op::Pop);
  a.push("_root").op(Op::GetVariable).push("b").op(Op::GetMember).op(Op::TypeOf).op(Op::Trace);
  trace_call(a, variable("_root"), "getNextHighestDepth", {});
  BuiltinStage s(a);
  s.play(1);
  EXPECT_EQ(s.traced(), "3|4|7|8|10|undefined|11");
}

TEST(BuiltinsByteCode, IntervalsInOrderAndClearedInsideACallback) {
  Actions a;
  // function tick(name) { trace(name); }
  a.defineFunction("tick", {"name"}, Actions().push("name").op(Op::GetVariable).op(Op::Trace));
  // function stopper() { trace("stop"); clearInterval(second); }
  a.defineFunction("stopper", {}, Actions().push("stop").op(Op::Trace)
                                      .push("second").op(Op::GetVariable).push(1).push("clearInterval")
                                      .op(Op::CallFunction).op(Op::Pop));
  // setInterval(tick, 100, "one"): arguments pushed last first.
  a.push({"one", 100, "tick"}).op(Op::GetVariable).push({3, "setInterval"}).op(Op::CallFunction).op(Op::Pop);
  // "second" is pushed first and lies under the call's result, so SetVariable stores the id that
  // setInterval returns in second, which stopper later passes to clearInterval.
  a.push({"second", "two", 100, "tick"}).op(Op::GetVariable).push({3, "setInterval"}).op(Op::CallFunction)
      .op(Op::SetVariable);
  // setTimeout(stopper, 100) is set last, so at the same due time it fires after both intervals.
  a.push({100, "stopper"}).op(Op::GetVariable).push({2, "setTimeout"}).op(Op::CallFunction).op(Op::Pop);
  // The stopper was set after "second", so "second" still fires once.
  BuiltinStage s(a);
  s.play(1);                               // runs the frame: timers set
  // The first 0.1 s advance reaches the 100 ms due time of all three timers, which fire in the
  // order they were set: one, two, stop; stopper then clears second. The second advance fires only
  // the first interval, because second is cleared and the timeout does not repeat.
  s.theRoot->advance(0.1f);
  s.theRoot->advance(0.1f);
  EXPECT_EQ(s.traced(), "one|two|stop|one");
}

// A movie with an empty one-frame sprite exported as "Ball".
swfbuild::Movie movie_exporting_ball() {
  // The interpreter and built-ins are installed before the movie is built, as in BuiltinStage;
  // sprite 2 has one empty frame and is exported as "Ball" so attachMovie can find it by that
  // name.
  install_action_interpreter();
  install_builtin_classes();
  swfbuild::Movie m;
  swfbuild::Sprite ball;
  ball.showFrame();
  m.defineSprite(2, ball);
  m.exportAssets({{2, "Ball"}});
  return m;
}

TEST(BuiltinsByteCode, RegisteredClassConstructsAttachedClips) {
  swfbuild::Movie m = movie_exporting_ball();
  Actions first;
  // function Ball() { trace("made " + this._name); }
  first.defineFunction("Ball", {}, Actions().push("made ").push("this").op(Op::GetVariable).push("_name")
                                       .op(Op::GetMember).op(Op::Add2).op(Op::Trace));
  // Ball.prototype.hello = function () { trace("hello"); };
  first.push("Ball").op(Op::GetVariable).push("prototype").op(Op::GetMember).push("hello");
  // An empty name leaves the function on the stack as a value, so SetMember takes it together with
  // Ball.prototype and "hello", which were pushed before it.
  first.defineFunction("", {}, Actions().push("hello").op(Op::Trace)).op(Op::SetMember);
  // PushValue() is undefined, so the second argument is not a function and registerClass traces
  // false.
  trace_call(first, variable("Object"), "registerClass", {"Ball", PushValue()});   // not a function: false
  // The Ball function is pushed first as the last argument, then "Ball", the count 2 and Object,
  // making the call registerClass("Ball", Ball), which traces true.
  first.push("Ball").op(Op::GetVariable).push({"Ball", 2, "Object"}).op(Op::GetVariable)
      .push("registerClass").op(Op::CallMethod).op(Op::Trace);
  // attachMovie of the registered symbol runs Ball with this set to the new clip, tracing "made
  // b1"; the clip, stored in b, gets hello from Ball.prototype.
  assign_call(first, "b", variable("_root"), "attachMovie", {"Ball", "b1", 1});
  Actions second;
  call(second, variable("b"), "hello", {});
  second.op(Op::Pop);
  // There are two frames, each with its own script, so hello is called on the next frame, after
  // the first frame's script has finished.
  m.doAction(first).showFrame().doAction(second).showFrame();
  ActionStage s(m);
  s.play(2);
  EXPECT_EQ(s.traced(), "false|true|made b1|hello");
}

TEST(BuiltinsByteCode, ARegisteredClassHeldOnlyByItsDefinitionKeepsItsPrototype) {
  swfbuild::Movie m = movie_exporting_ball();
  // f = function () {}; f.prototype.hello = function () { trace("hello"); };
  // Object.registerClass("Ball", f); delete f;
  Actions first;
  first.push("f").defineFunction("", {}, Actions()).op(Op::SetVariable);
  first.push("f").op(Op::GetVariable).push("prototype").op(Op::GetMember).push("hello");
  first.defineFunction("", {}, Actions().push("hello").op(Op::Trace)).op(Op::SetMember);
  first.push("f").op(Op::GetVariable).push({"Ball", 2, "Object"}).op(Op::GetVariable)
      .push("registerClass").op(Op::CallMethod).op(Op::Pop);
  // Delete2 removes the variable f, so from here on the function is held only by the class
  // registration.
  first.push("f").op(Op::Delete2).op(Op::Pop);
  Actions attach;   // frames later, after reachability passes
  assign_call(attach, "b", variable("_root"), "attachMovie", {"Ball", "b1", 1});
  Actions greet;
  call(greet, variable("b"), "hello", {});
  greet.op(Op::Pop).op(Op::Stop);
  // Two empty frames lie between the deletion and the attach, so several frames pass while only
  // the registration holds f; play(5) reaches the greet frame, which stops.
  m.doAction(first).showFrame().showFrame().showFrame().doAction(attach).showFrame().doAction(greet).showFrame();
  ActionStage s(m);
  s.play(5);
  EXPECT_EQ(s.traced(), "hello");
}

TEST(BuiltinsByteCode, WithScopeObjectHeldOnlyByAFunctionStaysAlive) {
  install_action_interpreter();
  install_builtin_classes();
  // with ({v: "kept"}) { g = function () { trace(v); }; }
  Actions body;
  body.push("g").defineFunction("", {}, Actions().push("v").op(Op::GetVariable).op(Op::Trace))
      .op(Op::SetVariable);
  Actions first;
  // InitObject with count 1 takes the pair "v", "kept" and builds {v: "kept"}; with() makes that
  // object the scope of body, so g is defined inside it.
  first.push({"v", "kept", 1}).op(Op::InitObject).with(body);
  Actions later;
  // Frames later, g is called with 0 arguments; its lookup of v reaches the with object only if
  // that object is still alive, and then it traces "kept".
  later.push({0, "g"}).op(Op::CallFunction).op(Op::Pop).op(Op::Stop);
  swfbuild::Movie m;
  m.doAction(first).showFrame().showFrame().showFrame().doAction(later).showFrame();
  ActionStage s(m);
  s.play(4);
  EXPECT_EQ(s.traced(), "kept");
}

TEST(BuiltinsByteCode, ValueMethodsComeFromThePlayersOwnTables) {
  // _global.String = undefined; _global.Number = null;
  // String.prototype of a script's own making does not hide them either.
  Actions a;
  // String is set to undefined, Number to null and Boolean to a plain object; the calls below on
  // primitive values still trace "ABC", "101" (5 in base 2), "true" and a length of 3.
  a.push("_global").op(Op::GetVariable).push("String").push(PushValue()).op(Op::SetMember);
  a.push("_global").op(Op::GetVariable).push("Number").push(swfbuild::Push::null()).op(Op::SetMember);
  a.push("_global").op(Op::GetVariable).push("Boolean").push({"o", 0}).op(Op::InitObject).op(Op::SetMember);
  trace_call(a, literal("abc"), "toUpperCase", {});
  trace_call(a, literal(5), "toString", {2});
  trace_call(a, literal(true), "toString", {});
  a.push("abc").push("length").op(Op::GetMember).op(Op::Trace);
  BuiltinStage s(a);
  s.play(1);
  EXPECT_EQ(s.traced(), "ABC|101|true|3");
}

TEST(BuiltinsByteCode, AddFrameScriptOnActionScript1Clips) {
  install_action_interpreter();
  install_builtin_classes();
  // _root.addFrameScript(1, function () { trace("script of frame 2"); });
  Actions first;
  // The push order makes the call addFrameScript(1, function): the function lies deepest as the
  // second argument, 1 sits above it as the first, then come the count 2 and _root. Index 1 is the
  // second frame, whose own actions trace before the added script.
  first.defineFunction("", {}, Actions().trace("script of frame 2")).push({1, 2, "_root"})
      .op(Op::GetVariable).push("addFrameScript").op(Op::CallMethod).op(Op::Pop);
  swfbuild::Movie m;
  m.doAction(first).showFrame()
      .doAction(Actions().trace("actions of frame 2").op(Op::Stop)).showFrame();
  ActionStage s(m);
  s.play(3);
  EXPECT_EQ(s.traced(), "actions of frame 2|script of frame 2");
}

TEST(BuiltinsByteCode, RootClipsCarryThePlayerVersion) {
  Actions a;
  // $version is read as a member of the root clip, not through a function call.
  a.push("_root").op(Op::GetVariable).push("$version").op(Op::GetMember).op(Op::Trace);
  BuiltinStage s(a);
  s.play(1);
  EXPECT_EQ(s.traced(), "WIN Sep 23 2013 13:13:13");
}

}  // namespace
}  // namespace swf::test
