// Byte-code cases of the interpreter, each assembled with swfbuild and run
// as the frame script of a one-frame movie; the trace output tells.
#include <gtest/gtest.h>

#include "ActionStage.h"
#include "swf/builtins/builtins.h"

namespace swf::test {
namespace {

using swfbuild::Actions;
using swfbuild::Op;
namespace Push = swfbuild::Push;

// One interpreter case holds a name reported on failure, the action code run as frame 0's script,
// and the trace lines it must produce, joined by '|'.
struct CodeCase {
  const char* name;
  Actions code;
  const char* traced;
};

// A fresh one-frame version-8 movie is built on each call and advanced once, which runs its frame
// script, so no variable carries over from one case to the next.
std::string runCode(const Actions& code) {
  ActionStage s(movieWithCode(code));
  s.play(1);
  return s.traced();
}

// Traces the result of `op` on a and b.
Actions binary(const swfbuild::PushValue& a, const swfbuild::PushValue& b, Op op) {
  // a is pushed first and b ends on top, so a is the left operand: binary(-1, 0, Op::Divide)
  // computes -1 / 0 and traces -Infinity.
  Actions x;
  x.push({a, b}).op(op).op(Op::Trace);
  return x;
}
// Pushes a alone, applies op to it and traces what op leaves on the stack.
Actions unary(const swfbuild::PushValue& a, Op op) {
  Actions x;
  x.push(a).op(op).op(Op::Trace);
  return x;
}

TEST(Interpreter, ConversionsAndEquality) {
  // Several results here depart from plain number rules: '12px' converts to 0 rather than NaN,
  // modulo by zero gives undefined, and CharToAscii reads the byte 0xE9 as signed, 233 - 256 =
  // -23.
  const CodeCase cases[] = {
      {"empty text is 0", unary("", Op::ToNumber), "0"},
      {"12px is 0", unary("12px", Op::ToNumber), "0"},
      {"undefined is NaN", unary(Push::undefined(), Op::ToNumber), "NaN"},
      {"text 0 is true", binary("0", true, Op::And), "true"},
      {"NaN is true", Actions().push({0.0, 0.0}).op(Op::Divide).push(true).op(Op::And).op(Op::Trace), "true"},
      {"empty text != undefined", binary("", Push::undefined(), Op::Equals2), "false"},
      {"null == undefined", binary(nullptr, Push::undefined(), Op::Equals2), "true"},
      {"1 != '1'", binary(1, "1", Op::Equals2), "false"},
      {"strict equals the same", binary(1, "1", Op::StrictEquals), "false"},
      {"old equals the same", binary(nullptr, Push::undefined(), Op::Equals), "true"},
      {"numbers print %.14g", binary(1.0, 3.0, Op::Divide), "0.33333333333333"},
      {"division by zero", binary(-1, 0, Op::Divide), "-Infinity"},
      {"modulo by zero is undefined", binary(5, 0, Op::Modulo), "undefined"},
      {"add2 joins texts", binary(1, "2", Op::Add2), "12"},
      {"add2 adds numbers", binary(1, true, Op::Add2), "2"},
      {"less2 compares texts", binary("b", "a", Op::Less2), "false"},
      {"greater numbers", binary(3, 2, Op::Greater), "true"},
      {"typeof null", unary(nullptr, Op::TypeOf), "null"},
      {"typeof text", unary("x", Op::TypeOf), "string"},
      {"unsigned shift", binary(-1, 28, Op::BitURShift), "15"},
      {"arithmetic shift", binary(-16, 2, Op::BitRShift), "-4"},
      {"bit and wraps", binary(4294967295.0, 255, Op::BitAnd), "255"},
      {"CharToAscii signed", unary("\xE9", Op::CharToAscii), "-23"},
      {"AsciiToChar", unary(65, Op::AsciiToChar), "A"},
      {"StringLength counts characters", unary("h\xC3\xA9", Op::StringLength), "2"},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(runCode(c.code), c.traced) << c.name;
}

TEST(Interpreter, ToIntegerAndStringExtract) {
  // StringExtract takes the text, a start index and a count, in push order. A count past the end
  // is cut to the text, so 'abcde' from 4 gives 'de', and a start past the end gives an empty
  // text.
  const CodeCase cases[] = {
      {"floor of -1.5", unary(-1.5, Op::ToInteger), "-2"},
      {"floor of 2.7", unary(2.7, Op::ToInteger), "2"},
      {"index 0 counts from the start",
       Actions().push({"abcde", 0, 2}).op(Op::StringExtract).op(Op::Trace), "ab"},
      {"count limited to the text",
       Actions().push({"abcde", 4, 99}).op(Op::StringExtract).op(Op::Trace), "de"},
      {"start past the end", Actions().push({"abc", 9, 2}).op(Op::StringExtract).op(Op::Trace), ""},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(runCode(c.code), c.traced) << c.name;
}

TEST(Interpreter, RandomNumberOfZeroAndNegatives) {
  // A maximum of 0, a negative one and 1 all yield 0 on every one of twenty draws. For 1, the only
  // value below the maximum is 0.
  for (int max : {0, -5, 1}) {
    Actions a;
    for (int i = 0; i < 20; ++i) a.push(max).op(Op::RandomNumber).op(Op::Trace);
    std::string out = runCode(a);
    EXPECT_EQ(out, "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0") << max;
  }
}

TEST(Interpreter, VariablesLocalsAndDelete) {
  // InitObject takes its pair count from the top of the stack and then the name-value pairs. In
  // {'o', 'a', 1, 1} the last 1 is the count, 'a' and 1 form the pair, and 'o' stays below as the
  // name for SetVariable.
  const CodeCase cases[] = {
      {"set and get",
       Actions().push({"v", 5}).op(Op::SetVariable).push("v").op(Op::GetVariable).op(Op::Trace), "5"},
      {"missing variable", Actions().push("nope").op(Op::GetVariable).op(Op::Trace), "undefined"},
      {"delete keeps the member with undefined",
       Actions()
           .push({"o", "a", 1, 1}).op(Op::InitObject).op(Op::SetVariable)
           .push({"o"}).op(Op::GetVariable).push("a").op(Op::Delete).op(Op::Trace)
           .push({"o"}).op(Op::GetVariable).push("a").op(Op::GetMember).op(Op::Trace),
       "true|undefined"},
      {"delete of a missing member",
       Actions().push({"o", 0}).op(Op::InitObject).op(Op::SetVariable)
           .push({"o"}).op(Op::GetVariable).push("zz").op(Op::Delete).op(Op::Trace),
       "false"},
      {"delete2 of a variable",
       Actions().push({"v", 5}).op(Op::SetVariable).push("v").op(Op::Delete2).op(Op::Trace)
           .push("v").op(Op::GetVariable).op(Op::Trace),
       "true|undefined"},
      {"slash path to the root",
       Actions().push({"/:w", 7}).op(Op::SetVariable).push("_root.w").op(Op::GetVariable).op(Op::Trace),
       "7"},
      {"registers 0-3 outside functions",
       Actions().push(9).storeRegister(3).op(Op::Pop).push(Push::reg(3)).op(Op::Trace), "9"},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(runCode(c.code), c.traced) << c.name;
}

TEST(Interpreter, GlobalRegisterOutOfBoundsIsRefused) {
  // Outside a function only registers 0 to 3 exist, so register 4 is refused both on store and on
  // push, and the trace shows undefined.
  ActionStage s(movieWithCode(Actions().push(1).storeRegister(4).push(Push::reg(4)).op(Op::Trace)));
  s.play(1);
  EXPECT_EQ(s.traced(), "undefined");
  EXPECT_TRUE(s.loggedError("store_register[4] -- register out of bounds!"));
  EXPECT_TRUE(s.loggedError("push register[4] -- register out of bounds!"));
}

// The second constant pool is refused and the first stays in force, so constant 0 still reads
// 'first'. Constant 5 lies past the single entry, logs an error and traces as 0.
TEST(Interpreter, SecondConstantPoolKeepsTheFirst) {
  Actions a;
  a.constantPool({"first"}).push(Push::constant(0)).op(Op::Trace)
      .constantPool({"second"}).push(Push::constant(0)).op(Op::Trace)
      .push(Push::constant(5)).op(Op::Trace);
  ActionStage s(movieWithCode(a));
  s.play(1);
  EXPECT_EQ(s.traced(), "first|first|0");
  EXPECT_TRUE(s.loggedError("decl_dict was already processed"));
  EXPECT_TRUE(s.loggedError("error: dict_lookup(5) is out of bounds!"));
}

TEST(Interpreter, WithNestingPastEightIgnoresTheNinth) {
  // Nine nested With blocks over objects {depth: i}; the innermost reads
  // depth, which still comes from the eighth.
  Actions inner;
  inner.push("depth").op(Op::GetVariable).op(Op::Trace);
  Actions body = inner;
  // The blocks are wrapped from the inside out: i counts down from 9, so the innermost With holds
  // {depth: 9} and the outermost holds {depth: 1}. With the ninth ignored, the read finds 8.
  for (int i = 9; i >= 1; --i) {
    Actions outer;
    outer.push({"depth", i, 1}).op(Op::InitObject).with(body);
    body = outer;
  }
  EXPECT_EQ(runCode(body), "8");
}

TEST(Interpreter, CallFunctionOfANonFunction) {
  // CallFunction pops the name and then the argument count, here 'n' and 0. n holds 3, so the call
  // logs an error and the trace shows undefined.
  ActionStage s(movieWithCode(Actions().push({"n", 3}).op(Op::SetVariable)
                                  .push({0, "n"}).op(Op::CallFunction).op(Op::Trace)));
  s.play(1);
  EXPECT_EQ(s.traced(), "undefined");
  EXPECT_TRUE(s.loggedError("error in call_function: 'n' is not a function"));
}

TEST(Interpreter, FunctionsArgumentsScopesAndReuse) {
  Actions add;
  // Returns a + b through Add2, which joins the two as texts when either side is a text.
  add.push("a").op(Op::GetVariable).push("b").op(Op::GetVariable).op(Op::Add2).op(Op::Return);
  Actions callerLocal;   // reads x, a local of the function calling it
  callerLocal.push("x").op(Op::GetVariable).op(Op::Return);
  Actions outer;
  // Defines x as a local of outer and calls inner with no arguments, so inner can only find x
  // among its caller's locals.
  outer.push({"x", "outer"}).op(Op::DefineLocal).push({0, "inner"}).op(Op::CallFunction).op(Op::Return);
  Actions countArgs;
  countArgs.push("arguments").op(Op::GetVariable).push("length").op(Op::GetMember).op(Op::Return);
  // Arguments are pushed last-first beneath the count. {2, 1, 2, 'add'} gives a = 1 and b = 2,
  // while {'x', 1, 'add'} sets only a = 'x', so Add2 joins 'x' with undefined.
  const CodeCase cases[] = {
      {"two arguments",
       Actions().defineFunction("add", {"a", "b"}, add).push({2, 1, 2, "add"}).op(Op::CallFunction).op(Op::Trace),
       "3"},
      {"missing argument is undefined",
       Actions().defineFunction("add", {"a", "b"}, add).push({"x", 1, "add"}).op(Op::CallFunction).op(Op::Trace),
       "xundefined"},
      {"surplus arguments only in arguments",
       Actions().defineFunction("count", {"a"}, countArgs).push({3, 2, 1, 3, "count"}).op(Op::CallFunction).op(Op::Trace),
       "3"},
      {"a function sees its caller's locals",
       Actions().defineFunction("inner", {}, callerLocal).defineFunction("outer", {}, outer)
           .push({0, "outer"}).op(Op::CallFunction).op(Op::Trace),
       "outer"},
      {"locals end with the call",
       Actions().defineFunction("outer", {}, Actions().push({"q", 1}).op(Op::DefineLocal))
           .push({0, "outer"}).op(Op::CallFunction).op(Op::Pop).push("q").op(Op::GetVariable).op(Op::Trace),
       "undefined"},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(runCode(c.code), c.traced) << c.name;
}

TEST(Interpreter, DefineFunctionReusesTheFunctionOfTheSamePosition) {
  // The frame script runs twice (a two-frame loop); the second run keeps
  // the function object made by the first.
  swfbuild::Movie m;
  Actions a;
  // Each run first copies the current f into old, which is undefined on the first run. It then
  // defines f again and traces whether f === old: false the first time, and true once the function
  // object is kept.
  a.push("f").op(Op::GetVariable).push("old").op(Op::StackSwap).op(Op::SetVariable)
      .defineFunction("f", {}, Actions())
      .push("f").op(Op::GetVariable).push("old").op(Op::GetVariable).op(Op::StrictEquals).op(Op::Trace);
  m.doAction(a).showFrame().showFrame();
  ActionStage s(m);
  // Three advances run frame 0, then frame 1 (which has no script), then frame 0 again, giving the
  // two traces.
  s.play(3);
  EXPECT_EQ(s.traced(), "false|true");
}

TEST(Interpreter, DefineFunction2PreloadsAndSuppression) {
  using swfbuild::RegisterParam;
  namespace F = swfbuild;
  // this in r1, arguments in r2, parameter p in r3.
  Actions body;
  // Register 3 holds p ('P'), register 2 the arguments (two of them) and register 1 this (o, whose
  // tag is 'T'). The names this and arguments, read as variables, trace the clip's type and
  // undefined.
  body.push(Push::reg(3)).op(Op::Trace)
      .push(Push::reg(2)).push("length").op(Op::GetMember).op(Op::Trace)
      .push(Push::reg(1)).push("tag").op(Op::GetMember).op(Op::Trace)
      .push("this").op(Op::GetVariable).op(Op::TypeOf).op(Op::Trace)
      .push("arguments").op(Op::GetVariable).op(Op::Trace);
  Actions a;
  // Stores {tag: 'T'} in o, then sets o.m to an anonymous DefineFunction2 with four registers. The
  // call pushes 'y', 'P', the count 2, o and 'm', so p receives 'P'.
  a.push({"o", "tag", "T", 1}).op(Op::InitObject).op(Op::SetVariable)
      .push("o").op(Op::GetVariable)
      .push({"m"})
      .defineFunction2("", 4, F::PreloadThis | F::SuppressThis | F::PreloadArguments,
                       {RegisterParam{3, "p"}}, body)
      .op(Op::SetMember)
      .push({"y", "P", 2, "o"}).op(Op::GetVariable).push("m").op(Op::CallMethod).op(Op::Pop);
  EXPECT_EQ(runCode(a), "P|2|T|movieclip|undefined");
}

TEST(Interpreter, GotoFrame2Forms) {
  // Four frames; frame 0 jumps as the case says and stops, every frame
  // traces its own number.
  auto run = [](const swfbuild::PushValue& frame) {
    swfbuild::Movie m;
    m.doAction(Actions().trace("f0").push(frame).gotoFrame2(false)).showFrame();
    m.frameLabel("lab").doAction(Actions().trace("f1")).showFrame();
    m.doAction(Actions().trace("f2")).showFrame();
    m.doAction(Actions().trace("f3")).showFrame();
    ActionStage s(m);
    s.play(3);
    return s.traced() + " @" + std::to_string(s.movie()->get_current_frame());
  };
  // A frame that resolves is jumped to and the clip stays there, so three advances trace only that
  // frame after f0.
  EXPECT_EQ(run(3), "f0|f3 @3");
  EXPECT_EQ(run("3"), "f0|f3 @3");
  EXPECT_EQ(run("lab"), "f0|f1 @1");
  // Neither an unknown label nor undefined names a frame, so the clip plays on and three advances
  // reach frame 2.
  EXPECT_EQ(run("nowhere"), "f0|f1|f2 @2");
  EXPECT_EQ(run(Push::undefined()), "f0|f1|f2 @2");
  // Texts of numbers far outside any frame (no int holds them) stop the
  // clip where it is.
  EXPECT_EQ(run("1e300"), "f0 @0");
  EXPECT_EQ(run("-1e300"), "f0 @0");
  // 4294967298 is 2^32 + 2, beyond any 32-bit int, and like the huge values it leaves the clip
  // stopped at frame 0.
  EXPECT_EQ(run("4294967298"), "f0 @0");
}

TEST(Interpreter, NewOfScriptFunctionsAndUnknownClasses) {
  Actions ctor;
  ctor.push({"this"}).op(Op::GetVariable).push({"v", 42}).op(Op::SetMember);
  Actions a;
  // NewObject pops the class name and then the argument count. A name that names no class logs an
  // error and leaves undefined for the trace.
  a.defineFunction("C", {}, ctor)
      .push({"o", 0, "C"}).op(Op::NewObject).op(Op::SetVariable)
      .push("o").op(Op::GetVariable).push("v").op(Op::GetMember).op(Op::Trace)
      .push("o").op(Op::GetVariable).push("C").op(Op::GetVariable).op(Op::InstanceOf).op(Op::Trace)
      .push({0, "../../lib/evil"}).op(Op::NewObject).op(Op::Trace);
  ActionStage s(movieWithCode(a));
  s.play(1);
  EXPECT_EQ(s.traced(), "42|true|undefined");
  EXPECT_TRUE(s.loggedError("can't create object with unknown class '../../lib/evil'"));
}

TEST(Interpreter, StackUnderflowReadsUndefined) {
  // Every op here runs on an empty or short stack. Add2 of two missing values traces NaN,
  // StringExtract traces an empty text, and InitObject after CallMethod traces an empty object.
  Actions a;
  a.op(Op::Add2).op(Op::Trace).op(Op::Pop).op(Op::Pop).op(Op::StringExtract).op(Op::Trace)
      .op(Op::CallMethod).op(Op::InitObject).op(Op::Trace);
  EXPECT_EQ(runCode(a), "NaN||[object Object]");
}

TEST(Interpreter, ARunPastTheTimeBudgetStopsTheMovieScriptsUntilItIsLoadedAgain) {
  double saved = get_action_time_limit();
  // A short limit keeps the endless loop to a fraction of a second. The old value is put back
  // before the last check.
  set_action_time_limit(0.2);
  Actions a;
  // Traces once and then jumps back to its own label forever, so only the time budget ends the
  // run.
  a.trace("before").label("loop").jump("loop");
  swfbuild::Movie m;
  m.doAction(a).showFrame().doAction(Actions().trace("next frame")).showFrame();
  ActionStage s(m);
  s.play(4);   // without the rule every frame 0 would freeze for the limit again
  EXPECT_EQ(s.traced(), "before");
  int reports = 0;
  // Counts the over-time reports. After the first one the movie's scripts stay stopped, so later
  // frames run no code and only one report appears.
  for (const std::string& e : s.log.errors) reports += e.find("ran longer than") != std::string::npos;
  EXPECT_EQ(reports, 1);
  // A new stage reads the same movie afresh, and its frame 0 script runs and traces again.
  ActionStage again(m);   // the movie loaded again runs its scripts again
  again.play(1);
  set_action_time_limit(saved);
  EXPECT_EQ(again.traced(), "before");
}

TEST(Interpreter, InstanceOfWhoseLeftOperandGetterGrowsTheStack) {
  // this.addProperty("p", getter, null), where the getter pushes far more
  // values than the stack held and then returns o; `p instanceof C` reads
  // C only after the getter ran (ASan reports the old stack slot if it was
  // read through a reference).
  Actions getter;
  // Forty pushes of ten values each put 400 entries on the stack before the getter returns o.
  for (int i = 0; i < 40; ++i) getter.push({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  getter.push("o").op(Op::GetVariable).op(Op::Return);
  Actions a;
  // addProperty is called on this with the arguments 'p', the getter and null, so p gets the
  // getter and no setter. Reading p then runs the getter before C is read.
  a.defineFunction("C", {}, Actions())
      .push({"o", 0, "C"}).op(Op::NewObject).op(Op::SetVariable)
      .push(Push::null()).defineFunction("", {}, getter).push({"p", 3, "this"}).op(Op::GetVariable)
      .push("addProperty").op(Op::CallMethod).op(Op::Pop)
      .push("p").op(Op::GetVariable).push("C").op(Op::GetVariable).op(Op::InstanceOf).op(Op::Trace);
  swfbuild::Movie m;
  m.doAction(a).showFrame();
  install_builtin_classes();
  ActionStage s(m);
  s.play(1);
  EXPECT_EQ(s.traced(), "true");
}

TEST(Interpreter, ConstantPoolTextWithoutItsTerminatingZero) {
  // Two texts announced, the second cut off by the end of the action.
  Actions a;
  // The raw constant pool holds a count of two (bytes 2, 0), then the zero-terminated 'a', then
  // 'bc' with no terminating zero before the action ends.
  a.emit(0x88, {2, 0, 'a', 0, 'b', 'c'})
      .push(Push::constant(0)).op(Op::Trace).push(Push::constant(1)).op(Op::Trace);
  ActionStage s(movieWithCode(a));
  s.play(1);
  // The cut-off second entry traces as '<invalid>', while the first entry stays usable.
  EXPECT_EQ(s.traced(), "a|<invalid>");
  EXPECT_TRUE(s.loggedError("action buffer dict length exceeded"));
}

TEST(Interpreter, AScriptDoublingATextIsStoppedAtTheLengthLimit) {
  // s = "x"; loop: s = s + s; the text reaches the limit long before the
  // time budget, and the run stops there instead of exhausting memory.
  Actions a;
  // s starts as 'x' and each pass sets s to s + s, doubling its length 1, 2, 4 and so on. The
  // first 's' pushed stays below as the name for SetVariable.
  a.push({"s", "x"}).op(Op::SetVariable).label("loop")
      .push({"s", "s"}).op(Op::GetVariable).op(Op::PushDuplicate).op(Op::StringAdd)
      .op(Op::SetVariable).jump("loop");
  swfbuild::Movie m;
  m.doAction(a).showFrame()
      .doAction(Actions().push("s").op(Op::GetVariable).op(Op::StringLength).op(Op::Trace))
      .showFrame();
  ActionStage s(m);
  s.play(2);
  // Frame 1's script traces the length s had when the run was stopped, which must equal
  // base_string::MAX_LENGTH.
  EXPECT_EQ(s.traced(), std::to_string(base_string::MAX_LENGTH));
  EXPECT_TRUE(s.loggedError("made a text longer than"));
}

TEST(Interpreter, FrameJumpsFromCalledFrameScriptsStayBounded) {
  // Each frame's script steps back and forth, which queues both frames'
  // scripts for the next frame, and then calls its own frame again: every
  // queued script would queue hundreds more at the next frame.
  Actions a;
  // PrevFrame and NextFrame queue both frames' scripts for the next frame. Then Call with 1 runs a
  // frame script again, which queues the same steps once more.
  a.op(Op::PrevFrame).op(Op::NextFrame).push(1).op(Op::Call);
  swfbuild::Movie m;
  m.doAction(a).showFrame().doAction(a).showFrame();
  ActionStage s(m);
  s.play(4);
  EXPECT_TRUE(s.loggedError("frame scripts before its next frame"));
}

TEST(Interpreter, EndlessRecursionIsStoppedWithoutExhaustingTheStack) {
  Actions f;   // function f() { f(); }
  // f calls itself with no arguments and drops the result, so only a depth limit ends the chain.
  f.push({0, "f"}).op(Op::CallFunction).op(Op::Pop);
  Actions a;
  a.defineFunction("f", {}, f).push({0, "f"}).op(Op::CallFunction).op(Op::Pop).trace("after");
  swfbuild::Movie m;
  m.doAction(a).showFrame().doAction(Actions().trace("next frame")).showFrame();
  ActionStage s(m);
  s.play(2);
  // The run stops with the depth error before 'after' is traced, and the next frame's script still
  // runs.
  EXPECT_EQ(s.traced(), "next frame");
  EXPECT_TRUE(s.loggedError("nested calls deeper than"));
}

}  // namespace
}  // namespace swf::test
