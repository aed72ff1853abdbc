#include "render/DdsImage.h"

#include <cstring>

#include "render/ImageMath.h"

namespace render {
namespace {

uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

}  // namespace

DdsError parseDds(const uint8_t* data, size_t size, DdsImage& image) {
    image = DdsImage{};
    if (!data || size < kDdsHeaderEnd)
        return DdsError::TooShort;
    if (memcmp(data, "DDS ", 4) != 0)
        return DdsError::BadMagic;
    const uint8_t* header = data + 4;
    uint32_t height = readLe32(header + 8);
    uint32_t width = readLe32(header + 12);
    uint32_t sizeField = readLe32(header + 16);
    uint32_t code = readLe32(header + 80);

    DdsFormat format;
    uint32_t blockBytes = 0;
    if (code == 0) {
        format = DdsFormat::Bgra32;
    } else if (code == fourCC('D', 'X', 'T', '1')) {
        format = DdsFormat::Dxt1, blockBytes = 8;
    } else if (code == fourCC('D', 'X', 'T', '3')) {
        format = DdsFormat::Dxt3, blockBytes = 16;
    } else if (code == fourCC('D', 'X', 'T', '5')) {
        format = DdsFormat::Dxt5, blockBytes = 16;
    } else {
        return DdsError::UnknownFormat;
    }
    if (width == 0 || height == 0 || width > kDdsMaxSide || height > kDdsMaxSide)
        return DdsError::BadSize;

    size_t needed = blockBytes ? dxtImageSize(width, height, blockBytes)
                               : size_t(width) * size_t(height) * 4;
    if (!blockBytes && sizeField != needed)
        return DdsError::BadSize;
    size_t available = size - kDdsHeaderEnd;
    if (sizeField > available || needed > available)
        return DdsError::Truncated;

    image.format = format;
    image.width = width;
    image.height = height;
    image.pixels = data + kDdsHeaderEnd;
    image.byteCount = needed;
    return DdsError::None;
}

}  // namespace render
