// Reading script values for pluto.unpersist. Every read is bounded by the
// bytes that remain, so damaged input ends in an error message.
#include <cmath>
#include <cstring>
#include <string>

#include "script/Lua.h"
#include "script/Persist.h"
#include "script/PersistFormat.h"

namespace script {

namespace {

using namespace persist;

// Rebuilds one value from the payload and pushes it. Tables and functions are stored in the
// objects table under 1, 2, 3… in the order they are first met. That order matches the 0-based ids
// the writer gives them, so a TAG_REF can fetch the same object again.
class Reader {
public:
    Reader(lua_State* L, int inverse, int objects, const uint8_t* data, size_t length, bool allowCode)
        : L(L), m_inverse(inverse), m_objects(objects), m_p(data), m_left(length), m_allowCode(allowCode) {}

    bool value();   // pushes one value
    bool atEnd() const { return m_left == 0; }
    const char* error() const { return m_error ? m_error : "damaged data"; }

private:
    // Only the first message is kept, so the reported error names the read that actually went
    // wrong.
    bool fail(const char* message) {
        if (!m_error)
            m_error = message;
        return false;
    }
    bool byte(uint8_t& out) {
        if (m_left < 1)
            return fail("data ends early");
        out = *m_p++;
        --m_left;
        return true;
    }
    bool u32(uint32_t& out) {
        if (m_left < 4)
            return fail("data ends early");
        out = loadU32(m_p);
        m_p += 4;
        m_left -= 4;
        return true;
    }
    // Compares against the remaining count before advancing, so a huge length such as 0xffffffff
    // can never move m_p past the end of the data.
    bool span(uint32_t length, const char*& out) {
        if (m_left < length)
            return fail("data ends early");
        out = reinterpret_cast<const char*>(m_p);
        m_p += length;
        m_left -= length;
        return true;
    }

    bool number();
    bool string();
    bool nested(uint8_t tag);
    bool table();
    bool reference();
    bool permanent();
    bool function();
    void remember();

    lua_State* L;
    int m_inverse;
    int m_objects;
    const uint8_t* m_p;
    size_t m_left;
    bool m_allowCode;
    // Objects remembered so far; it is also the highest valid slot in m_objects.
    uint32_t m_count = 0;
    int m_depth = 0;
    const char* m_error = nullptr;
};

bool Reader::number() {
    uint32_t low, high;
    if (!u32(low) || !u32(high))
        return false;
    // The low word comes first, so the eight bytes form one little-endian double. For example, 1.0
    // is read as low 0 and high 0x3FF00000.
    uint64_t bits = uint64_t(high) << 32 | low;
    double v;
    memcpy(&v, &bits, sizeof v);
    lua_pushnumber(L, v);
    return true;
}

bool Reader::string() {
    uint32_t length;
    const char* text;
    if (!u32(length) || !span(length, text))
        return false;
    lua_pushlstring(L, text, length);
    return true;
}

bool Reader::value() {
    uint8_t tag;
    if (!byte(tag))
        return false;
    // Checked before every value, not once, because each nesting level may push a few values
    // (table, key, value, metatable).
    if (!lua_checkstack(L, 8))
        return fail("out of stack space");
    switch (tag) {
    case TAG_NIL: lua_pushnil(L); return true;
    case TAG_FALSE: lua_pushboolean(L, 0); return true;
    case TAG_TRUE: lua_pushboolean(L, 1); return true;
    case TAG_NUMBER: return number();
    case TAG_STRING: return string();
    case TAG_REF: return reference();
    case TAG_TABLE:
    case TAG_PERMANENT:
    case TAG_FUNCTION: return nested(tag);
    default: return fail("unknown value tag");
    }
}

// Counts only tables, permanents and functions. Each level re-enters value(), so kMaxDepth bounds
// the C++ recursion as well as the interpreter stack.
bool Reader::nested(uint8_t tag) {
    if (++m_depth > kMaxDepth)
        return fail("value nested too deeply");
    bool ok = tag == TAG_TABLE ? table() : tag == TAG_PERMANENT ? permanent() : function();
    --m_depth;
    return ok;
}

void Reader::remember() {
    lua_pushvalue(L, -1);
    lua_rawseti(L, m_objects, int(++m_count));
}

bool Reader::table() {
    lua_newtable(L);
    // Remembered before its contents are read, so a key, value or metatable that refers back to
    // this table (a cycle) resolves to it.
    remember();
    for (;;) {
        // TAG_END is peeked at rather than read with byte(), because a key's own tag is consumed
        // by value().
        if (m_left >= 1 && *m_p == TAG_END) {
            ++m_p;
            --m_left;
            break;
        }
        if (!value())
            return false;
        // lua_rawset raises a script error for a nil or NaN key; refusing them here keeps the
        // failure a returned message.
        if (lua_isnil(L, -1) || (lua_isnumber(L, -1) && std::isnan(lua_tonumber(L, -1))))
            return fail("bad table key");
        if (!value())
            return false;
        lua_rawset(L, -3);
    }
    if (!value())
        return false;
    // The metatable is whatever value follows TAG_END: a table is set, nil means none, and
    // anything else is refused.
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
        return fail("bad metatable");
    return true;
}

bool Reader::reference() {
    uint32_t id;
    if (!u32(id))
        return false;
    // Ids are 0-based and stored at id + 1. With m_count 3, ids 0 to 2 are valid and 3 is refused.
    if (id >= m_count)
        return fail("reference to an unknown object");
    lua_rawgeti(L, m_objects, int(id + 1));
    return true;
}

bool Reader::permanent() {
    if (!value())
        return false;
    // Replaces the key just read with the object it maps to in the inverse table.
    lua_rawget(L, m_inverse);
    if (lua_isnil(L, -1))
        return fail("permanent key not found in the table given");
    return true;
}

bool Reader::function() {
    if (!m_allowCode)
        return fail("function records are not accepted here");
    uint32_t length;
    const char* code;
    if (!u32(length) || !span(length, code))
        return false;
    // Only precompiled chunks: source text never came from persist.
    if (length == 0 || code[0] != LUA_SIGNATURE[0])
        return fail("bad function code");
    if (luaL_loadbuffer(L, code, length, "=unpersist") != 0) {
        // A failed load pushes an error message, which is popped so the stack stays as it was.
        lua_pop(L, 1);
        return fail("bad function code");
    }
    // Remembered before its upvalues are read, as the writer does, so a recursive function whose
    // upvalue is itself gets a TAG_REF to this closure.
    remember();
    uint8_t count;
    if (!byte(count))
        return false;
    lua_Debug info;
    lua_pushvalue(L, -1);
    // '>' pops the copy pushed above and 'u' fills nups. The written count must equal nups, so
    // each upvalue lands in a slot the bytecode expects.
    lua_getinfo(L, ">u", &info);
    if (count != info.nups)
        return fail("upvalue count does not match the function");
    int function = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (!value())
            return false;
        // lua_setupvalue pops the value on success; when it returns null the value is still on the
        // stack and is popped here.
        if (!lua_setupvalue(L, function, i))
            lua_pop(L, 1);
    }
    return true;
}

}  // namespace

bool unpersistValue(lua_State* L, int inverseIndex, const char* text, size_t length, bool allowCode) {
    int top = lua_gettop(L);
    // Made absolute because the objects table pushed below would shift a relative index; for
    // example, -1 with 4 values on the stack becomes 4.
    inverseIndex = inverseIndex < 0 ? top + inverseIndex + 1 : inverseIndex;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const char* problem = nullptr;
    // Checks run in order: table, magic, exact length, checksum. The length field must equal the
    // total minus 12 exactly, so both truncated text and trailing bytes are refused before any tag
    // is read.
    if (!lua_istable(L, inverseIndex))
        problem = "the inverse permanents must be a table";
    else if (!text || length < kHeaderSize || memcmp(bytes, kMagic, 4) != 0)
        problem = "not a persisted value";
    else if (loadU32(bytes + 4) != length - kHeaderSize)
        problem = "data is truncated or has extra bytes";
    else if (loadU32(bytes + 8) != checksum(bytes + kHeaderSize, length - kHeaderSize))
        problem = "data is damaged (checksum mismatch)";
    if (problem) {
        lua_pushfstring(L, "pluto.unpersist: %s", problem);
        return false;
    }
    lua_newtable(L);   // index -> object read so far
    Reader reader(L, inverseIndex, lua_gettop(L), bytes + kHeaderSize, length - kHeaderSize, allowCode);
    bool ok = reader.value();
    // A value that reads cleanly but leaves bytes unread still fails, so only a whole payload is
    // accepted.
    const char* message = !ok ? reader.error() : reader.atEnd() ? nullptr : "extra bytes after the value";
    if (message) {
        lua_settop(L, top);
        lua_pushfstring(L, "pluto.unpersist: %s", message);
        return false;
    }
    // The value moves into the objects table's slot, which drops that table and leaves exactly one
    // new value above top.
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
    return true;
}

}  // namespace script
