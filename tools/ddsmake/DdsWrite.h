// Writing the DDS textures the engine loads: uncompressed 32-bit B, G, R, A
// pixels, or the S3TC block formats DXT1, DXT3 and DXT5, top level only
// (the engine ignores mip levels). fontmake, fxsprite and ddsmake write
// their textures with it.
//
//   std::vector<uint8_t> dds = ddsmake::encodeDds(rgba, width, height, ddsmake::chooseFormat(rgba, n));
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ddsmake {

enum class Format { Bgra, Dxt1, Dxt3, Dxt5 };

// "bgra", "dxt1", "dxt3", "dxt5".
const char* formatName(Format format);

// The format ddsmake takes when none is asked for, from the picture's
// alpha: DXT1 when every pixel is opaque, or fully transparent or opaque
// (DXT1's one-bit alpha keeps exactly that); DXT5 for any other alpha, whose
// interpolated ramp suits soft edges and gradients better than DXT3's
// sixteen fixed steps.
Format chooseFormat(const uint8_t* rgba, size_t pixelCount);

// The 128 bytes before the image: magic, header and pixel format.
std::vector<uint8_t> ddsHeader(uint32_t width, uint32_t height, Format format);

// A whole file from straight 8-bit R, G, B, A pixels, rows top-down. DXT1
// keeps pixels with alpha of 128 or more as opaque and turns the others
// into transparent black.
std::vector<uint8_t> encodeDds(const uint8_t* rgba, uint32_t width, uint32_t height, Format format);

}  // namespace ddsmake
