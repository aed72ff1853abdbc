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

int unpersist(lua_State* L) {
    lua_settop(L, 2);
    size_t length = 0;
    const char* text = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : nullptr;
    if (!unpersistValue(L, 1, text, length, true))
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
