// Encoding one 4 x 4 block of pixels into S3TC blocks. The colours of a
// block are fitted along their main axis of variation, quantised to 5:6:5,
// refined once by least squares, and every pixel takes the nearest of the
// colours a decoder makes from the two end colours.
#pragma once

#include <cstdint>
#include <vector>

namespace ddsmake {

// Straight R, G, B, A pixels of a block, row after row.
using Block = uint8_t[16][4];

// The 8-byte colour block. With oneBitAlpha (DXT1), pixels whose alpha is
// below 128 become transparent black through the three-colour mode.
void appendColourBlock(const Block& block, bool oneBitAlpha, std::vector<uint8_t>& out);

// DXT3's 8 bytes of alpha: sixteen 4-bit values.
void appendExplicitAlpha(const Block& block, std::vector<uint8_t>& out);

// DXT5's 8 bytes of alpha: two end values and a 3-bit index per pixel into
// the eight-step ramp between them.
void appendInterpolatedAlpha(const Block& block, std::vector<uint8_t>& out);

}  // namespace ddsmake
