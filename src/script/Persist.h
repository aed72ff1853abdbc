// Script persistence: a script value written as a string and rebuilt from it.
//
// Scripts use the global table "pluto":
//     local text = pluto.persist(permanents, value)
//     local copy = pluto.unpersist(inverse, text)
//     local data = pluto.unpersist(inverse, text, false)   -- no functions
// `permanents` maps objects that cannot or should not be written (engine
// functions, userdata, shared tables) to keys; each is written as its key
// and looked up in `inverse` (key -> object) when read back.
//
// What is written: nil, booleans, numbers, strings, tables (shared
// references, cycles and metatables kept) and Lua functions (their
// bytecode plus their upvalues as values). Anything else raises a script
// error unless it is a permanent.
//
// Text layout: "PHP1", payload length (u32 LE), FNV-1a checksum of the
// payload (u32 LE), payload. A payload is one value: a tag byte and its
// data (see Persist.cpp). A damaged or truncated text is refused with a
// script error before any of it is used.
#pragma once

#include <cstddef>
#include <string>

struct lua_State;

namespace script {

// Writes the value at valueIndex. On success pushes the text and returns
// true; otherwise pushes an error message and returns false.
bool persistValue(lua_State* L, int permanentsIndex, int valueIndex);

// Rebuilds a value from text. On success pushes it and returns true;
// otherwise pushes an error message and returns false. allowCode false
// refuses function records (used where the text is not trusted at all).
bool unpersistValue(lua_State* L, int inverseIndex, const char* text, size_t length, bool allowCode);

}  // namespace script
