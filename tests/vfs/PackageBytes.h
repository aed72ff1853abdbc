// An encoder of the SMA2 layout written independently of the engine's, so
// tests can check the engine's output byte for byte and craft damaged
// packages.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace package_bytes {

// One directory record as laid out on disk: the name, the uncompressed size, the compressed size
// (0 for an entry stored as-is) and the absolute byte offset of its data in the package.
struct RawEntry {
    std::string name;
    uint32_t size, csize, offset;
};

// Little-endian, lowest byte first: 0x01020304 appends 04 03 02 01.
inline void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char(v >> (8 * i));
}

// Always 13 bytes: three magic letters, a 16-bit little-endian version, the entry count and the
// directory's byte size.
inline std::string header(uint16_t version, uint32_t count, uint32_t directorySize) {
    std::string out = "SMA";
    out += char(version & 0xff);
    out += char(version >> 8);
    putU32(out, count);
    putU32(out, directorySize);
    return out;
}

// Each record is the name, a NUL, then size, csize and offset. That makes it the name's length
// plus 13 bytes, which encode relies on when sizing the directory.
inline std::string directory(const std::vector<RawEntry>& entries) {
    std::string out;
    for (const RawEntry& e : entries) {
        out += e.name;
        out += '\0';
        putU32(out, e.size);
        putU32(out, e.csize);
        putU32(out, e.offset);
    }
    return out;
}

// Produces a zlib stream of data. The buffer starts at compressBound's upper limit and is trimmed
// to the length compress reports.
inline std::string zlibOf(const std::string& data) {
    uLongf length = compressBound(uLong(data.size()));
    std::string out(length, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &length,
             reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    out.resize(length);
    return out;
}

// compress forces the entry to be deflated; encode applies no threshold of its own.
struct Content {
    std::string name;
    std::string bytes;
    bool compress;
};

// A well-formed package of the given contents, laid out by hand.
inline std::string encode(const std::vector<Content>& items) {
    std::vector<RawEntry> entries;
    std::vector<std::string> blobs;
    // A first pass sizes the directory, so the first blob's offset (header plus directory) is
    // known before any record is written. For names "a" and "bc" the directory is 14 + 15 = 29
    // bytes, so data starts at 42.
    uint32_t dirSize = 0;
    for (const Content& c : items)
        dirSize += uint32_t(c.name.size() + 13);
    uint32_t offset = 13 + dirSize;
    for (const Content& c : items) {
        std::string blob = c.compress ? zlibOf(c.bytes) : c.bytes;
        // Stored entries record csize 0 and deflated ones record the stream length. Either way,
        // offset advances by the bytes actually appended.
        entries.push_back({c.name, uint32_t(c.bytes.size()), c.compress ? uint32_t(blob.size()) : 0,
                           offset});
        offset += uint32_t(blob.size());
        blobs.push_back(blob);
    }
    // Version 2 is the only version the engine mounts.
    std::string out = header(2, uint32_t(items.size()), dirSize) + directory(entries);
    for (const std::string& b : blobs)
        out += b;
    return out;
}

}  // namespace package_bytes
