// A minimal, bounded SWF reader used only to check what swfbuild writes:
// header fields, the tag list (with nested sprites) and bit fields.
#pragma once

#include "swfbuild/Bits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace swfcheck {

using swfbuild::Bytes;

class BitReader {
public:
    BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    explicit BitReader(const Bytes& b) : BitReader(b.data(), b.size()) {}
    uint32_t ub(int nbits);
    int32_t sb(int nbits);
    void align() {
        if (bit_) {
            bit_ = 0;
            ++pos_;
        }
    }
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    std::string string();
    size_t pos() const { return pos_; }
    size_t remaining() const { return pos_ < n_ ? n_ - pos_ : 0; }
    bool failed() const { return failed_; }   // read past the end
private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    int bit_ = 0;        // bits already used of p_[pos_]
    bool failed_ = false;
};

struct TagRecord {
    uint16_t code = 0;
    bool longHeader = false;
    Bytes body;
};

struct ParsedMovie {
    std::string signature;
    uint8_t version = 0;
    uint32_t fileLength = 0;
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    uint16_t frameRate = 0;      // 8.8
    uint16_t frameCount = 0;
    std::vector<TagRecord> tags;
    Bytes uncompressed;          // the whole file as FWS
    std::string error;           // empty when well-formed
};

// Walks a tag list, checking every header and length against the bytes.
bool walkTags(const uint8_t* p, size_t n, std::vector<TagRecord>& out, std::string& error);
// Parses header and tags; a compressed file is inflated first.
ParsedMovie parseMovie(const Bytes& file);
// Checks the nested tags of a DefineSprite body (frame count, End last).
bool checkSprite(const Bytes& body, uint16_t& id, uint16_t& frames, std::vector<TagRecord>& tags,
                 std::string& error);

} // namespace swfcheck
