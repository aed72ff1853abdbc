// Running Lua in tests: a chunk that must succeed, and an expression read
// back as the text tostring() gives it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "script/Lua.h"
#include "script/ScriptHost.h"

namespace luatest {

inline void run(const std::string& code) { ASSERT_EQ(script::execString(code.c_str()), 0) << code; }

inline std::string text(const std::string& expr) {
    run("__r = tostring(" + expr + ")");
    lua_getglobal(script::currentState(), "__r");
    const char* value = lua_tostring(script::currentState(), -1);
    std::string out = value ? value : "";
    lua_pop(script::currentState(), 1);
    return out;
}

}  // namespace luatest
