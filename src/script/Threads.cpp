// Script coroutines that switch the host's current state while they run,
// so that engine functions called inside them see the coroutine's stack.
#include "script/HostInternal.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"

namespace script {

int createNewThread(lua_State* L) {
    lua_State* thread = lua_newthread(L);
    lua_pushthread(thread);   // the thread's stack starts with itself
    return 1;
}

// resumeThread(thread, ...): runs the thread with the given values and
// returns the topmost value it left (its last yielded value, the thread
// itself when it yielded or returned nothing, or an error message).
int resumeThread(lua_State* L) {
    lua_State* thread = lua_tothread(L, 1);
    if (!thread || thread == L)
        return 0;
    int status = lua_status(thread);
    if (status != 0 && status != LUA_YIELD)
        return 1;   // a coroutine that died of an error stays dead
    lua_Debug frame;
    if (status == 0 && lua_getstack(thread, 0, &frame))
        return 1;   // running or waiting on a resume of its own: not resumable
    int passed = lua_gettop(L) - 1;
    if (!lua_checkstack(thread, passed + LUA_MINSTACK))
        return 1;
    lua_xmove(L, thread, passed);
    // On the first run the stack holds the thread, the function and its
    // arguments; after a yield it holds just the values passed now.
    int argCount = status == LUA_YIELD ? passed : lua_gettop(thread) - 2;
    if (argCount < 0 || (status == 0 && !lua_isfunction(thread, 2))) {
        lua_settop(thread, 1);   // nothing to run
        return 1;
    }
    lua_State* caller = detail::current;
    detail::current = thread;
    lua_resume(thread, argCount);
    detail::current = caller;
    int results = lua_gettop(thread);
    if (!lua_checkstack(L, results + LUA_MINSTACK))
        return 1;
    lua_xmove(thread, L, results);
    return 1;
}

int yieldThread(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

}  // namespace script
