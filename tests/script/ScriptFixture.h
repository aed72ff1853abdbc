// A started script host with captured console output and in-memory files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script/Lua.h"
#include "script/ScriptHost.h"

class ScriptFixture : public ::testing::Test {
protected:
    static inline std::vector<std::string> console;
    static inline std::map<std::string, std::string> files;

    static void capture(const char* text) { console.emplace_back(text); }
    static bool readMemory(const char* name, std::string& out) {
        auto it = files.find(name);
        if (it == files.end())
            return false;
        out = it->second;
        return true;
    }

    void SetUp() override {
        console.clear();
        files.clear();
        ASSERT_TRUE(script::init());
        script::setConsoleWriter(capture);
        script::setFileSource(readMemory);
    }
    void TearDown() override {
        script::shutdown();
        script::setConsoleWriter(nullptr);
        script::setFileSource(nullptr);
    }

    lua_State* L() { return script::currentState(); }

    int32_t run(const char* code) { return script::execString(code); }

    // Runs "return <expr>" style code through a global so the chunk result
    // can be read back.
    // can be read back. Pushes exactly one value (nil when the code failed).
    void evaluate(const std::string& expr) {
        int32_t code = run(("__result = " + expr).c_str());
        EXPECT_EQ(code, 0) << expr;
        if (code != 0)
            lua_pushnil(L());
        else
            lua_getglobal(L(), "__result");
    }
    double number(const std::string& expr) {
        evaluate(expr);
        double v = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return v;
    }
    std::string text(const std::string& expr) {
        evaluate(expr);
        const char* s = lua_tostring(L(), -1);
        std::string v = s ? s : "<nil>";
        lua_pop(L(), 1);
        return v;
    }
    bool truth(const std::string& expr) {
        evaluate(expr);
        bool v = lua_toboolean(L(), -1) != 0;
        lua_pop(L(), 1);
        return v;
    }
    // The error message of a chunk expected to fail at run time.
    std::string errorOf(const std::string& code) {
        EXPECT_EQ(run(("local ok, e = pcall(function() " + code + " end) __err = tostring(e)").c_str()), 0);
        return text("__err");
    }
};
