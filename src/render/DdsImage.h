// Reading the DDS files the engine uses: the 4-byte magic "DDS ", a 124-byte
// header, then the top-level image (mip levels are ignored). Every check is
// made against the byte count given, so a short or lying file is refused
// rather than read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render {

enum class DdsFormat { Bgra32, Dxt1, Dxt3, Dxt5 };

enum class DdsError {
    None,
    TooShort,        // shorter than magic + header
    BadMagic,
    UnknownFormat,   // a four-character code other than 0, DXT1, DXT3, DXT5
    BadSize,         // zero or oversized sides, or a size field that does not fit the format
    Truncated,       // fewer image bytes than the header declares
};

struct DdsImage {
    DdsFormat format = DdsFormat::Bgra32;
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* pixels = nullptr;   // inside the parsed buffer
    size_t byteCount = 0;              // bytes the upload reads
};

constexpr size_t kDdsHeaderEnd = 128;   // magic + header
constexpr uint32_t kDdsMaxSide = 16384;

DdsError parseDds(const uint8_t* data, size_t size, DdsImage& image);

}  // namespace render

namespace render {

// The top-level image of a DXT1, DXT3 or DXT5 file as 8-bit R, G, B, A
// pixels, rows top-down, width x height (blocks past the right or bottom
// edge are cut). The decoding follows the S3TC rules: 5:6:5 end colours
// widened by bit replication, the in-between colours as (171 a + 85 b) / 256
// and (86 a + 170 b) / 256 (rounded down; exactly what Mesa's software
// rasterizer shows) or the rounded half in three-colour mode, which DXT1
// blocks whose first colour is not above the second use, with transparent
// black; DXT3 alpha nibbles widened, DXT5 alpha in the eight- or six-step
// ramp. False for an uncompressed image.
bool decodeDxt(const DdsImage& image, uint8_t* rgba);

}  // namespace render
