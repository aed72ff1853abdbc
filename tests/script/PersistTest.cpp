// pluto.persist / pluto.unpersist round trips and bad input.
#include "ScriptFixture.h"

#include "script/Persist.h"

namespace {

using Persist = ScriptFixture;

// Persists `value` (an expression) and unpersists it into the global `copy`.
void roundTrip(ScriptFixture& f, const std::string& setup, const std::string& value) {
    (void)f;
    // perms and inverse are optional globals set by the setup; an empty table stands in for
    // whichever is unset. copy is a global so the tests can inspect it afterwards.
    std::string code = setup + " local text = pluto.persist(perms or {}, " + value +
                       ") copy = pluto.unpersist(inverse or {}, text)";
    ASSERT_EQ(script::execString(code.c_str()), 0) << code;
}

// The cases cover the edges of each plain type: infinity, NaN (checked as unequal to itself), an
// embedded zero byte, a 100000-byte string and mixed key types.
TEST_F(Persist, PlainValues) {
    struct Case {
        const char* value;
        const char* check;
    } cases[] = {
        {"nil", "copy == nil"},
        {"true", "copy == true"},
        {"false", "copy == false"},
        {"0", "copy == 0"},
        {"-1.5e300", "copy == -1.5e300"},
        {"1/0", "copy == 1/0"},
        {"0/0", "copy ~= copy"},
        {"''", "copy == ''"},
        {"'a\\0b'", "copy == 'a\\0b' and #copy == 3"},
        {"string.rep('x', 100000)", "#copy == 100000"},
        {"{1, 2, 3, n = 'x', [true] = false, [2.5] = 'f'}",
         "#copy == 3 and copy[3] == 3 and copy.n == 'x' and copy[true] == false and copy[2.5] == 'f'"},
    };
    for (const Case& c : cases) {
        roundTrip(*this, "", c.value);
        EXPECT_TRUE(truth(c.check)) << c.value;
    }
}

// Identity survives: a table reached twice comes back as one table, and cycles close on the copy,
// not the original.
TEST_F(Persist, SharedTablesAndCyclesStayShared) {
    roundTrip(*this, "local shared = {v = 1} t = {a = shared, b = shared} t.self = t t.a.back = t", "t");
    EXPECT_TRUE(truth("copy.a == copy.b"));
    EXPECT_TRUE(truth("copy.self == copy"));
    EXPECT_TRUE(truth("copy.a.back == copy"));
    EXPECT_TRUE(truth("copy ~= t"));
    EXPECT_EQ(number("copy.b.v"), 1);
}

// Both tables share one metatable, and its __index closure is persisted along with it.
TEST_F(Persist, Metatables) {
    roundTrip(*this,
              "local mt = {__index = function(t, k) return k .. '!' end} t = setmetatable({}, mt)"
              " u = setmetatable({}, mt)",
              "{t, u}");
    EXPECT_EQ(text("copy[1].hello"), "hello!");
    EXPECT_TRUE(truth("getmetatable(copy[1]) == getmetatable(copy[2])"));
}

// The copy's closures get their own upvalues: counter goes 11, 12 while the original is still at
// 10 and gives 11. Both copied closures and copy.shared keep one shared table, so n = 5 makes the
// next call 12 + 5 = 17.
TEST_F(Persist, FunctionsWithUpvalues) {
    roundTrip(*this,
              "local count = 10 local shared = {n = 1}"
              " local function counter() count = count + shared.n return count end"
              " local function fact(n) if n <= 1 then return 1 end return n * fact(n - 1) end"
              " f = {counter = counter, fact = fact, shared = shared}",
              "f");
    EXPECT_EQ(number("copy.counter()"), 11);
    EXPECT_EQ(number("copy.counter()"), 12);
    EXPECT_EQ(number("f.counter()"), 11);      // the original's state is separate
    EXPECT_EQ(number("copy.fact(5)"), 120);    // recursion through its own upvalue
    run("copy.shared.n = 5");
    EXPECT_EQ(number("copy.counter()"), 17);   // the upvalue table stayed shared
}

// perms maps a value to a key when writing, and inverse maps the key back when reading. print and
// engine come back as the very same objects, and engine's two uses stay one object.
TEST_F(Persist, Permanents) {
    roundTrip(*this,
              "local engine = {} perms = {[print] = 'print', [engine] = 'engine'}"
              " inverse = {print = print, engine = engine} keep = engine",
              "{fn = print, obj = engine, again = engine}");
    EXPECT_TRUE(truth("copy.fn == print"));
    EXPECT_TRUE(truth("copy.obj == keep and copy.again == keep"));
}

// Userdata, native functions and threads cannot be written, and each gives its own message.
TEST_F(Persist, WhatCannotBeWrittenRaisesAnError) {
    struct Case {
        const char* value;
        const char* message;
    } cases[] = {
        {"io.stdout", "cannot persist a userdata"},
        {"{f = print}", "native function"},
        {"coroutine.create(function() end)", "cannot persist a thread"},
        {"Vec2(1, 2)", "cannot persist a userdata"},
    };
    for (const Case& c : cases) {
        std::string message = errorOf(std::string("pluto.persist({}, ") + c.value + ")");
        EXPECT_NE(message.find(c.message), std::string::npos) << c.value << ": " << message;
    }
    EXPECT_NE(errorOf("pluto.persist(nil, 1)").find("permanents must be a table"), std::string::npos);
    // A chain 1000 tables deep is refused as 'too deeply' nested.
    EXPECT_NE(errorOf("local t = {} for i = 1, 1000 do t = {t} end pluto.persist({}, t)").find("too deeply"),
              std::string::npos);
}

// Input that is not a persisted string, an empty one or text without the header all read as 'not a
// persisted value'. Cutting or extending the text is 'truncated'; changing one byte is 'damaged'.
TEST_F(Persist, DamagedTextRaisesAnError) {
    run("good = pluto.persist({}, {1, 'two', {three = 3}, function(x) return x end})");
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"''", "not a persisted value"},
        {"'garbage garbage garbage'", "not a persisted value"},
        {"good:sub(1, -2)", "truncated"},
        {"good:sub(1, 20)", "truncated"},
        {"good .. 'x'", "truncated"},
        {"good:sub(1, 20) .. 'X' .. good:sub(22)", "damaged"},
        {"42", "not a persisted value"},
        {"nil", "not a persisted value"},
    };
    for (const Case& c : cases) {
        std::string message = errorOf(std::string("pluto.unpersist({}, ") + c.text + ")");
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
    }
    EXPECT_NE(errorOf("pluto.unpersist(nil, good)").find("must be a table"), std::string::npos);
    // A permanent whose key is missing from the inverse table.
    run("local e = {} bad = pluto.persist({[e] = 'e'}, {e})");
    EXPECT_NE(errorOf("pluto.unpersist({}, bad)").find("permanent key not found"), std::string::npos);
}

// Save files are read as data only: the same text with a function in it is
// refused, plain tables still come back.
TEST_F(Persist, DataOnlyReadingRefusesFunctions) {
    // The third argument false reads data only: the same format with a function in it is refused,
    // while plain data loads. true lets the function back in.
    run("code = pluto.persist({}, {f = function() return 1 end}) data = pluto.persist({}, {n = 3})");
    EXPECT_NE(errorOf("pluto.unpersist({}, code, false)").find("function records are not accepted"),
              std::string::npos);
    run("copy = pluto.unpersist({}, data, false)");
    EXPECT_EQ(number("copy.n"), 3);
    run("copy = pluto.unpersist({}, code, true)");
    EXPECT_EQ(number("copy.f()"), 1);
}

// Payloads with a valid header but inconsistent contents, built byte by byte.
TEST_F(Persist, InconsistentPayloadsAreRefused) {
    // Builds a header around a raw payload: "PHP1", then the payload length and its hash, each
    // four bytes with the low byte first.
    auto wrap = [](const std::string& payload) {
        std::string text = "PHP1";
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                text.push_back(char(v >> (8 * i)));
        };
        uint32_t hash = 2166136261u;
        for (unsigned char c : payload)
            hash = (hash ^ c) * 16777619u;
        u32(uint32_t(payload.size()));
        u32(hash);
        return text + payload;
    };
    struct Case {
        const char* what;
        std::string payload;
    } cases[] = {
        {"unknown tag", std::string("\x63", 1)},
        {"string longer than the data", std::string("\x04\xff\xff\xff\x7f" "abc", 8)},
        {"reference to nothing", std::string("\x06\x00\x00\x00\x00", 5)},
        {"table without end", std::string("\x05\x01\x02", 3)},
        {"nil key", std::string("\x05\x00\x01\x09\x00", 5)},
        {"number metatable", std::string("\x05\x09\x03\x00\x00\x00\x00\x00\x00\x00\x00", 11)},
        {"source text as code", std::string("\x08\x05\x00\x00\x00" "x=1--\x00", 11)},
        {"garbage code", std::string("\x08\x04\x00\x00\x00\x1bLua\x00", 10)},
        {"extra value", std::string("\x00\x00", 2)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        std::string text = wrap(c.payload);
        lua_newtable(L());
        // Code is allowed here (last argument true), so the two code cases must be refused for
        // their contents, not by the data-only rule.
        EXPECT_FALSE(script::unpersistValue(L(), -1, text.data(), text.size(), true)) << c.what;
        // On failure the error message is left on top of the stack and names pluto.unpersist.
        EXPECT_NE(std::string(lua_tostring(L(), -1)).find("pluto.unpersist"), std::string::npos) << c.what;
        lua_settop(L(), 0);
    }
}

// 100000 nested levels in one valid payload. The reader must stop with 'too deeply' instead of
// recursing once per level.
TEST_F(Persist, DeepNestingInTheTextIsBounded) {
    std::string payload;
    for (int i = 0; i < 100000; ++i)
        payload += "\x05\x01";   // a table whose first key is a table ...
    std::string text = "PHP1";
    uint32_t hash = 2166136261u;
    for (unsigned char c : payload)
        hash = (hash ^ c) * 16777619u;
    for (uint32_t v : {uint32_t(payload.size()), hash})
        for (int i = 0; i < 4; ++i)
            text.push_back(char(v >> (8 * i)));
    text += payload;
    lua_newtable(L());
    EXPECT_FALSE(script::unpersistValue(L(), -1, text.data(), text.size(), true));
    EXPECT_NE(std::string(lua_tostring(L(), -1)).find("too deeply"), std::string::npos);
    lua_settop(L(), 0);
}

}  // namespace
