/*
 * Pure image arithmetic without GL: choosing a power-of-two texture side, sizing DXT block
 * storage, and bilinearly resampling byte images row by row into a tightly packed buffer.
 */
#include "render/ImageMath.h"

#include <algorithm>

namespace render {

int targetSide(int side) {
    if (side < 2)
        return 1;
    int p = 1;
    // The 1 << 30 cap stops the shift from overflowing int on huge sides.
    while (p < side && p < (1 << 30))
        p <<= 1;
    // 600 rounds up to 1024, fills only 0.586 of it and drops to 512; 640 fills 0.625 and keeps
    // 1024.
    if (float(side) / float(p) < 0.6f)
        p /= 2;
    return p;
}

size_t dxtImageSize(uint32_t width, uint32_t height, uint32_t blockBytes) {
    // Each side rounds up to whole 4 x 4 blocks: a 5 x 3 DXT1 image takes 2 * 1 * 8 = 16 bytes.
    return size_t((width + 3) / 4) * size_t((height + 3) / 4) * blockBytes;
}

void resampleImage(const uint8_t* pixels, int w, int h, int pitch, int bytesPerPixel,
                   uint8_t* out, int tw, int th) {
    const int b = bytesPerPixel;
    if (pitch == 0)
        pitch = w * b;
    // Spacing w - 2 over tw keeps x below w - 2, so the right-hand neighbour ix1 stays in the row;
    // the clamps cover tiny images.
    const float sx = float(w - 2) / float(tw);
    const float sy = float(h - 2) / float(th);
    float y = 0.0f;
    for (int i = 0; i < th; ++i, y += sy) {
        int iy = std::clamp(int(y), 0, h - 1);
        int iy1 = std::min(iy + 1, h - 1);   // bottom row of a 1-pixel-high image
        float fy = y - float(int(y));
        float x = 0.0f;
        for (int j = 0; j < tw; ++j, x += sx) {
            int ix = std::clamp(int(x), 0, w - 1);
            int ix1 = std::min(ix + 1, w - 1);
            float fx = x - float(int(x));
            const uint8_t* p00 = pixels + size_t(iy) * pitch + size_t(ix) * b;
            const uint8_t* p10 = pixels + size_t(iy) * pitch + size_t(ix1) * b;
            const uint8_t* p01 = pixels + size_t(iy1) * pitch + size_t(ix) * b;
            const uint8_t* p11 = pixels + size_t(iy1) * pitch + size_t(ix1) * b;
            for (int k = 0; k < b; ++k) {
                float v = p00[k] * (1 - fx) * (1 - fy) + p10[k] * fx * (1 - fy) +
                          p01[k] * (1 - fx) * fy + p11[k] * fx * fy;
                *out++ = uint8_t(int(v));
            }
        }
    }
}

}  // namespace render
