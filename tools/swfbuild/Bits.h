// swfbuild — bit and byte writer for the SWF file format.
//
// SWF data mixes byte-aligned little-endian integers with bit fields packed
// most-significant bit first. BitWriter handles both: bit fields accumulate
// into a partial byte, and every byte-aligned write first flushes that byte
// (padding with zero bits), exactly as SWF readers discard the remaining bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swfbuild {

using Bytes = std::vector<uint8_t>;

// Minimal bit counts for bit fields.
int bitsForUnsigned(uint32_t v);   // UB: 0 for 0, else index of top bit + 1
int bitsForSigned(int32_t v);      // SB/FB: includes the sign bit; 0 for 0

// Converts a real value to 16.16 fixed point (rounded to nearest).
int32_t toFixed16(double v);
// Converts a real value to 8.8 fixed point (rounded to nearest).
int16_t toFixed8(double v);

class BitWriter {
public:
    // Bit fields, most significant bit first. nbits may be 0 (writes nothing).
    void ub(uint32_t v, int nbits);
    void sb(int32_t v, int nbits);
    void fb(int32_t fixed16, int nbits) { sb(fixed16, nbits); }
    void flag(bool b) { ub(b ? 1 : 0, 1); }
    void align();                        // pad the partial byte with zeros

    // Byte-aligned values (little-endian).
    void u8(uint8_t v);
    void u16(uint16_t v);
    void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v);
    void s32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v);
    void swfDouble(double v);            // Push double: high 32-bit half first
    void encodedU32(uint32_t v);         // 7 bits per byte, low group first
    void string(std::string_view s);     // bytes then a NUL
    void bytes(const uint8_t* p, size_t n);
    void bytes(const Bytes& b) { bytes(b.data(), b.size()); }

    size_t size() const { return out_.size() + (nbits_ ? 1 : 0); }
    // Patches a u16/u32 at a byte position already written (for back-filled lengths).
    void patchU16(size_t pos, uint16_t v);
    void patchU32(size_t pos, uint32_t v);

    const Bytes& data();                 // aligns, then returns the bytes
    Bytes take();                        // aligns and moves the bytes out

private:
    Bytes out_;
    uint32_t acc_ = 0;                   // pending bits (low nbits_ bits)
    int nbits_ = 0;
};

} // namespace swfbuild
