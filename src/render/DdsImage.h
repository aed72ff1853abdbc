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
