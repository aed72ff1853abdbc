// Y'CbCr to 32-bit BGRA conversion for decoded video pictures. Fixed-point
// tables (16.16, rounded) are built once; the block conversion computes the
// chroma terms once per 2 x 2 block of a 4:2:0 picture and writes four packed
// pixels, the per-pixel conversion is the plain reference form of the same
// arithmetic. Pixels are stored as the bytes B, G, R, A (0xAARRGGBB words).
//
// An alpha picture carries its colour image in the left half of the region
// and the alpha channel in the right half: each output pixel takes as alpha
// the red component of the pixel W columns to its right.
#pragma once

#include <cstdint>

namespace Theora {

// One decoded picture as the codec hands it out: three planes, top row first.
struct Planes {
    const uint8_t* y = nullptr;
    const uint8_t* cb = nullptr;
    const uint8_t* cr = nullptr;
    int yWidth = 0, yHeight = 0, yStride = 0;
    int cWidth = 0, cHeight = 0, cStride = 0;
};

// The part of the planes that is shown (the picture inside the coded frame).
struct Region {
    int x = 0, y = 0;            // top-left corner in luma samples
    int width = 0, height = 0;   // shown size (both halves for an alpha picture)
};

struct ConversionTables {
    int32_t yTable[256];
    int32_t bFromCb[256];
    int32_t gFromCb[256];
    int32_t gFromCr[256];
    int32_t rFromCr[256];
    uint8_t clampStorage[1024];   // indices -320 ... 703
    uint8_t clamp(int32_t v) const { return clampStorage[v + 320]; }
};

// Built on first use; the same tables for the whole process.
const ConversionTables& conversionTables();

// Checks that the region lies inside the planes and that the chroma planes
// cover it (4:2:0, 4:2:2 or 4:4:4 subsampling).
bool regionFits(const Planes& planes, const Region& region);

// Writes the region (its left half for an alpha picture) into out, rows
// outStride pixels apart. Both need regionFits; out holds at least
// outStride x region.height pixels.
void convertBlocks(const Planes& planes, const Region& region, bool alpha, uint32_t* out, int outStride);
void convertPerPixel(const Planes& planes, const Region& region, bool alpha, uint32_t* out, int outStride);

// The opaque 4:2:0 block conversion has forms giving the same bytes: a
// plain loop, and vector code chosen when the build has it (SSE2), using the
// wider AVX2 registers when the processor has them and widest is set; the
// vector form returns false when it was built without. All need regionFits,
// a 4:2:0 picture and a region on even samples.
namespace detail {
void convertOpaqueBlocksScalar(const Planes& planes, const Region& region, uint32_t* out, int outStride);
bool convertOpaqueBlocksVector(const Planes& planes, const Region& region, uint32_t* out, int outStride,
                               bool widest = true);
}  // namespace detail

// Output width of a region: its width, or the (integer) half for alpha.
inline int outputWidthOf(int width, bool alpha) { return alpha ? width / 2 : width; }

}  // namespace Theora
