/*
 * Provides the low-level encoders for SWF data: bit counting for field widths, fixed-point
 * conversion, and a writer that mixes MSB-first bit fields with byte-aligned little-endian values.
 * Bit fields collect in acc_ until eight bits fill a byte. Every byte-level write, and data() and
 * take(), first calls align() to pad the partial byte with zeros, so bit fields and bytes can be
 * mixed in any order.
 */
#include "swfbuild/Bits.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace swfbuild {

int bitsForUnsigned(uint32_t v) {
    return v == 0 ? 0 : 32 - std::countl_zero(v);
}

// Example: -1 gives ~0xFFFFFFFF = 0, so 0 + 1 = 1 bit; -4 gives 3, so 2 + 1 = 3 bits (100); 3
// gives 2 + 1 = 3 bits (011).
int bitsForSigned(int32_t v) {
    if (v == 0) return 0;
    // A negative value needs as many bits as its complement plus the sign.
    uint32_t mag = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return bitsForUnsigned(mag) + 1;
}

// Example: 1.5 becomes 98304 (0x18000); results beyond the int32 range are clamped.
int32_t toFixed16(double v) {
    double r = std::lround(v * 65536.0);
    if (r > 2147483647.0) r = 2147483647.0;
    if (r < -2147483648.0) r = -2147483648.0;
    return static_cast<int32_t>(r);
}

int16_t toFixed8(double v) {
    long r = std::lround(v * 256.0);
    if (r > 32767) r = 32767;
    if (r < -32768) r = -32768;
    return static_cast<int16_t>(r);
}

// Widths over 32 are allowed: positions above bit 31 are written as zero bits.
void BitWriter::ub(uint32_t v, int nbits) {
    for (int i = nbits - 1; i >= 0; --i) {
        acc_ = (acc_ << 1) | ((i < 32 ? (v >> i) : 0) & 1u);
        if (++nbits_ == 8) {
            out_.push_back(static_cast<uint8_t>(acc_));
            acc_ = 0;
            nbits_ = 0;
        }
    }
}

void BitWriter::sb(int32_t v, int nbits) {
    ub(static_cast<uint32_t>(v), nbits);
}

void BitWriter::align() {
    if (nbits_ > 0) ub(0, 8 - nbits_);
}

void BitWriter::u8(uint8_t v) {
    align();
    out_.push_back(v);
}

void BitWriter::u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
}

void BitWriter::u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
}

void BitWriter::f32(float v) {
    u32(std::bit_cast<uint32_t>(v));
}

void BitWriter::swfDouble(double v) {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    u32(static_cast<uint32_t>(bits >> 32));
    u32(static_cast<uint32_t>(bits));
}

// Example: 300 (0x12C) is written as 0xAC (low 7 bits with the continuation bit set), then 0x02.
void BitWriter::encodedU32(uint32_t v) {
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        u8(v ? (b | 0x80) : b);
    } while (v);
}

void BitWriter::string(std::string_view s) {
    align();
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
}

void BitWriter::bytes(const uint8_t* p, size_t n) {
    align();
    out_.insert(out_.end(), p, p + n);
}

// A position that would run past the written data is ignored without any error.
void BitWriter::patchU16(size_t pos, uint16_t v) {
    if (pos + 2 > out_.size()) return;
    out_[pos] = static_cast<uint8_t>(v);
    out_[pos + 1] = static_cast<uint8_t>(v >> 8);
}

void BitWriter::patchU32(size_t pos, uint32_t v) {
    patchU16(pos, static_cast<uint16_t>(v));
    patchU16(pos + 2, static_cast<uint16_t>(v >> 16));
}

const Bytes& BitWriter::data() {
    align();
    return out_;
}

Bytes BitWriter::take() {
    align();
    Bytes b = std::move(out_);
    out_.clear();
    return b;
}

} // namespace swfbuild
