// The AVM2 subset: each implemented instruction with its meaning, branches
// taken and not, and what stops a method (an instruction outside the
// subset, damaged operands, runaway recursion and loops).
#include <gtest/gtest.h>

#include <string>

#include "swf/abc/abc_runtime.h"
#include "swf/abc/as_3_function.h"
#include "swf/base/log.h"
#include "swf/vm/player.h"
#include "swfbuild/Abc.h"

namespace {

using namespace swfbuild;

// The callbacks are plain function pointers, so the captured text collects in these globals; SetUp
// empties them for each test.
std::string g_log;
std::string g_trace;
void capture_log(bool, const char* text) { g_log += text; }
// One line is added for each trace call.
void capture_trace(const char* text) { g_trace += text; g_trace += "\n"; }

class AbcRun : public ::testing::Test {
 protected:
  // The log and trace hooks are installed before the player is created, so all of its output is
  // captured.
  void SetUp() override {
    g_log.clear();
    g_trace.clear();
    swf::register_log_callback(capture_log);
    swf::set_abc_trace_output(capture_trace);
    p = new swf::player;
  }
  // Verbose tracing and both hooks are undone so later tests do not inherit them; the player's
  // heap is cleared while the fixture still holds it.
  void TearDown() override {
    swf::player::set_verbose_action(false);
    swf::set_abc_trace_output(nullptr);
    swf::register_log_callback(nullptr);
    if (p) p->clear_heap();
  }

  // Parses abc and runs method with this = the global object.
  swf::as_value run(const Abc& abc, uint32_t method, swf::as_environment* env = nullptr) {
    // Assembles the block and parses it into a fresh abc_def kept in the fixture, then runs its
    // scripts, which makes the classes they declare, and finally calls the method with the global
    // object as this, on the caller's environment when one is given so its stack can be checked
    // afterwards.
    EXPECT_TRUE(abc.ok()) << abc.error();
    Bytes b = abc.bytes();
    block = new swf::abc_def;
    EXPECT_TRUE(block->read(b.data(), int(b.size()), false));
    swf::abc_run_scripts(p.get(), block.get());
    swf::as_environment own(p.get());
    swf::as_value result;
    swf::fn_call call(&result, swf::as_value(p->get_global()), env ? env : &own, 0, -1);
    return swf::call_abc_method(block.get(), int(method), nullptr, call);
  }
  // One method made of code; the value it returns as text.
  std::string result_of(Abc& abc, AbcCode& code) {
    // Adds code as a method with no parameters and runs it; the value it returns is given as text.
    uint32_t m = abc.method({}, code);
    return run(abc, m).to_string();
  }

  swf::gc_ptr<swf::player> p;
  swf::gc_ptr<swf::abc_def> block;
};

TEST_F(AbcRun, ValuesAndArithmetic) {
  struct Case {
    const char* what;
    void (*code)(AbcCode&);
    const char* expected;
  } cases[] = {
      {"pushbyte is signed", [](AbcCode& c) { c.pushByte(-5).returnValue(); }, "-5"},
      {"pushshort is signed", [](AbcCode& c) { c.pushShort(-300).returnValue(); }, "-300"},
      {"pushint", [](AbcCode& c) { c.pushInt(123456789).returnValue(); }, "123456789"},
      {"pushdouble", [](AbcCode& c) { c.pushDouble(0.25).returnValue(); }, "0.25"},
      {"pushstring", [](AbcCode& c) { c.pushString("text").returnValue(); }, "text"},
      {"pushtrue", [](AbcCode& c) { c.pushTrue().returnValue(); }, "true"},
      {"pushfalse", [](AbcCode& c) { c.pushFalse().returnValue(); }, "false"},
      {"pushnull", [](AbcCode& c) { c.pushNull().returnValue(); }, "null"},
      {"returnvoid gives undefined", [](AbcCode& c) { c.pushByte(1).pop().returnVoid(); }, "undefined"},
      {"pop drops the top", [](AbcCode& c) { c.pushByte(1).pushByte(2).pop().returnValue(); }, "1"},
      {"dup copies the top",
       [](AbcCode& c) { c.pushByte(3).dup().op(AbcOp::Multiply).returnValue(); }, "9"},
      {"add numbers", [](AbcCode& c) { c.pushByte(2).pushDouble(0.5).op(AbcOp::Add).returnValue(); }, "2.5"},
      {"add joins text",
       [](AbcCode& c) { c.pushString("a").pushByte(1).op(AbcOp::Add).returnValue(); }, "a1"},
      {"multiply", [](AbcCode& c) { c.pushByte(-4).pushByte(6).op(AbcOp::Multiply).returnValue(); }, "-24"},
      {"equals same", [](AbcCode& c) { c.pushByte(7).pushInt(7).op(AbcOp::Equals).returnValue(); }, "true"},
      {"equals compares types first",
       [](AbcCode& c) { c.pushByte(1).pushString("1").op(AbcOp::Equals).returnValue(); }, "false"},
      {"lessthan numbers", [](AbcCode& c) { c.pushByte(1).pushByte(2).op(AbcOp::LessThan).returnValue(); }, "true"},
      {"lessthan text",
       [](AbcCode& c) { c.pushString("b").pushString("a").op(AbcOp::LessThan).returnValue(); }, "false"},
      {"not", [](AbcCode& c) { c.pushByte(0).op(AbcOp::Not).returnValue(); }, "true"},
      {"convert_i truncates", [](AbcCode& c) { c.pushDouble(-3.7).op(AbcOp::ConvertI).returnValue(); }, "-3"},
      {"convert_i wraps", [](AbcCode& c) { c.pushDouble(4294967297.0).op(AbcOp::ConvertI).returnValue(); }, "1"},
      {"coerce changes nothing", [](AbcCode& c) { c.pushByte(5).coerce("String").returnValue(); }, "5"},
      {"coerce_s makes text", [](AbcCode& c) {
         // coerce_s turns 5 into text, so the Add that follows joins "5" and "x" instead of adding
         // numbers.
         c.pushByte(5).op(AbcOp::CoerceS).pushString("x").op(AbcOp::Add).returnValue(); }, "5x"},
      {"coerce_s keeps null", [](AbcCode& c) { c.pushNull().op(AbcOp::CoerceS).returnValue(); }, "null"},
      {"locals", [](AbcCode& c) {
         // Locals 1 and 5 are written and read back independently: 9 + 8 = 17.
         c.pushByte(9).setLocal(1).pushByte(8).setLocal(5).getLocal(1).getLocal(5).op(AbcOp::Add)
             .returnValue(); }, "17"},
      {"inclocal_i", [](AbcCode& c) { c.pushDouble(1.9).setLocal(2).incLocalI(2).getLocal(2).returnValue(); }, "2"},
      {"scope stack", [](AbcCode& c) {
         // getScopeObject(0) reads the bottom entry of the scope stack, "outer", not the most
         // recent push.
         c.pushString("outer").pushScope().pushString("inner").pushScope().getScopeObject(0)
             .popScope().popScope().returnValue(); }, "outer"},
      {"newarray and getproperty", [](AbcCode& c) {
         // The array [4, 5] has length 2, and element "1" is 5, so the sum is 7.
         c.pushByte(4).pushByte(5).newArray(2).setLocal(1).getLocal(1).getProperty("length")
             .getLocal(1).getProperty("1").op(AbcOp::Add).returnValue(); }, "7"},
      {"setproperty then getproperty", [](AbcCode& c) {
         // Local 0 is this, which run sets to the global object, so the property is stored on the
         // global.
         c.getLocal(0).pushString("v").setProperty("stored").getLocal(0).getProperty("stored")
             .returnValue(); }, "v"},
      {"initproperty then getlex", [](AbcCode& c) {
         // findProperty and initProperty define "made" on the global, where getLex then finds it.
         c.findProperty("made").pushByte(12).initProperty("made").getLex("made").returnValue(); }, "12"},
  };
  // Each case gets its own Abc and AbcCode, so no constants or methods are shared between cases.
  for (const Case& k : cases) {
    Abc abc;
    AbcCode code(abc);
    k.code(code);
    EXPECT_EQ(result_of(abc, code), k.expected) << k.what;
  }
  // No case may write an error line to the log.
  EXPECT_EQ(g_log.find("error"), std::string::npos) << g_log;
}

// IfTrue and IfFalse pop one value; IfNe pops two, and b is pushed only when push_two is set.
TEST_F(AbcRun, BranchesTakenAndNotTaken) {
  struct Case {
    AbcOp op;
    bool push_two;
    int a, b;
    const char* expected;
  } cases[] = {
      {AbcOp::IfTrue, false, 1, 0, "taken"},    {AbcOp::IfTrue, false, 0, 0, "fell"},
      {AbcOp::IfFalse, false, 0, 0, "taken"},   {AbcOp::IfFalse, false, 1, 0, "fell"},
      {AbcOp::IfNe, true, 1, 2, "taken"},       {AbcOp::IfNe, true, 3, 3, "fell"},
  };
  for (const Case& k : cases) {
    Abc abc;
    AbcCode code(abc);
    code.pushByte(int8_t(k.a));
    if (k.push_two) code.pushByte(int8_t(k.b));
    // Falling through returns "fell"; jumping to label "yes" returns "taken".
    code.branch(k.op, "yes").pushString("fell").returnValue().label("yes").pushString("taken").returnValue();
    EXPECT_EQ(result_of(abc, code), k.expected) << int(k.op) << " " << k.a << " " << k.b;
  }
}

TEST_F(AbcRun, BackwardBranchLoops) {
  // local1 counts to 5 with a loop closed by iftrue.
  Abc abc;
  AbcCode code(abc);
  // local1 counts 1, 2, 3, 4, 5; at 5 the test 5 < 5 is false, so the loop falls through and
  // returns 5.
  code.pushByte(0).setLocal(1).label("loop").incLocalI(1).getLocal(1).pushByte(5)
      .op(AbcOp::LessThan).ifTrue("loop").getLocal(1).returnValue();
  EXPECT_EQ(result_of(abc, code), "5");
}

TEST_F(AbcRun, ActionTraceReportsInstructionsAndBranches) {
  swf::player::set_verbose_action(true);
  Abc abc;
  AbcCode code(abc);
  // Each branch targets the very next instruction, so both the taken and the not-taken lines
  // appear while the code runs straight through.
  code.pushTrue().ifTrue("a").label("a").pushFalse().ifTrue("b").label("b").getLex("trace")
      .coerce("Object").pop().returnVoid();
  uint32_t m = abc.method({}, code);
  run(abc, m);
  // Only these fragments are looked for; other trace lines may appear between them.
  for (const char* line : {"\nEX: call method #0\n", "EX: iftrue\t taken\n", "EX: iftrue\t not taken\n",
                           "EX: getlex\t trace, value=<function", "EX: coerce : Object todo\n",
                           "EX: ended #0.\n\n"})
    EXPECT_NE(g_log.find(line), std::string::npos) << line << "\n" << g_log;
}

TEST_F(AbcRun, UnimplementedInstructionStopsOnlyItsMethod) {
  // inner: sets "before", then subtract, then would set "after".
  Abc abc;
  AbcCode inner(abc);
  // The Subtract sits between the two property writes, so only "before" should be set when the
  // method stops.
  inner.findProperty("before").pushByte(1).setProperty("before")
      .pushByte(5).pushByte(3).op(AbcOp::Subtract)
      .findProperty("after").pushByte(1).setProperty("after").pushByte(2).returnValue();
  uint32_t innerIndex = abc.method({}, inner);
  // outer calls inner through a global, then carries on.
  AbcCode outer(abc);
  outer.findPropStrict("inner").callProperty("inner", 0).setLocal(1)
      .findProperty("outerDone").pushTrue().setProperty("outerDone").getLocal(1).returnValue();
  uint32_t outerIndex = abc.method({}, outer);
  Bytes b = abc.bytes();
  block = new swf::abc_def;
  ASSERT_TRUE(block->read(b.data(), int(b.size()), false));
  // No script defines inner, so a function object wrapping its method index is placed on the
  // global for callProperty to find.
  p->get_global()->set_member("inner", swf::as_value(new swf::as_3_function(p.get(), block.get(), int(innerIndex), nullptr)));
  swf::as_environment env(p.get());
  swf::as_value result;
  swf::fn_call call(&result, swf::as_value(p->get_global()), &env, 0, -1);
  swf::as_value r = swf::call_abc_method(block.get(), int(outerIndex), nullptr, call);
  // inner gives undefined, outer still stores it and sets outerDone, and then returns that
  // undefined; the stopped method leaves nothing on the shared stack.
  EXPECT_TRUE(r.is_undefined()) << r.to_string();
  EXPECT_NE(g_log.find("TODO opcode 0xA1\n"), std::string::npos) << g_log;
  swf::as_value v;
  EXPECT_TRUE(p->get_global()->get_member("before", &v));
  EXPECT_FALSE(p->get_global()->get_member("after", nullptr));
  EXPECT_TRUE(p->get_global()->get_member("outerDone", &v) && v.to_bool());
  EXPECT_EQ(env.stack_size(), 0);
}

TEST_F(AbcRun, StackLeftOverIsReportedAndCut) {
  Abc abc;
  AbcCode code(abc);
  // Two values are left on exit; the log reports entry size 1 against exit size 3, and the extra
  // values are cut, so only the caller's value remains.
  code.pushByte(1).pushByte(2).returnVoid();
  uint32_t m = abc.method({}, code);
  swf::as_environment env(p.get());
  env.push(swf::as_value("caller's"));
  run(abc, m, &env);
  EXPECT_NE(g_log.find("error: stack size on exit must be same as on entry, 1:3 \n"), std::string::npos) << g_log;
  ASSERT_EQ(env.stack_size(), 1);
  EXPECT_STREQ(env.top(0).to_string(), "caller's");
}

TEST_F(AbcRun, PopsNeverReachTheCallersValues) {
  Abc abc;
  AbcCode code(abc);
  // The two pops meet an empty stack of the method's own and do not remove the caller's value
  // below it.
  code.pop().pop().pushByte(1).returnValue();
  uint32_t m = abc.method({}, code);
  swf::as_environment env(p.get());
  env.push(swf::as_value("caller's"));
  EXPECT_STREQ(run(abc, m, &env).to_string(), "1");
  ASSERT_EQ(env.stack_size(), 1);
  EXPECT_STREQ(env.top(0).to_string(), "caller's");
}

TEST_F(AbcRun, CallsArgumentsAndTrace) {
  // twice(x) = x * 2, called through a global; trace goes to the output.
  Abc abc;
  // twice takes one parameter, read as local 1, and multiplies it by 2.
  uint32_t twice = abc.method({1, "twice"}, AbcCode(abc).getLocal(1).pushByte(2).op(AbcOp::Multiply).returnValue());
  AbcCode main(abc);
  // trace gets two arguments, which come out joined by a space as one line.
  main.findPropStrict("trace").pushString("x is").pushByte(21).callPropVoid("trace", 2)
      .findPropStrict("twice").pushByte(21).callProperty("twice", 1).returnValue();
  uint32_t m = abc.method({}, main);
  Bytes b = abc.bytes();
  block = new swf::abc_def;
  ASSERT_TRUE(block->read(b.data(), int(b.size()), false));
  swf::abc_run_scripts(p.get(), block.get());
  p->get_global()->set_member("twice", swf::as_value(new swf::as_3_function(p.get(), block.get(), int(twice), nullptr)));
  swf::as_environment env(p.get());
  swf::as_value result;
  swf::fn_call call(&result, swf::as_value(p->get_global()), &env, 0, -1);
  // twice(21) gives 42.
  EXPECT_STREQ(swf::call_abc_method(block.get(), int(m), nullptr, call).to_string(), "42");
  EXPECT_EQ(g_trace, "x is 21\n");
}

TEST_F(AbcRun, ClassesConstructWithBaseInitialisersAndMethods) {
  // Base sets "a"; Derived calls constructsuper, then sets "b" from its
  // argument; its method sum adds them. A script creates both classes.
  Abc abc;
  // Base's initialiser sets a = 1 on the new instance.
  uint32_t baseInit = abc.method({}, AbcCode(abc).getLocal(0).pushByte(1).setProperty("a").returnVoid());
  uint32_t empty = abc.method({}, AbcCode(abc).returnVoid());
  AbcClass base;
  base.name = "Base";
  base.iinit = baseInit;
  base.cinit = empty;
  uint32_t baseIndex = abc.addClass(base);
  // Derived's initialiser runs Base's through constructSuper and then sets b from its argument, so
  // Derived(41).sum() is 1 + 41 = 42.
  uint32_t derivedInit = abc.method({1, "Derived"}, AbcCode(abc).getLocal(0).constructSuper(0)
                                                .getLocal(0).getLocal(1).setProperty("b").returnVoid());
  uint32_t sum = abc.method({}, AbcCode(abc).getLocal(0).getProperty("a").getLocal(0).getProperty("b")
                                        .op(AbcOp::Add).returnValue());
  AbcClass derived;
  derived.name = "Derived";
  derived.superName = "Base";
  derived.iinit = derivedInit;
  derived.cinit = empty;
  derived.instanceTraits = {AbcTrait::method("sum", sum)};
  uint32_t derivedIndex = abc.addClass(derived);
  AbcCode script(abc);
  // The global is pushed as a scope; Base is made with a null base, then Derived with the Base
  // class fetched by getLex as its base.
  script.getLocal(0).pushScope()
      .findProperty("Base").pushNull().newClass(baseIndex).initProperty("Base")
      .findProperty("Derived").getLex("Base").newClass(derivedIndex).initProperty("Derived")
      .returnVoid();
  uint32_t scriptInit = abc.method({}, script);
  abc.addScript(scriptInit, {AbcTrait::classSlot("Base", baseIndex), AbcTrait::classSlot("Derived", derivedIndex)});
  AbcCode main(abc);
  main.findPropStrict("Derived").pushByte(41).constructProp("Derived", 1).callProperty("sum", 0).returnValue();
  uint32_t m = abc.method({}, main);
  EXPECT_STREQ(run(abc, m).to_string(), "42");
  swf::as_class* cls = swf::abc_find_class(p.get(), block.get(), "Derived");
  ASSERT_TRUE(cls);
  EXPECT_STREQ(cls->to_string(), "[class Derived]");
  // The base link must point at the very class object that was registered for Base.
  EXPECT_EQ(cls->get_base(), swf::abc_find_class(p.get(), block.get(), "Base"));
}

TEST_F(AbcRun, DeclaredClassesAreMadeWithoutScriptCode) {
  // The script only returns: the classes its traits declare are created
  // for it, the base first, whatever order they are listed in.
  Abc abc;
  uint32_t empty = abc.method({}, AbcCode(abc).returnVoid());
  AbcClass base{"Base", "", 1, empty, empty, {}, {}};
  uint32_t baseIndex = abc.addClass(base);
  AbcClass derived{"Derived", "Base", 1, empty, empty, {}, {}};
  uint32_t derivedIndex = abc.addClass(derived);
  // Derived is listed before its base, yet the base is expected to be made first.
  abc.addScript(empty, {AbcTrait::classSlot("Derived", derivedIndex), AbcTrait::classSlot("Base", baseIndex)});
  run(abc, empty);
  swf::as_class* d = swf::abc_find_class(p.get(), block.get(), "Derived");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->get_base(), swf::abc_find_class(p.get(), block.get(), "Base"));
}

TEST_F(AbcRun, AClassWithoutANameIsNeitherRegisteredNorFound) {
  // A class whose name is empty would sit on the global object under the
  // empty name and answer every lookup of an empty class name (a SymbolClass
  // entry without a name would make it the document class).
  Abc abc;
  uint32_t empty = abc.method({}, AbcCode(abc).returnVoid());
  // The unnamed class is added to the block, but no script trait names it.
  abc.addClass(AbcClass{"", "", 1, empty, empty, {}, {}});
  uint32_t named = abc.addClass(AbcClass{"Named", "", 1, empty, empty, {}, {}});
  abc.addScript(empty, {AbcTrait::classSlot("Named", named)});
  run(abc, empty);
  EXPECT_FALSE(swf::abc_find_class(p.get(), block.get(), ""));
  // Nothing may be stored on the global under the empty name.
  EXPECT_FALSE(p->get_global()->get_own_member(swf::base_stringi(""), nullptr));
  EXPECT_TRUE(swf::abc_find_class(p.get(), block.get(), "Named"));
}

TEST_F(AbcRun, RecursionAndEndlessLoopsEnd) {
  // A class whose constructor constructs itself, a self-based class made by
  // declaration, and a loop that never exits: each ends with an error.
  Abc abc;
  // Again's initialiser constructs Again again, and Again names itself as its own base.
  uint32_t selfInit = abc.method({}, AbcCode(abc).findPropStrict("Again").constructProp("Again", 0).pop().returnVoid());
  uint32_t empty = abc.method({}, AbcCode(abc).returnVoid());
  AbcClass again{"Again", "Again", 1, selfInit, empty, {}, {}};
  uint32_t againIndex = abc.addClass(again);
  abc.addScript(empty, {AbcTrait::classSlot("Again", againIndex)});
  AbcCode forever(abc);
  forever.label("top").pushTrue().ifTrue("top").returnVoid();
  uint32_t loop = abc.method({}, forever);
  AbcCode main(abc);
  main.findPropStrict("Again").constructProp("Again", 0).pop().returnVoid();
  uint32_t m = abc.method({}, main);
  // Constructing Again must end with a "nested too deeply" error rather than endless recursion.
  run(abc, m);
  EXPECT_NE(g_log.find("nested too deeply"), std::string::npos) << g_log;
  g_log.clear();
  // The loop method never exits by itself; it must end with an "instruction limit" error.
  run(abc, loop);
  EXPECT_NE(g_log.find("instruction limit"), std::string::npos) << g_log;
}

TEST_F(AbcRun, DamagedOperandsStopTheMethod) {
  struct Case {
    const char* what;
    Bytes code;
  } cases[] = {
      {"string index out of range", {0x2C, 0x7F, 0x48}},
      {"operand past the end", {0x2C}},
      {"branch outside the code", {0x26, 0x11, 0x00, 0x10, 0x00}},
      {"branch before the code", {0x26, 0x11, 0xF0, 0xFF, 0xFF}},
      {"class index out of range", {0x20, 0x58, 0x09}},
      {"multiname out of range", {0x5D, 0x40}},
      {"more arguments than values", {0x20, 0x46, 0x01, 0x05}},
  };
  // Each case starts with a fresh log and a fresh Abc; the raw bytes become the method's code,
  // which must return undefined, log "stopped at" and leave the caller's stack empty.
  for (const Case& k : cases) {
    g_log.clear();
    Abc abc;
    abc.qname("x");
    AbcCode code(abc);
    code.raw(k.code);
    uint32_t m = abc.method({}, code);
    swf::as_environment env(p.get());
    EXPECT_TRUE(run(abc, m, &env).is_undefined()) << k.what;
    EXPECT_NE(g_log.find("stopped at"), std::string::npos) << k.what << ": " << g_log;
    EXPECT_EQ(env.stack_size(), 0) << k.what;
  }
}

}  // namespace
