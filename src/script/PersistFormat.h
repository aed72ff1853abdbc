// The byte layout shared by the persistence writer and reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace script::persist {

constexpr char kMagic[4] = {'P', 'H', 'P', '1'};
constexpr size_t kHeaderSize = 12;   // magic, payload length, checksum
constexpr int kMaxDepth = 200;       // nesting of tables and functions

enum Tag : uint8_t {
    TAG_NIL = 0,
    TAG_FALSE = 1,
    TAG_TRUE = 2,
    TAG_NUMBER = 3,      // 8 bytes, IEEE double, little-endian
    TAG_STRING = 4,      // u32 length, bytes
    TAG_TABLE = 5,       // (key, value)* TAG_END, then the metatable (nil for none)
    TAG_REF = 6,         // u32 index of an object written earlier (tables, functions)
    TAG_PERMANENT = 7,   // the key, a value
    TAG_FUNCTION = 8,    // u32 length, bytecode, u8 upvalue count, the upvalues
    TAG_END = 9,
};

inline uint32_t checksum(const uint8_t* data, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

inline void storeU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

inline uint32_t loadU32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

}  // namespace script::persist
