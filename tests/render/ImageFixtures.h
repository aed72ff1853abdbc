// Test images built in code: DDS files (uncompressed and DXT blocks encoded
// by hand for solid colours) and JPEG files encoded with libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct Colour {
    uint8_t r, g, b, a;
};

enum class DdsKind { Bgra32, Dxt1, Dxt3, Dxt5 };

// A 128-byte DDS header for the kind; sizeField overrides the image size
// field when not negative.
std::vector<uint8_t> ddsHeader(DdsKind kind, uint32_t width, uint32_t height, int64_t sizeField = -1);

// A whole DDS file of one solid colour.
std::vector<uint8_t> solidDds(DdsKind kind, uint32_t width, uint32_t height, Colour colour);

// RGB565 of a colour whose channels are 0 or 255 decodes exactly.
uint16_t rgb565(Colour colour);

// A baseline JPEG of one solid colour, or of a horizontal gradient.
std::vector<uint8_t> solidJpeg(int width, int height, Colour colour, int quality = 95);
std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality);

}  // namespace fixtures
