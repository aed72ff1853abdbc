// Content images as plain 32-bit RGBA pixels (red in the first byte), for
// uses outside GL such as hardware pointers: uncompressed DDS files and
// JPEG files (opaque). Compressed DDS files are not decoded.
#pragma once

#include <cstdint>
#include <vector>

namespace render {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // width * height * 4 bytes, rows top-down
};

// Reads the content file `file` (through the VFS). False, with image left
// empty, when the file is missing or not an image this reads.
bool loadImageRgba(const char* file, RgbaImage& image);

}  // namespace render
