// Image arithmetic that needs no GL: power-of-two target sides, the DXT
// image sizes and the bilinear resampler used for non-power-of-two uploads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render {

// The GL side for an image side: the next power of two, halved when the
// image would fill less than 0.6 of it (600 -> 512, 640 -> 1024, 1 -> 1).
int targetSide(int side);

// Top-level image size of a DXT image: blockBytes is 8 (DXT1) or 16.
size_t dxtImageSize(uint32_t width, uint32_t height, uint32_t blockBytes);

// Resamples a w x h image of bytesPerPixel (3 or 4) with the given row
// pitch (0: tightly packed) into tw x th tightly packed pixels at out.
// Reads never leave the source rows.
void resampleImage(const uint8_t* pixels, int w, int h, int pitch, int bytesPerPixel,
                   uint8_t* out, int tw, int th);

}  // namespace render
