// The global table "pluto" with "persist" and "unpersist".
#include "script/HostInternal.h"
#include "script/Lua.h"
#include "script/Persist.h"

namespace script {

namespace {

// Both raise their error only after the C++ work has finished.
int persist(lua_State* L) {
    lua_settop(L, 2);
    if (!persistValue(L, 1, 2))
        return lua_error(L);
    return 1;
}

// A third argument `false` reads data only: text that holds functions is
// refused. Games pass it for save files, which come from outside the game
// and must never bring byte code into the interpreter.
int unpersist(lua_State* L) {
    lua_settop(L, 3);
    const bool allowCode = lua_isnil(L, 3) || lua_toboolean(L, 3);
    lua_settop(L, 2);
    size_t length = 0;
    const char* text = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : nullptr;
    if (!unpersistValue(L, 1, text, length, allowCode))
        return lua_error(L);
    return 1;
}

}  // namespace

void openPersistence(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, persist);
    lua_setfield(L, -2, "persist");
    lua_pushcfunction(L, unpersist);
    lua_setfield(L, -2, "unpersist");
    lua_setglobal(L, "pluto");
}

}  // namespace script
