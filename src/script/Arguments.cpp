// Argument getters (checked and unchecked sets) and the entry/exit step of
// every bound native function.
#include <cmath>

#include "script/Binding.h"
#include "script/Lua.h"

namespace script {

namespace {

bool checking = false;

// The first wrong argument of the running native function; raised as a
// script error once the function has returned.
struct PendingError {
    int arg = 0;
    const char* expected = nullptr;
    const char* got = nullptr;
};
PendingError pending;

void recordError(lua_State* L, int index, const char* expected) {
    if (pending.expected)
        return;
    int type = lua_type(L, index);
    pending.arg = index < 0 ? lua_gettop(L) + index + 1 : index;
    pending.expected = expected;
    pending.got = type == LUA_TNONE ? "no value" : lua_typename(L, type);
}

}  // namespace

void enableTypeCheck(bool on) { checking = on; }
bool typeCheckEnabled() { return checking; }

bool argBool(int index) {
    lua_State* L = currentState();
    if (checking) {
        int type = lua_type(L, index);
        if (type != LUA_TNONE && type != LUA_TNIL && type != LUA_TBOOLEAN) {
            recordError(L, index, "boolean");
            return false;
        }
    }
    return lua_toboolean(L, index) != 0;
}

double argNumber(int index) {
    lua_State* L = currentState();
    if (checking && !lua_isnumber(L, index)) {
        recordError(L, index, "number");
        return 0;
    }
    return lua_tonumber(L, index);
}

int32_t argInt(int index) {
    double value = argNumber(index);
    if (!std::isfinite(value))
        return 0;
    // Toward zero, then modulo 2^32: defined for every number a script can pass.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return int32_t(uint32_t(wrapped));
}

const char* argString(int index) {
    lua_State* L = currentState();
    if (checking && !lua_isstring(L, index)) {
        recordError(L, index, "string");
        return nullptr;
    }
    return lua_tostring(L, index);
}

void* argUserdata(int index) {
    lua_State* L = currentState();
    if (checking) {
        int type = lua_type(L, index);
        if (type != LUA_TNONE && type != LUA_TNIL && type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA) {
            recordError(L, index, "userdata");
            return nullptr;
        }
    }
    return lua_touserdata(L, index);
}

NativeFrame beginNative(lua_State* L) {
    NativeFrame frame{detail::current, pending.arg, pending.expected, pending.got};
    pending = {};
    detail::current = L;
    return frame;
}

int endNative(lua_State* L, const NativeFrame& frame, int results) {
    PendingError error = pending;
    pending = {frame.pendingArg, frame.pendingExpected, frame.pendingGot};
    detail::current = frame.previous;
    if (!error.expected)
        return results;
    // Nothing of the handler's C++ state is alive any more: safe to unwind.
    const char* message = lua_pushfstring(L, "%s expected, got %s", error.expected, error.got);
    return luaL_argerror(L, error.arg, message);
}

// --- script-visible globals of the binding layer -------------------------------

namespace {

int enableScriptTypeCheck(lua_State*) {
    enableTypeCheck(argBool(1));
    return 0;
}

int isNull(lua_State*) {
    pushBool(argUserdata(1) == nullptr);
    return 1;
}

int importClass(lua_State*) {
    // No engine class is importable: the importable-class list is empty.
    (void)argString(1);
    (void)argString(2);
    pushBool(false);
    return 1;
}

const Functions bindingFunctions{
    {"enableScriptTypeCheck", enableScriptTypeCheck},
    {"isNull", isNull},
    {"import_class", importClass},
};

}  // namespace

int getClassMetatable(lua_State* L) {
    NativeFrame frame = beginNative(L);
    const ClassRecord* record = findClass(argString(1));
    int count = 0;
    if (record && record->registered) {
        for (int ref : {record->collectedMetatableRef, record->metatableRef}) {
            if (ref == kNoRef)
                continue;
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            ++count;
        }
    }
    return endNative(L, frame, count);
}

void releaseImports() {}

}  // namespace script
