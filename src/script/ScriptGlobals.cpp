// Globals through which scripts reach the host itself: running code,
// error reports and a table dump.
#include <cstdio>
#include <set>
#include <string>

#include "script/Binding.h"
#include "script/Lua.h"

namespace script {

namespace {

// With no argument the fixed name "SomeFile" is compiled; the script gets 1 for EXEC_OK and 0 for
// any other result.
int compileScriptFileFn(lua_State* L) {
    const char* name = lua_gettop(L) == 0 ? "SomeFile" : argString(1);
    pushNumber(compileScriptFile(name) == EXEC_OK ? 1 : 0);
    return 1;
}

// 1 only when every file in the compiled list ran without error.
int recompileScriptFilesFn(lua_State*) {
    pushNumber(recompileScriptFiles() ? 1 : 0);
    return 1;
}

// The script gets the raw ExecResult code, so 0 means success here, unlike compileScriptFile
// above.
int execStringFn(lua_State*) {
    pushNumber(execString(argString(1)));
    return 1;
}

// The result code of the run is dropped; the script gets no value back.
int execScriptFn(lua_State*) {
    compileScriptFile(argString(1));
    return 0;
}

int execBufferFn(lua_State* L) {
    // lua_type rather than lua_isstring, so a number argument runs nothing; length 0 makes the
    // text end at its first zero byte.
    if (lua_type(L, 1) == LUA_TSTRING)
        execBuffer(lua_tostring(L, 1), 0, nullptr);
    return 0;
}

int callFuncByNameFn(lua_State*) {
    callFuncByName(argString(1));
    return 0;
}

int alertFn(lua_State* L) {
    const char* text = lua_tostring(L, 1);
    // lua_tostring also converts a number, so only other error objects get the placeholder text.
    writeConsole(text ? text : "(error object is not a string)");
    return 0;
}

// --- printTable --------------------------------------------------------------------

bool skippedKey(const char* key) {
    // The standard library tables and _G itself are never dumped, so dumping the globals does not
    // list every library function or recurse into _G; the check applies at every depth, not only
    // at the top.
    static const char* const names[] = {"package", "string", "wstring", "io", "os",
                                        "debug", "math", "table", "coroutine", "_G"};
    for (const char* name : names)
        if (std::string(key) == name)
            return true;
    return false;
}

// Walks the table at the top of L; nested tables are walked once each, so
// a table that contains itself cannot loop.
void printEntries(lua_State* L, const std::string& prefix, std::set<const void*>& seen, int depth) {
    // Stops on a table already printed, below 33 levels of nesting or when the stack cannot grow
    // by 4 slots; a table reached through two paths is printed only under the first.
    if (!seen.insert(lua_topointer(L, -1)).second || depth > 32 || !lua_checkstack(L, 4))
        return;
    // nil as the first key makes lua_next start at the beginning of the table.
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        std::string key;
        if (lua_type(L, -2) == LUA_TNUMBER) {
            char buffer[64];
            // Numeric keys are printed with four decimals, so key 1 shows as "1.0000".
            snprintf(buffer, sizeof buffer, "%.4f", lua_tonumber(L, -2));
            key = buffer;
        } else if (lua_type(L, -2) == LUA_TSTRING) {
            key = lua_tostring(L, -2);
            if (skippedKey(key.c_str())) {
                lua_pop(L, 1);
                continue;
            }
        } else {
            // Keys that are neither numbers nor strings are skipped; popping only the value leaves
            // the key for lua_next.
            lua_pop(L, 1);
            continue;
        }
        // Nested keys build a dotted path, e.g. t.a[2] = 5 prints as "a.2.0000=5;".
        key = prefix + key;
        switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN: writeConsole((key + (lua_toboolean(L, -1) ? "=true;" : "=false;")).c_str()); break;
        case LUA_TNUMBER: {
            lua_pushvalue(L, -1);   // convert a copy: the key walk needs the original
            writeConsole((key + "=" + lua_tostring(L, -1) + ";").c_str());
            lua_pop(L, 1);
            break;
        }
        case LUA_TSTRING: writeConsole((key + "=\"" + lua_tostring(L, -1) + "\";").c_str()); break;
        // The nested table is already on top, which is where printEntries expects it; the
        // recursive call leaves the stack as it found it.
        case LUA_TTABLE: printEntries(L, key + ".", seen, depth + 1); break;
        // Functions, userdata and other values print their key alone.
        default: writeConsole(key.c_str()); break;
        }
        // Only the value goes; the key must stay on top for the next lua_next.
        lua_pop(L, 1);
    }
}

// A non-table argument prints nothing; a copy is pushed because printEntries works on the value at
// index -1.
int printTableFn(lua_State* L) {
    if (!lua_istable(L, 1))
        return 0;
    std::set<const void*> seen;
    lua_pushvalue(L, 1);
    printEntries(L, "", seen, 0);
    lua_pop(L, 1);
    return 0;
}

// The names under which these functions are offered to scripts; _ALERT is also what
// reportLoadOrRunError looks up.
const Functions hostFunctions{
    {"compileScriptFile", compileScriptFileFn},
    {"recompileScriptFiles", recompileScriptFilesFn},
    {"exec_string", execStringFn},
    {"exec_script", execScriptFn},
    {"exec_buffer", execBufferFn},
    {"callFuncByName", callFuncByNameFn},
    {"_ALERT", alertFn},
    {"printTable", printTableFn},
};

}  // namespace

}  // namespace script
