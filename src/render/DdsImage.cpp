/*
 * Validates a DDS buffer and describes its top-level image without copying, then decodes DXT
 * blocks to RGBA. parseDds reads the height, width, size field and four-character code from the
 * header, chooses a format and block size, and checks the sides and byte counts against the
 * buffer. The DdsImage it fills points into the caller's buffer, which must outlive it. decodeDxt
 * takes such an image and writes width x height x 4 bytes, walking 4 x 4 blocks and expanding each
 * texel through the helpers for the colour ramp and the DXT5 alpha steps.
 */
#include "render/DdsImage.h"

#include <cstring>

#include "render/ImageMath.h"

namespace render {
namespace {

// Little-endian whatever the host order; the caller must have four readable bytes at p.
uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Packs the characters in file byte order, so the packed 'D','X','T','1' equals the code that
// readLe32 reads from the header.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

}  // namespace

DdsError parseDds(const uint8_t* data, size_t size, DdsImage& image) {
    // Reset first, so every error return leaves an empty image with no pixel pointer.
    image = DdsImage{};
    if (!data || size < kDdsHeaderEnd)
        return DdsError::TooShort;
    if (memcmp(data, "DDS ", 4) != 0)
        return DdsError::BadMagic;
    const uint8_t* header = data + 4;
    // Offsets count from just after the magic: height at 8, width at 12, the size field at 16, the
    // four-character code at 80.
    uint32_t height = readLe32(header + 8);
    uint32_t width = readLe32(header + 12);
    uint32_t sizeField = readLe32(header + 16);
    uint32_t code = readLe32(header + 80);

    DdsFormat format;
    uint32_t blockBytes = 0;
    // A zero code is taken as uncompressed data at 4 bytes per pixel; no other pixel-format field
    // is consulted.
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

    // Uncompressed example: 256 x 128 needs 256 * 128 * 4 = 131072 bytes, and the size field must
    // state exactly that. For compressed formats the size field is only checked against the bytes
    // present.
    size_t needed = blockBytes ? dxtImageSize(width, height, blockBytes)
                               : size_t(width) * size_t(height) * 4;
    if (!blockBytes && sizeField != needed)
        return DdsError::BadSize;
    // The first check guarantees size >= kDdsHeaderEnd, so this subtraction cannot wrap.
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

namespace render {
namespace {

// Bit replication maps the ends of the range to the ends of 8 bits: widen5(31) = 248 | 7 = 255,
// widen6(63) = 252 | 3 = 255, and 0 stays 0.
uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t widen6(uint32_t v) { return (v << 2) | (v >> 4); }

// The four colours of a colour block; fourColours forces the four-step ramp
// (DXT3, DXT5) whatever the end colours' order.
void blockColours(const uint8_t* b, bool fourColours, uint8_t (&out)[4][4]) {
    const uint32_t c0 = uint32_t(b[0]) | uint32_t(b[1]) << 8;
    const uint32_t c1 = uint32_t(b[2]) | uint32_t(b[3]) << 8;
    const uint32_t e[2][3] = {{widen5(c0 >> 11), widen6((c0 >> 5) & 63), widen5(c0 & 31)},
                              {widen5(c1 >> 11), widen6((c1 >> 5) & 63), widen5(c1 & 31)}};
    // Three-colour mode occurs only for DXT1 with c0 <= c1, equal end colours included; index 2 is
    // then the rounded midpoint and index 3 is transparent black.
    const bool ramp4 = fourColours || c0 > c1;
    for (int k = 0; k < 3; ++k) {
        out[0][k] = uint8_t(e[0][k]);
        out[1][k] = uint8_t(e[1][k]);
        // Thirds in 8-bit fixed point and halves rounded up: the steps the
        // software rasterizer takes when it samples the blocks itself.
        out[2][k] = uint8_t(ramp4 ? (171 * e[0][k] + 85 * e[1][k]) >> 8 : (e[0][k] + e[1][k] + 1) / 2);
        // Example with ends 255 and 0: index 2 = (171 * 255) >> 8 = 170, index 3 = (86 * 255) >> 8
        // = 85.
        out[3][k] = uint8_t(ramp4 ? (86 * e[0][k] + 170 * e[1][k]) >> 8 : 0);
    }
    out[0][3] = out[1][3] = out[2][3] = 255;
    out[3][3] = ramp4 ? 255 : 0;
}

// Codes 0 and 1 are the stored ends. With a0 > a1, codes 2 to 7 are six in-between steps, e.g. a0
// = 255, a1 = 0, code 2 gives 255 * 6 / 7 = 218. Otherwise codes 2 to 5 are four steps, and codes
// 6 and 7 give 0 and 255.
uint8_t dxt5Alpha(uint32_t a0, uint32_t a1, uint32_t code) {
    if (code == 0)
        return uint8_t(a0);
    if (code == 1)
        return uint8_t(a1);
    if (a0 > a1)
        return uint8_t((a0 * (8 - code) + a1 * (code - 1)) / 7);
    if (code < 6)
        return uint8_t((a0 * (6 - code) + a1 * (code - 1)) / 5);
    return code == 6 ? 0 : 255;
}

}  // namespace

bool decodeDxt(const DdsImage& image, uint8_t* rgba) {
    if (image.format == DdsFormat::Bgra32 || !image.pixels || !rgba)
        return false;
    // A DXT1 block is only the 8-byte colour part; DXT3 and DXT5 put 8 alpha bytes in front of it.
    const size_t blockBytes = image.format == DdsFormat::Dxt1 ? 8 : 16;
    const uint32_t blocksWide = (image.width + 3) / 4, blocksHigh = (image.height + 3) / 4;
    // Example 10 x 6 DXT5: 3 x 2 blocks of 16 bytes, so byteCount must be at least 96.
    if (size_t(blocksWide) * blocksHigh * blockBytes > image.byteCount)
        return false;
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            const uint8_t* block = image.pixels + (size_t(by) * blocksWide + bx) * blockBytes;
            const uint8_t* colourBlock = blockBytes == 16 ? block + 8 : block;
            uint8_t colours[4][4];
            blockColours(colourBlock, image.format != DdsFormat::Dxt1, colours);
            const uint32_t indices = uint32_t(colourBlock[4]) | uint32_t(colourBlock[5]) << 8 |
                                     uint32_t(colourBlock[6]) << 16 | uint32_t(colourBlock[7]) << 24;
            // The block's first 8 bytes as one little-endian value. DXT3 takes a 4-bit alpha per
            // texel from it; DXT5 takes a 3-bit code per texel starting at bit 16, after the two
            // end alphas.
            uint64_t alphaBits = 0;
            for (int k = 0; k < 8; ++k)
                alphaBits |= uint64_t(block[k]) << (8 * k);
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint32_t px = bx * 4 + x, py = by * 4 + y;
                    // Texels of edge blocks that fall outside the image are skipped, so the output
                    // stays exactly width x height.
                    if (px >= image.width || py >= image.height)
                        continue;
                    const uint32_t texel = y * 4 + x;
                    uint8_t* out = rgba + (size_t(py) * image.width + px) * 4;
                    // Each texel uses 2 bits of indices, with texel 0 in the lowest bits and rows
                    // of four texels.
                    const uint8_t* c = colours[(indices >> (2 * texel)) & 3];
                    out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = c[3];
                    if (image.format == DdsFormat::Dxt3) {
                        const uint32_t nibble = uint32_t(alphaBits >> (4 * texel)) & 15;
                        // Multiplying by 17 maps the nibble range 0 to 15 onto 0 to 255.
                        out[3] = uint8_t(nibble * 17);
                    } else if (image.format == DdsFormat::Dxt5) {
                        const uint32_t code = uint32_t(alphaBits >> (16 + 3 * texel)) & 7;
                        out[3] = dxt5Alpha(block[0], block[1], code);
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace render
