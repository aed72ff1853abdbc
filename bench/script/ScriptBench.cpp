// Cost of crossing between engine and scripts: through the host and the
// binding, and the same work done with the bare Lua C API.
#include <benchmark/benchmark.h>

#include <cmath>

#include "script/Lua.h"
#include "script/ScriptHost.h"
#include "script/ValueTypes.h"

namespace {

// Each benchmark iteration runs the Lua loop body this many times, so runLoop reports items as
// iterations × 1000 and the rate is per crossing.
constexpr int kCallsPerChunk = 1000;

// Each benchmark builds its own Host, so no Lua state carries over between benchmarks. The global
// update_frame is empty, so a call to it measures only the crossing and does no work in Lua.
struct Host {
    Host() {
        script::init();
        script::execString("function update_frame(dt) end");
    }
    ~Host() { script::shutdown(); }
    lua_State* L() { return script::currentState(); }
};

// --- engine -> script: update_frame(dt) ----------------------------------------------

void EngineToScript_Host(benchmark::State& state) {
    Host host;
    // The reference is taken once, outside the timed loop, so no lookup by name is timed.
    int ref = script::getGlobalFunctionRef("update_frame");
    for (auto _ : state)
        script::callNumber(ref, 0.016);
    script::releaseRef(ref);
}
BENCHMARK(EngineToScript_Host);

void EngineToScript_BareApi(benchmark::State& state) {
    Host host;
    lua_State* L = host.L();
    lua_getglobal(L, "update_frame");
    // luaL_ref pops the function off the stack and keeps it in the registry, matching what the
    // host's reference gives the other benchmark.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, 0.016);
        // One argument and one result are requested. SkipWithError marks the run as failed, but
        // the loop keeps going.
        if (lua_pcall(L, 1, 1, 0) != 0)
            state.SkipWithError("call failed");
        // This clears the result or error message, so the stack does not grow across iterations.
        lua_settop(L, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(EngineToScript_BareApi);

// --- script -> engine: v:len() on a Vec2 -----------------------------------------------

// Bare equivalent: a userdata holding two floats whose metatable's __index
// is a table with a C function reading them.
int bareLen(lua_State* L) {
    // lua_touserdata gives null when argument 1 is not a userdata, and then the length is 0. For
    // the stored (3, 4) it gives 5.
    auto* v = static_cast<float*>(lua_touserdata(L, 1));
    lua_pushnumber(L, v ? std::sqrt(v[0] * v[0] + v[1] * v[1]) : 0.0);
    return 1;
}

// Stack trace: userdata, metatable, methods. setfield(-2, "len") stores bareLen in methods,
// setfield(-2, "__index") stores methods in the metatable, setmetatable(-2) attaches the metatable
// and pops it, and setglobal pops the userdata into "bare".
void makeBareVector(lua_State* L) {
    auto* v = static_cast<float*>(lua_newuserdata(L, 2 * sizeof(float)));
    v[0] = 3;
    v[1] = 4;
    lua_newtable(L);                  // metatable
    lua_newtable(L);                  // methods
    lua_pushcfunction(L, bareLen);
    lua_setfield(L, -2, "len");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "bare");
}

void runLoop(benchmark::State& state, lua_State* L, const char* body) {
    // The `...` takes the single argument passed at call time, which is the global "target" pushed
    // each iteration. With body "v:len()" the chunk runs len 1000 times.
    std::string code = "local v = ... for i = 1, " + std::to_string(kCallsPerChunk) + " do " + body + " end";
    luaL_loadstring(L, code.c_str());
    // The compiled chunk is moved into the registry, so each iteration calls it without compiling
    // again.
    int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_getglobal(L, "target");
        if (lua_pcall(L, 1, 0, 0) != 0)
            state.SkipWithError(lua_tostring(L, -1));
        lua_settop(L, 0);
    }
    // The item count is individual body executions, not chunk calls.
    state.SetItemsProcessed(state.iterations() * kCallsPerChunk);
}

void ScriptToEngine_BindingMethod(benchmark::State& state) {
    Host host;
    script::execString("target = Vec2(3, 4)");
    runLoop(state, host.L(), "v:len()");
}
BENCHMARK(ScriptToEngine_BindingMethod);

void ScriptToEngine_BareMethod(benchmark::State& state) {
    Host host;
    makeBareVector(host.L());
    script::execString("target = bare");
    runLoop(state, host.L(), "v:len()");
}
BENCHMARK(ScriptToEngine_BareMethod);

void ScriptToEngine_BindingProperty(benchmark::State& state) {
    Host host;
    script::execString("target = Vec2(3, 4)");
    runLoop(state, host.L(), "local x = v.x");
}
BENCHMARK(ScriptToEngine_BindingProperty);

// Global functions: a registered one (closure with the native-entry step)
// against a function set with lua_register.
int bareGlobal(lua_State* L) {
    // Pushes true when argument 1 is not a userdata, so it does about as little work as the
    // registered isNull.
    lua_pushboolean(L, lua_touserdata(L, 1) == nullptr);
    return 1;
}

void ScriptToEngine_BindingGlobal(benchmark::State& state) {
    Host host;
    script::execString("target = Vec2(3, 4)");
    runLoop(state, host.L(), "isNull(v)");
}
BENCHMARK(ScriptToEngine_BindingGlobal);

void ScriptToEngine_BareGlobal(benchmark::State& state) {
    Host host;
    // lua_register sets a plain C function as a global, with no upvalues.
    lua_register(host.L(), "bare_global", bareGlobal);
    // target is a binding Vec2, so both global benchmarks pass the same argument.
    script::execString("target = Vec2(3, 4)");
    runLoop(state, host.L(), "bare_global(v)");
}
BENCHMARK(ScriptToEngine_BareGlobal);

// The body crosses nothing, so its time per item is the loop cost to subtract from the others.
void ScriptLoopOnly(benchmark::State& state) {
    Host host;
    runLoop(state, host.L(), "local x = i");
}
BENCHMARK(ScriptLoopOnly);

}  // namespace

BENCHMARK_MAIN();
