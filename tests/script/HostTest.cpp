// The Lua host: result codes, error routing, script files, references,
// the call protocol and coroutines.
#include "ScriptFixture.h"

#include "script/GameScript.h"
#include "script/ScriptFunction.h"

namespace {

using Host = ScriptFixture;

// Chunk result codes are 0 for success, 1 for a runtime error and 2 for a syntax error. An empty
// chunk succeeds.
TEST_F(Host, ResultCodesOfChunks) {
    struct Case {
        const char* code;
        int32_t expected;
    } cases[] = {
        {"x = 1", 0},
        {"error('boom')", 1},
        {"x = = 1", 2},
        {"", 0},
        {"local t = nil; t.field = 1", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    // A null chunk counts as a syntax error, and exec_string returns the same codes to scripts,
    // with nil treated like null.
    EXPECT_EQ(script::execString(nullptr), 2);
    EXPECT_EQ(number("exec_string('x = = 1')"), 2);
    EXPECT_EQ(number("exec_string('error(1)')"), 1);
    EXPECT_EQ(number("exec_string(nil)"), 2);
}

// With type checking on, a nil chunk raises a standard bad-argument error instead of returning 2.
TEST_F(Host, ExecStringOfNilRaisesWithTypeChecking) {
    run("enableScriptTypeCheck(true)");
    std::string message = errorOf("exec_string(nil)");
    EXPECT_NE(message.find("bad argument #1 to 'exec_string' (string expected, got nil)"), std::string::npos)
        << message;
}

// Unreadable text gives code 2 and a console report, and must leave nothing on the stack.
TEST_F(Host, GarbageTextIsReportedNotFatal) {
    const char garbage[] = "\x01\x02\xff\xfe }}}] local = = end end \x1b";
    EXPECT_EQ(script::execBuffer(garbage, sizeof garbage - 1, "garbage"), 2);
    // A binary-looking chunk that is not a valid one is refused as well.
    EXPECT_EQ(script::execBuffer("\x1bLua\x51\x00\x01", 7, "bin"), 2);
    // One report per refused buffer. Their chunk name is the name passed in.
    ASSERT_EQ(console.size(), 2u);
    EXPECT_NE(console[0].find("[string \"garbage\"]:1:"), std::string::npos) << console[0];
    EXPECT_EQ(script::stackTop(), 0);
}

// When _ALERT is a Lua function, it receives the error text and the console gets nothing.
TEST_F(Host, ErrorsGoToAlertWhenItIsAFunction) {
    run("messages = {} function _ALERT(m) messages[#messages + 1] = m end");
    EXPECT_EQ(run("x = = 1"), 2);
    EXPECT_EQ(number("#messages"), 1);
    EXPECT_NE(text("messages[1]").find("unexpected symbol near '='"), std::string::npos);
    EXPECT_TRUE(console.empty());
}

// When _ALERT is any other value, the message is written to stderr with a trailing newline.
TEST_F(Host, ErrorsGoToStderrWhenAlertIsNotAFunction) {
    run("_ALERT = 5");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("error('plain failure')"), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("plain failure\n"), std::string::npos);
    EXPECT_EQ(script::stackTop(), 0);
}

// An error raised inside _ALERT is itself reported on stderr, and the failed chunk still returns
// 1.
TEST_F(Host, FailingAlertDoesNotEndTheProcess) {
    run("function _ALERT(m) error('alert broke') end");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("error('first')"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("alert broke"), std::string::npos);
}

// With no _ALERT set by the script, errors reach the console.
TEST_F(Host, EngineAlertWritesToTheConsole) {
    EXPECT_EQ(run("error('to the console')"), 1);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].find("to the console"), std::string::npos);
}

// Files that compiled or failed to parse are listed once, in the order they were first used. A
// missing file (4) and a null name (3) are not listed. Running b, a, b leaves order "bab".
TEST_F(Host, CompiledFileListKeepsFirstUseOrder) {
    files["a.lua"] = "order = (order or '') .. 'a'";
    files["b.lua"] = "order = (order or '') .. 'b'";
    files["bad.lua"] = "this is not lua";
    files["empty.lua"] = "";
    EXPECT_EQ(script::compileScriptFile("b.lua"), 0);
    EXPECT_EQ(script::compileScriptFile("a.lua"), 0);
    EXPECT_EQ(script::compileScriptFile("b.lua"), 0);
    EXPECT_EQ(script::compileScriptFile("missing.lua"), 4);
    EXPECT_EQ(script::compileScriptFile("bad.lua"), 2);
    EXPECT_EQ(script::compileScriptFile("empty.lua"), 0);
    EXPECT_EQ(script::compileScriptFile(nullptr), 3);
    std::vector<std::string> expected{"b.lua", "a.lua", "bad.lua", "empty.lua"};
    EXPECT_EQ(script::compiledFiles(), expected);
    EXPECT_EQ(text("order"), "bab");

    // Recompiling runs every listed file again in list order (b, a, bad, empty), appending "ba".
    // It reports false because bad.lua still fails.
    EXPECT_FALSE(script::recompileScriptFiles());   // bad.lua still fails
    EXPECT_EQ(text("order"), "babba");
    files["bad.lua"] = "";
    // Once bad.lua is empty every file runs, so the call gives true. From a script it returns 1.
    EXPECT_TRUE(script::recompileScriptFiles());
    EXPECT_EQ(number("recompileScriptFiles()"), 1);
}

// From scripts, compileScriptFile gives 1 or 0 rather than the host's codes. exec_script and
// exec_buffer run code without adding to the compiled list, and exec_buffer(42) is ignored.
TEST_F(Host, CompileScriptFileFromScripts) {
    files["ok.lua"] = "loaded = true";
    EXPECT_EQ(number("compileScriptFile('ok.lua')"), 1);
    EXPECT_EQ(number("compileScriptFile('nope.lua')"), 0);
    EXPECT_EQ(number("compileScriptFile()"), 0);   // looks for "SomeFile"
    run("exec_script('ok.lua') exec_buffer(42) exec_buffer('buffered = 1')");
    EXPECT_EQ(number("buffered"), 1);
    std::vector<std::string> expected{"ok.lua"};
    EXPECT_EQ(script::compiledFiles(), expected);
    // Chunk names are the file names as given.
    files["err.lua"] = "\nerror('here')";
    script::compileScriptFile("err.lua");
    ASSERT_FALSE(console.empty());
    // Runtime errors carry the file name as chunk name and the line in that file, here 2 after the
    // leading newline.
    EXPECT_NE(console.back().find("[string \"err.lua\"]:2: here"), std::string::npos) << console.back();
}

// Calling a missing global reports one console line and returns. callFuncByName from a script
// passes no argument, so greeting becomes nil.
TEST_F(Host, CallingAnUndefinedGlobalReportsAndReturns) {
    script::callFuncByName("no_such_function");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].find("attempt to call a nil value"), std::string::npos);
    run("function greet(s) greeting = s end");
    script::callFuncByNameWithString("greet", "hello");
    EXPECT_EQ(text("greeting"), "hello");
    run("callFuncByName('greet')");
    EXPECT_EQ(text("tostring(greeting)"), "nil");
}

// A function that fails on every frame would flood the console with the
// same line: each distinct message is reported once, and the function is
// still called every time.
TEST_F(Host, FunctionThatErrorsEveryCallIsReportedOncePerMessage) {
    // Six calls give only two distinct messages, so the console gets two lines while calls reaches
    // 6.
    run("calls = 0 function update_frame(dt) calls = calls + 1 error('frame ' .. dt) end");
    int ref = script::getGlobalFunctionRef("update_frame");
    ASSERT_NE(ref, script::kNoRef);
    for (double dt : {0.25, 0.25, 0.25, 0.5, 0.25, 0.5})
        script::callNumber(ref, dt);
    // The reference is released here, once the calls are done.
    script::releaseRef(ref);
    EXPECT_EQ(number("calls"), 6);
    ASSERT_EQ(console.size(), 2u);
    EXPECT_NE(console[0].find("frame 0.25"), std::string::npos) << console[0];
    EXPECT_NE(console[1].find("frame 0.5"), std::string::npos) << console[1];
    EXPECT_EQ(script::stackTop(), 0);
}

// Errors keep the stack they were raised on, for the developer log and
// for start-up reports.
TEST_F(Host, ErrorsKeepTheirTraceback) {
    // runStartScript keeps the message and traceback for its caller instead of reporting. A syntax
    // error keeps a message but no trace, and a missing file gives EXEC_NOT_FOUND.
    files["deep.lua"] = "function inner() error('deep trouble') end\nfunction outer() inner() end\nouter()\n";
    EXPECT_EQ(script::runStartScript("deep.lua"), script::EXEC_RUNTIME_ERROR);
    EXPECT_TRUE(console.empty());   // left to the caller to report
    EXPECT_NE(script::lastErrorMessage().find("[string \"deep.lua\"]:1: deep trouble"), std::string::npos);
    EXPECT_NE(script::lastErrorTrace().find("stack traceback:\n\t[C]: in function 'error'\n"
                                            "\t[string \"deep.lua\"]:1: in function 'inner'\n"
                                            "\t[string \"deep.lua\"]:2: in function 'outer'\n"
                                            "\t[string \"deep.lua\"]:3: in main chunk"),
              std::string::npos)
        << script::lastErrorTrace();
    files["bad.lua"] = "x = = 1";
    EXPECT_EQ(script::runStartScript("bad.lua"), script::EXEC_SYNTAX_ERROR);
    EXPECT_NE(script::lastErrorMessage().find("bad.lua"), std::string::npos);
    EXPECT_EQ(script::lastErrorTrace(), "");
    EXPECT_EQ(script::runStartScript("missing.lua"), script::EXEC_NOT_FOUND);
}

// True only for names whose global value is a function. A non-function value, an unset name and a
// null name all give false.
TEST_F(Host, OptionalHooksAreFunctionsOrAbsent) {
    run("on_shutdown = 5 function ids_fail() end");
    EXPECT_FALSE(script::isGlobalFunction("on_shutdown"));
    EXPECT_TRUE(script::isGlobalFunction("ids_fail"));
    EXPECT_FALSE(script::isGlobalFunction("ids_warning"));
    EXPECT_FALSE(script::isGlobalFunction(nullptr));
}

// `require` reads the game's modules through the file source: a dotted
// name is a folder path first, then the bare file name.
TEST_F(Host, RequireFindsModulesInTheGamesFiles) {
    // The folder key uses a backslash, so 'rooms.hall' becomes rooms\hall.lua. 'rooms.cellar' has
    // no such path and falls back to cellar.lua.
    files["tools.lua"] = "return { answer = 42 }";
    files["rooms\\hall.lua"] = "return 'hall by path'";
    files["cellar.lua"] = "return 'cellar by bare name'";
    files["broken.lua"] = "return {";
    EXPECT_EQ(number("require('tools').answer"), 42);
    EXPECT_EQ(text("require('rooms.hall')"), "hall by path");
    EXPECT_EQ(text("require('rooms.cellar')"), "cellar by bare name");
    // A second require returns the same cached table rather than loading the file again.
    EXPECT_EQ(text("tostring(require('tools') == require('tools'))"), "true");
    EXPECT_EQ(text("select(2, pcall(require, 'nowhere')):match(\"no file 'nowhere.lua' in the game's files\") or ''"),
              "no file 'nowhere.lua' in the game's files");
    EXPECT_EQ(text("select(2, pcall(require, 'broken')):match(\"error loading module 'broken' from 'broken.lua'\") or ''"),
              "error loading module 'broken' from 'broken.lua'");
}

// protectedCall drops every result, even three of them. protectedCallKeep leaves results above the
// saved level for the caller to read and then trim.
TEST_F(Host, ProtectedCallLeavesAnEmptyFrame) {
    run("function many() return 1, 2, 3 end function one(x) return x * 2 end");
    script::getGlobal("many");
    script::protectedCall(0);
    EXPECT_EQ(script::stackTop(), 0);

    int level = script::stackTop();
    script::getGlobal("one");
    script::pushNumber(21);
    EXPECT_TRUE(script::protectedCallKeep(1));
    EXPECT_EQ(lua_tonumber(L(), -1), 42);
    script::setStackTop(level);
    EXPECT_EQ(script::stackTop(), 0);

    // Nothing to call: reported, frame still sane.
    script::pushNil();
    script::protectedCall(0);
    EXPECT_EQ(script::stackTop(), 0);
    EXPECT_EQ(console.size(), 1u);
}

// A non-function global gives kNoRef from getGlobalFunctionRef. A duplicate stays valid after the
// original is released. kNoRef can be released, and pushes as nil.
TEST_F(Host, References) {
    run("value = 'v' fn = function(a, b) return a + b end");
    EXPECT_EQ(script::getGlobalRef("absent"), script::kNoRef);
    EXPECT_EQ(script::getGlobalFunctionRef("value"), script::kNoRef);
    int ref = script::getGlobalRef("value");
    ASSERT_NE(ref, script::kNoRef);
    int copy = script::dupRef(ref);
    script::releaseRef(ref);
    script::pushRef(copy);
    EXPECT_STREQ(lua_tostring(L(), -1), "v");
    script::setStackTop(0);
    script::releaseRef(copy);
    script::releaseRef(script::kNoRef);
    script::pushRef(script::kNoRef);
    EXPECT_TRUE(lua_isnil(L(), -1));
    script::setStackTop(0);
    script::pushNumber(5);
    // popRef takes the value from the stack. Nil yields kNoRef, yet it is still popped, so the
    // stack ends empty.
    EXPECT_NE(script::popRef(), script::kNoRef);
    script::pushNil();
    EXPECT_EQ(script::popRef(), script::kNoRef);
    EXPECT_EQ(script::stackTop(), 0);
}

// A handle to a missing function reports one console line when called, instead of raising.
TEST_F(Host, FunctionHandles) {
    run("function add(a, b) return a + b end function note(s) noted = s end");
    script::Function<int> add("add");
    EXPECT_TRUE(add.bound());
    EXPECT_EQ(add(2, 3), 5);
    script::Function<void> note("note");
    note("hi");
    EXPECT_EQ(text("noted"), "hi");
    script::Function<void> missing("missing");
    EXPECT_FALSE(missing.bound());
    missing();
    EXPECT_EQ(console.size(), 1u);
    // A handle outliving its state releases nothing into the next one.
    script::shutdown();
    ASSERT_TRUE(script::init());
    // After shutdown and init the old handle is unbound. Resetting it must not touch the new
    // state's stack.
    EXPECT_FALSE(add.bound());
    add.reset();
    EXPECT_EQ(script::stackTop(), 0);
}

// Walks every global name from first to last. Count passing 20 shows the standard globals are
// included, and the walk must leave the stack empty.
TEST_F(Host, GlobalsAndNameWalk) {
    script::setGlobalNumber("answer", 42);
    EXPECT_EQ(number("answer"), 42);
    script::pushString("s");
    script::setGlobal("str");
    run("_G[1] = 'numeric key'");
    bool sawAnswer = false;
    int count = 0;
    for (const char* name = script::firstGlobalName(); name; name = script::nextGlobalName(), ++count)
        sawAnswer = sawAnswer || std::string(name) == "answer";
    EXPECT_TRUE(sawAnswer);
    EXPECT_GT(count, 20);
    EXPECT_EQ(script::stackTop(), 0);
}

TEST_F(Host, StandardLibrariesAndPlutoAreOpen) {
    EXPECT_TRUE(truth("type(io) == 'table' and type(os) == 'table' and type(debug) == 'table'"));
    EXPECT_TRUE(truth("type(package) == 'table' and type(coroutine) == 'table'"));
    EXPECT_TRUE(truth("type(pluto.persist) == 'function' and type(pluto.unpersist) == 'function'"));
}

// Each chunk returns three values. If results stayed on the stack, 10000 runs would leave it far
// above zero.
TEST_F(Host, ChunkResultsDoNotPileUp) {
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(run("return 1, 2, 3"), 0);
    EXPECT_EQ(script::stackTop(), 0);
}

// Entries print one per line as 'key=value;'. Strings are quoted, numeric keys are printed with
// four decimals, nested tables are flattened as 'inner.k', and functions print as a bare key. The
// self reference must not loop.
TEST_F(Host, PrintTableFormatsEntries) {
    run("t = {flag = true, n = 2.5, s = 'x', [3] = false, inner = {k = 1}, f = print}"
        " t.self = t printTable(t)");
    std::vector<std::string> expected{"flag=true;", "n=2.5;", "s=\"x\";", "3.0000=false;",
                                      "inner.k=1;", "f"};
    for (const std::string& line : expected)
        EXPECT_NE(std::find(console.begin(), console.end(), line), console.end()) << line;
    console.clear();
    run("printTable(_G)");   // skips the library tables, terminates
    // No key from the string library may show up when the globals table is printed.
    for (const std::string& line : console)
        EXPECT_EQ(line.rfind("string.", 0), std::string::npos) << line;
}

}  // namespace
