// Writing script values for pluto.persist.
#include <cstring>
#include <string>

#include "script/Lua.h"
#include "script/Persist.h"
#include "script/PersistFormat.h"

namespace script {

namespace {

using namespace persist;

// Serialises one value into m_out as tagged bytes. m_seen maps each table or function already
// written to a 0-based id, given in first-seen order, so repeats and cycles become TAG_REF
// records.
class Writer {
public:
    Writer(lua_State* L, int permanents, int seen) : L(L), m_permanents(permanents), m_seen(seen) {}

    bool value(int index);
    std::string& out() { return m_out; }
    const std::string& error() const { return m_error; }

private:
    // Only the first message is kept, so the error names the value that could not be written.
    bool fail(const std::string& message) {
        if (m_error.empty())
            m_error = message;
        return false;
    }
    void byte(uint8_t b) { m_out.push_back(char(b)); }
    void u32(uint32_t v) {
        uint8_t bytes[4];
        storeU32(bytes, v);
        m_out.append(reinterpret_cast<char*>(bytes), 4);
    }
    void bytes(const char* data, size_t length) { m_out.append(data, length); }

    bool number(double v);
    bool string(int index);
    bool object(int index);
    bool table(int index);
    bool function(int index);
    void remember(int index);

    static int dumpWriter(lua_State*, const void* data, size_t size, void* user) {
        static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
        return 0;
    }

    lua_State* L;
    int m_permanents;
    int m_seen;
    // Next id to hand out; ids start at 0, matching the reader's slot id + 1.
    uint32_t m_nextId = 0;
    int m_depth = 0;
    std::string m_out;
    std::string m_error;
};

bool Writer::number(double v) {
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    byte(TAG_NUMBER);
    // Low word first, then high: together with storeU32 this writes the double's eight bytes in
    // little-endian order.
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
    return true;
}

bool Writer::string(int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // length is a size_t, so on 64-bit builds it can exceed what the u32 length field holds.
    if (length > 0xffffffffu)
        return fail("string too long");
    byte(TAG_STRING);
    u32(uint32_t(length));
    bytes(text, length);
    return true;
}

bool Writer::value(int index) {
    // Made absolute because the pushes made while writing would shift a negative index.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    switch (lua_type(L, index)) {
    case LUA_TNIL: byte(TAG_NIL); return true;
    case LUA_TBOOLEAN: byte(lua_toboolean(L, index) ? TAG_TRUE : TAG_FALSE); return true;
    case LUA_TNUMBER: return number(lua_tonumber(L, index));
    case LUA_TSTRING: return string(index);
    default: return object(index);
    }
}

// Values with identity: permanents by key, repeats by reference.
bool Writer::object(int index) {
    // Every table, function, userdata or thread counts toward kMaxDepth, and eight stack slots are
    // checked at each level.
    if (++m_depth > kMaxDepth || !lua_checkstack(L, 8))
        return fail("value nested too deeply");
    lua_pushvalue(L, index);
    lua_rawget(L, m_permanents);
    // Permanents are looked up before m_seen, so a permanent met twice is written as its key both
    // times, never as a reference. The key is written with value() and may be any persistable
    // value.
    if (!lua_isnil(L, -1)) {
        byte(TAG_PERMANENT);
        bool ok = value(-1);
        lua_pop(L, 1);
        --m_depth;
        return ok;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, index);
    lua_rawget(L, m_seen);
    // m_seen holds only numbers, so a non-nil result is an id given earlier.
    if (lua_isnumber(L, -1)) {
        byte(TAG_REF);
        u32(uint32_t(lua_tonumber(L, -1)));
        lua_pop(L, 1);
        --m_depth;
        return true;
    }
    lua_pop(L, 1);
    bool ok;
    // Anything that is neither permanent nor a Lua table or Lua function fails here, for example
    // userdata or a C function.
    int type = lua_type(L, index);
    if (type == LUA_TTABLE)
        ok = table(index);
    else if (type == LUA_TFUNCTION && !lua_iscfunction(L, index))
        ok = function(index);
    else if (type == LUA_TFUNCTION)
        ok = fail("cannot persist a native function that is not in the permanents table");
    else
        ok = fail(std::string("cannot persist a ") + lua_typename(L, type) +
                  " value that is not in the permanents table");
    --m_depth;
    return ok;
}

void Writer::remember(int index) {
    lua_pushvalue(L, index);
    lua_pushnumber(L, m_nextId++);
    lua_rawset(L, m_seen);
}

bool Writer::table(int index) {
    // The id is taken before the contents, in the same order the reader remembers, so a table that
    // contains itself writes TAG_REF with its own id.
    remember(index);
    byte(TAG_TABLE);
    lua_pushnil(L);
    // lua_next needs the key left on the stack, so only the value is popped after each pair; on
    // failure both are popped.
    while (lua_next(L, index)) {
        if (!value(-2) || !value(-1)) {
            lua_pop(L, 2);
            return false;
        }
        lua_pop(L, 1);
    }
    byte(TAG_END);
    // A table without a metatable still gets TAG_NIL, because the reader always reads one value
    // after TAG_END.
    if (!lua_getmetatable(L, index)) {
        byte(TAG_NIL);
        return true;
    }
    bool ok = value(-1);
    lua_pop(L, 1);
    return ok;
}

bool Writer::function(int index) {
    remember(index);
    std::string code;
    lua_pushvalue(L, index);
    // dumpWriter appends each chunk to code; a nonzero status from the dump counts as failure.
    int status = lua_dump(L, dumpWriter, &code);
    lua_pop(L, 1);
    if (status != 0 || code.size() > 0xffffffffu)
        return fail("cannot write a function's code");
    lua_Debug info;
    lua_pushvalue(L, index);
    // '>' consumes the copy pushed above and fills nups, the closure's upvalue count.
    lua_getinfo(L, ">u", &info);
    byte(TAG_FUNCTION);
    u32(uint32_t(code.size()));
    bytes(code.data(), code.size());
    byte(uint8_t(info.nups));
    for (int i = 1; i <= info.nups; ++i) {
        // Each upvalue is written as a value, so shared tables and the function itself are kept by
        // reference.
        lua_getupvalue(L, index, i);
        bool ok = value(-1);
        lua_pop(L, 1);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

bool persistValue(lua_State* L, int permanentsIndex, int valueIndex) {
    int top = lua_gettop(L);
    permanentsIndex = permanentsIndex < 0 ? top + permanentsIndex + 1 : permanentsIndex;
    valueIndex = valueIndex < 0 ? top + valueIndex + 1 : valueIndex;
    if (!lua_istable(L, permanentsIndex)) {
        lua_pushstring(L, "pluto.persist: the permanents must be a table");
        return false;
    }
    lua_newtable(L);   // object -> index of what was written so far
    Writer writer(L, permanentsIndex, lua_gettop(L));
    bool ok = writer.value(valueIndex);
    // The seen table is dropped before either result is pushed, leaving exactly one new value
    // above top.
    lua_settop(L, top);
    if (!ok) {
        lua_pushfstring(L, "pluto.persist: %s", writer.error().c_str());
        return false;
    }
    // The header records the payload's length and FNV-1a checksum, which unpersistValue checks
    // before reading any of it.
    const std::string& payload = writer.out();
    uint8_t header[kHeaderSize];
    memcpy(header, kMagic, 4);
    storeU32(header + 4, uint32_t(payload.size()));
    storeU32(header + 8, checksum(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    std::string text(reinterpret_cast<char*>(header), kHeaderSize);
    text += payload;
    lua_pushlstring(L, text.data(), text.size());
    return true;
}

}  // namespace script
