// The Lua host: one interpreter state for all game logic.
//
// Engine code talks to scripts through this header: start and close the
// host, run chunks and script files, keep registry references to script
// values and call them with the call protocol below.
//
// Call protocol (every engine caller of a script function):
//     script::pushRef(ref);            // the function
//     script::pushNumber(dt);          // its arguments
//     script::protectedCall(1);        // errors go to the debug console
// or, to read a result:
//     int level = script::stackTop();
//     script::pushRef(ref); ...; script::protectedCallKeep(n);
//     ... read index -1 ...;
//     script::setStackTop(level);
// callNumber() below wraps the first form for the per-frame call.
//
// What the application root calls:
//     start-up:   StringTable::load("strings.st");            (script/StringTable.h)
//                 script::init();
//                 script::compileScriptFile("_init.lua");     (result ignored)
//                 int ref = script::getGlobalFunctionRef("update_frame");
//                 if (ref == script::kNoRef) -> start-up fails
//     each frame: script::callNumber(ref, step);
//     shutdown:   script::execString("on_shutdown()");
//                 script::releaseRef(ref); ref = script::kNoRef;
//                 script::shutdown();
// Programs (and tests) that need the registrations of the script library
// link it whole: ph_link_whole(<target> script).
//
// Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace script {

// Result codes of loading and running code.
enum ExecResult : int32_t {
    EXEC_OK = 0,
    EXEC_RUNTIME_ERROR = 1,
    EXEC_SYNTAX_ERROR = 2,   // also: no text given
    EXEC_NO_NAME = 3,
    EXEC_NOT_FOUND = 4,
    EXEC_OTHER_ERROR = 5,
};

constexpr int kNoRef = -1;            // "no value" registry reference
constexpr int kMaxCompiledFiles = 256;

// --- lifecycle -----------------------------------------------------------
bool       init();                    // create the state, register everything
void       shutdown();                // close the state; safe when not started
namespace detail {
extern lua_State* current;
}
bool       isRunning();
// The main state, or the coroutine being resumed; inside any bound engine
// function, the state that called it.
inline lua_State* currentState() { return detail::current; }
lua_State* mainState();
void       setCurrentState(lua_State* L);

// --- running code --------------------------------------------------------
int32_t execBuffer(const char* text, size_t length, const char* chunkName);  // length 0: strlen
int32_t execString(const char* text);                                         // 2 for null text
int32_t compileScriptFile(const char* name);
bool    recompileScriptFiles();
const std::vector<std::string>& compiledFiles();
void    callFuncByName(const char* name);
void    callFuncByNameWithString(const char* name, const char* text);

// Where script files come from: name -> whole contents. false: not found.
// The default reads the virtual file system.
using FileSource = bool (*)(const char* name, std::string& contents);
void setFileSource(FileSource source);   // null restores the default
bool readFile(const char* name, std::string& contents);

// Where error reports for the debug console go. The default writes the
// text and a newline to the standard error stream (before the console is
// created nothing would show them otherwise).
using ConsoleWriter = void (*)(const char* text);
void setConsoleWriter(ConsoleWriter writer);
void writeConsole(const char* text);

// --- registry references -------------------------------------------------
int  getGlobalRef(const char* name);          // -1 when absent or nil
int  getGlobalFunctionRef(const char* name);  // -1 unless the global is a function
int  popRef();                                // pops the top; -1 for nil
int  dupRef(int ref);
void releaseRef(int ref);                     // -1 ignored
void pushRef(int ref);                        // nil for -1

// --- calls ---------------------------------------------------------------
void protectedCall(int argCount);             // result dropped, frame emptied
bool protectedCallKeep(int argCount);         // one result left on top (nil on error)
void callNumber(int ref, double value);       // pushRef, pushNumber, protectedCall(1)
int  stackTop();
void setStackTop(int level);

// --- globals -------------------------------------------------------------
void        setGlobal(const char* name);      // pops the top into the global
void        getGlobal(const char* name);
void        setGlobalNumber(const char* name, double value);
const char* firstGlobalName();                // string keys of the globals table
const char* nextGlobalName();

// --- pushes onto the current state ----------------------------------------
void pushNil();
void pushBool(bool value);
void pushNumber(double value);
void pushString(const char* text);            // nil for null
void pushString(const char* text, size_t length);
void pushLight(void* pointer);
void pushThread(lua_State* thread);

}  // namespace script
