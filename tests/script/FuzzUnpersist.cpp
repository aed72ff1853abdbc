// Fuzz target: pluto.unpersist's reader. Most inputs get a valid header and
// checksum so the fuzzer reaches the value reader itself; function records
// are refused (bytecode is only trusted when the checksum came from persist).
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/Lua.h"
#include "script/Persist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = luaL_newstate();
    std::string text;
    if (size > 0 && data[0] == 0xff) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);   // raw, header included
    } else {
        std::string payload(reinterpret_cast<const char*>(data), size);
        uint32_t hash = 2166136261u;
        for (unsigned char c : payload)
            hash = (hash ^ c) * 16777619u;
        text = "PHP1";
        for (uint32_t v : {uint32_t(payload.size()), hash})
            for (int i = 0; i < 4; ++i)
                text.push_back(char(v >> (8 * i)));
        text += payload;
    }
    lua_newtable(L);
    script::unpersistValue(L, -1, text.data(), text.size(), false);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
