// The interpreter state, running chunks and script files, error reports.
#include "script/ScriptHost.h"

#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "script/Binding.h"
#include "script/GameScript.h"
#include "script/ScriptFunction.h"
#include "script/HostInternal.h"
#include "script/Lua.h"

namespace script {

namespace detail {
// The state every push and call of this host acts on: the main state, the coroutine being resumed,
// or null when the host is not running.
lua_State* current = nullptr;
}

namespace {

lua_State* mainL = nullptr;
// Bumped on each init, so Function handles can tell a reference of an earlier state from one of
// the current state.
uint32_t generation = 0;
// Names of script files run by runScriptFile, in order of their first run, without duplicates and
// at most kMaxCompiledFiles; recompileScriptFiles reruns them and shutdown empties the list.
std::vector<std::string> compiledList;
FileSource fileSource = readVfsFile;

void writeStderr(const char* text) {
    fputs(text, stderr);
    fputc('\n', stderr);
}
ConsoleWriter consoleWriter = writeStderr;

int32_t resultCode(int status) {
    switch (status) {
    // Every other status, such as a memory or error-handler error, maps to EXEC_OTHER_ERROR.
    case 0: return EXEC_OK;
    case LUA_ERRRUN: return EXEC_RUNTIME_ERROR;
    case LUA_ERRSYNTAX: return EXEC_SYNTAX_ERROR;
    default: return EXEC_OTHER_ERROR;
    }
}

const char* messageText(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    return text ? text : "(error object is not a string)";
}

// The error message is on top: hand it to the script's _ALERT when that is
// a function, else to the standard error stream. Pops the message.
void reportLoadOrRunError(lua_State* L) {
    // After this the message is at -2 and whatever _ALERT holds is at -1.
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        // _ALERT gets a copy; on success the pcall consumes the function and the copy, leaving
        // only the original message to pop.
        lua_pushvalue(L, -2);
        // Protected: a failing _ALERT must not take the process down.
        if (lua_pcall(L, 1, 0, 0) != 0) {
            writeStderr(messageText(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return;
    }
    // _ALERT is not a function: the message is below the pushed value and both are popped.
    writeStderr(messageText(L, -2));
    lua_pop(L, 2);
}

// lua_pcall with the traceback handler below the function; the handler is
// gone again afterwards.
int callWithTrace(lua_State* L, int argCount, int resultCount) {
    // The function's slot; e.g. top 5 with 2 arguments puts the function at 3, the handler is
    // inserted there and the function moves up to 4.
    int handlerIndex = lua_gettop(L) - argCount;
    lua_pushcfunction(L, traceHandler);
    lua_insert(L, handlerIndex);
    int status = lua_pcall(L, argCount, resultCount, handlerIndex);
    // The results lie above the handler, so removing it keeps them in place.
    lua_remove(L, handlerIndex);
    return status;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------

bool init() {
    // A second init closes the running state first, so its references die with it and the new
    // generation keeps Function handles from releasing them.
    if (mainL)
        shutdown();
    mainL = luaL_newstate();
    if (!mainL)
        return false;
    // Bumped before any registration can take references in the new state.
    ++generation;
    detail::current = mainL;
    enableTypeCheck(false);
    luaL_openlibs(mainL);
    applyRegistrations(mainL);
    lua_register(mainL, "createNewThread", createNewThread);
    lua_register(mainL, "resumeThread", resumeThread);
    lua_register(mainL, "yieldThread", yieldThread);
    lua_register(mainL, "get_class_metatable", getClassMetatable);
    openPersistence(mainL);
    installModuleLoader(mainL);
    forgetReportedErrors();
    // Registration may leave values behind; callers start from an empty stack.
    lua_settop(mainL, 0);
    return true;
}

void shutdown() {
    if (!mainL)
        return;
    releaseImports();
    detail::current = mainL;   // collectors run during close
    lua_close(mainL);
    mainL = nullptr;
    detail::current = nullptr;
    forgetInterpreterTables();
    // A new init starts with nothing to recompile.
    compiledList.clear();
}

bool isRunning() { return mainL != nullptr; }

bool isGlobalFunction(const char* name) {
    lua_State* L = currentState();
    if (!L || !name)
        return false;
    lua_getglobal(L, name);
    bool isFunction = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return isFunction;
}
uint32_t stateGeneration() { return generation; }

int topAsInt() {
    lua_State* L = currentState();
    // lua_isnumber also accepts a string that converts to a number.
    return L && lua_isnumber(L, -1) ? int(lua_tointeger(L, -1)) : 0;
}
lua_State* mainState() { return mainL; }
void setCurrentState(lua_State* L) { detail::current = L; }

// A null argument restores the default, so fileSource and consoleWriter are never null and are
// called without a check.
void setFileSource(FileSource source) { fileSource = source ? source : readVfsFile; }
bool readFile(const char* name, std::string& contents) { return name && fileSource(name, contents); }
void setConsoleWriter(ConsoleWriter writer) { consoleWriter = writer ? writer : writeStderr; }
void writeConsole(const char* text) { consoleWriter(text ? text : ""); }

// --- running code -------------------------------------------------------------------

namespace {

// Loads and runs one chunk. `report`: errors go to _ALERT or the standard
// error stream; otherwise the caller reports them (start-up failures).
int32_t runChunk(const char* text, size_t length, const char* chunkName, bool report) {
    lua_State* L = currentState();
    if (!L)
        return EXEC_OTHER_ERROR;
    if (!text)
        return EXEC_SYNTAX_ERROR;
    // An explicit empty text also gives length 0 here, and strlen keeps it 0: an empty chunk.
    if (length == 0)
        length = strlen(text);
    int base = lua_gettop(L);
    beginProtectedRun();
    int status = luaL_loadbuffer(L, text, length, chunkName ? chunkName : "?");
    if (status == 0)
        status = callWithTrace(L, 0, LUA_MULTRET);
    if (status != 0) {
        // The message is noted before reportLoadOrRunError pops it.
        noteError(messageText(L, -1));
        if (report)
            reportLoadOrRunError(L);
    }
    // The chunk's results are not used by anyone; leaving them would grow
    // the stack with every call made from engine code.
    lua_settop(L, base);
    // Whatever the chunk switched to, the state it ran on is current again afterwards.
    detail::current = L;
    return resultCode(status);
}

int32_t runScriptFile(const char* name, bool report) {
    if (!name)
        return EXEC_NO_NAME;
    std::string contents;
    // A missing file is logged and not added to the compiled list.
    if (!fileSource(name, contents)) {
        core::logMissingFile("script", name);
        return EXEC_NOT_FOUND;
    }
    // An empty file is an empty chunk (length 0 reads as the empty text).
    int32_t code = runChunk(contents.c_str(), contents.size(), name, report);
    bool known = false;
    for (const std::string& entry : compiledList)
        known = known || entry == name;
    // Past kMaxCompiledFiles distinct names, further files still run but are never recompiled.
    if (!known && compiledList.size() < size_t(kMaxCompiledFiles))
        compiledList.emplace_back(name);
    return code;
}

}  // namespace

int32_t execBuffer(const char* text, size_t length, const char* chunkName) {
    return runChunk(text, length, chunkName, true);
}

int32_t execString(const char* text) { return text ? execBuffer(text, 0, nullptr) : EXEC_SYNTAX_ERROR; }

int32_t compileScriptFile(const char* name) { return runScriptFile(name, true); }

// Errors are not reported here; the caller gets the code and reports them itself, and the file
// still joins the compiled list.
int32_t runStartScript(const char* name) { return runScriptFile(name, false); }

bool recompileScriptFiles() {
    // A file may compile further files: iterate over a copy of the list.
    std::vector<std::string> names = compiledList;
    bool allOk = true;
    for (const std::string& name : names)
        allOk = compileScriptFile(name.c_str()) == EXEC_OK && allOk;
    return allOk;
}

const std::vector<std::string>& compiledFiles() { return compiledList; }

void callFuncByName(const char* name) {
    if (!currentState())
        return;
    // An absent global or a null name gives kNoRef, which pushRef turns into nil; calling nil then
    // fails and is reported by protectedCallKeep.
    int ref = getGlobalRef(name);
    pushRef(ref);
    protectedCall(0);
    releaseRef(ref);
}

void callFuncByNameWithString(const char* name, const char* text) {
    if (!currentState())
        return;
    int ref = getGlobalRef(name);
    pushRef(ref);
    // A null text reaches the function as nil.
    pushString(text);
    protectedCall(1);
    releaseRef(ref);
}

// --- references ------------------------------------------------------------------------

int getGlobalRef(const char* name) {
    lua_State* L = currentState();
    if (!L || !name)
        return kNoRef;
    lua_getglobal(L, name);
    return popRef();
}

int getGlobalFunctionRef(const char* name) {
    lua_State* L = currentState();
    if (!L || !name)
        return kNoRef;
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return kNoRef;
    }
    return popRef();
}

int popRef() {
    lua_State* L = currentState();
    if (!L)
        return kNoRef;
    // nil takes no registry slot; pushRef(kNoRef) recreates it as nil.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return kNoRef;
    }
    // luaL_ref pops the value it references.
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// A second reference to the same value; each must be released on its own.
int dupRef(int ref) {
    if (ref == kNoRef || !currentState())
        return kNoRef;
    pushRef(ref);
    return popRef();
}

void releaseRef(int ref) {
    // The registry belongs to mainL and all its coroutines, so the main state is used whatever is
    // current; after shutdown this does nothing.
    if (ref != kNoRef && mainL)
        luaL_unref(mainL, LUA_REGISTRYINDEX, ref);
}

void pushRef(int ref) {
    lua_State* L = currentState();
    if (!L)
        return;
    if (ref == kNoRef)
        lua_pushnil(L);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

// --- calls ------------------------------------------------------------------------------------

bool protectedCallKeep(int argCount) {
    lua_State* L = currentState();
    if (!L)
        return false;
    // The function must lie below the arguments: with top 1 and argCount 1 there is none; the
    // whole stack is cleared and nil pushed so the caller still finds one value on top.
    if (argCount < 0 || argCount >= lua_gettop(L)) {
        lua_settop(L, 0);   // no function below the arguments: nothing to call
        lua_pushnil(L);
        return false;
    }
    beginProtectedRun();
    int status = callWithTrace(L, argCount, 1);
    // The call may have resumed coroutines; the calling state is current again.
    detail::current = L;
    if (status == 0)
        return true;
    // An error raised again every frame is worth one line, not one a frame.
    const char* message = messageText(L, -1);
    if (firstReportOf(message)) {
        noteError(message);
        writeConsole(message);
    }
    // The error message is replaced by nil, so either way exactly one value is left on top.
    lua_pop(L, 1);
    lua_pushnil(L);
    return false;
}

void protectedCall(int argCount) {
    lua_State* L = currentState();
    if (!L)
        return;
    // The frame below the function stays: the caller may be a bound
    // function whose own arguments live there.
    int base = argCount >= 0 && argCount < lua_gettop(L) ? lua_gettop(L) - argCount - 1 : 0;
    protectedCallKeep(argCount);
    lua_settop(L, base);
}

void callNumber(int ref, double value) {
    pushRef(ref);
    pushNumber(value);
    protectedCall(1);
}

int stackTop() { return currentState() ? lua_gettop(currentState()) : 0; }

void setStackTop(int level) {
    // A negative level clamps to 0 instead of counting from the top as lua_settop would.
    if (lua_State* L = currentState())
        lua_settop(L, level < 0 ? 0 : level);
}

// --- globals -------------------------------------------------------------------------------------

void setGlobal(const char* name) {
    // Pops the top value into the global; nothing is popped when there is no state or no name.
    if (lua_State* L = currentState(); L && name)
        lua_setglobal(L, name);
}

void getGlobal(const char* name) {
    if (lua_State* L = currentState(); L && name)
        lua_getglobal(L, name);
}

void setGlobalNumber(const char* name, double value) {
    pushNumber(value);
    setGlobal(name);
}

namespace {
// A copy of the key, pushed again to resume lua_next, since nothing stays on the Lua stack between
// walk calls; the returned names point into it and change with the next call.
std::string walkKey;   // the last key returned by the global-name walk

const char* nextStringKey(lua_State* L, bool first) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    if (first)
        lua_pushnil(L);
    else
        lua_pushlstring(L, walkKey.data(), walkKey.size());
    // Each lua_next pushes key and value; the value is popped at once and a non-string key stays
    // on top to continue from.
    while (lua_next(L, -2)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* key = lua_tolstring(L, -1, &length);
            walkKey.assign(key, length);
            // Pops the key and the globals table, leaving the stack as it was.
            lua_pop(L, 2);
            return walkKey.c_str();
        }
    }
    // At the end lua_next has popped the key, so only the globals table remains.
    lua_pop(L, 1);
    return nullptr;
}
}  // namespace

const char* firstGlobalName() {
    lua_State* L = currentState();
    return L ? nextStringKey(L, true) : nullptr;
}

const char* nextGlobalName() {
    lua_State* L = currentState();
    if (!L)
        return nullptr;
    // A key that has gone from the table ends the walk instead of raising
    // "invalid key to 'next'".
    lua_pushlstring(L, walkKey.data(), walkKey.size());
    // rawget checks presence without metamethods.
    lua_rawget(L, LUA_GLOBALSINDEX);
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present ? nextStringKey(L, false) : nullptr;
}

// --- pushes ------------------------------------------------------------------------------------------

void pushNil() { lua_pushnil(currentState()); }
void pushBool(bool value) { lua_pushboolean(currentState(), value); }
void pushNumber(double value) { lua_pushnumber(currentState(), value); }
void pushString(const char* text) {
    if (text)
        lua_pushstring(currentState(), text);
    else
        lua_pushnil(currentState());
}
// Unlike pushString(text), a null text pushes an empty string, not nil.
void pushString(const char* text, size_t length) { lua_pushlstring(currentState(), text ? text : "", text ? length : 0); }
void pushLight(void* pointer) { lua_pushlightuserdata(currentState(), pointer); }
void pushThread(lua_State* thread) {
    lua_State* L = currentState();
    if (thread == L)
        lua_pushthread(L);
    else {
        // Pushed on the thread's own stack and moved over, since lua_pushthread pushes the state
        // it is given.
        lua_pushthread(thread);
        lua_xmove(thread, L, 1);
    }
}

}  // namespace script
