/*
 * Builds image files in memory for the render tests. ddsHeader writes the 128-byte DDS magic and
 * header, and solidDds appends pixel data for one colour: raw BGRA bytes, or one hand-built DXT
 * block per 4x4 tile. Each block is an optional alpha part from block followed by the colour part
 * from colourBlock. solidJpeg fills an RGB buffer and hands it to encodeJpeg, which runs the
 * libjpeg compressor into a memory buffer and copies the result out. The header's size field and
 * solidDds's block count use the same rounding, so a file from solidDds carries exactly the byte
 * count its header states.
 */
#include "ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

namespace fixtures {
namespace {

// Writes v little-endian into four bytes that must already exist, lowest byte first; e.g. 124
// becomes 7C 00 00 00.
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Appends rather than overwrites, which is how the block builders grow their output.
void putLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Colour part shared by all three DXT kinds: both endpoints the colour,
// every index 0.
void colourBlock(std::vector<uint8_t>& out, Colour c) {
    // The second endpoint is written as 0, but with every index 0 the decoder picks the first
    // endpoint in either DXT colour mode, so all 16 texels decode to rgb565(c).
    putLe16(out, rgb565(c));
    putLe16(out, 0);
    // Four bytes of 2-bit texel indices, all zero.
    for (int i = 0; i < 4; ++i)
        out.push_back(0);
}

// Alpha comes first, as DXT3 and DXT5 store it before the colour part; DXT1 gets only the 8 colour
// bytes.
void block(std::vector<uint8_t>& out, DdsKind kind, Colour c) {
    if (kind == DdsKind::Dxt3) {
        // DXT3 keeps 4 bits of explicit alpha per texel, two texels per byte; e.g. a = 0xC8 gives
        // nibble 0xC and every byte 0xCC, 16 texels in 8 bytes.
        uint8_t nibble = uint8_t(c.a >> 4);
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(nibble | nibble << 4));
    } else if (kind == DdsKind::Dxt5) {
        out.push_back(c.a);   // both alpha endpoints, every index 0
        out.push_back(c.a);
        // Six bytes hold sixteen 3-bit alpha indices; zero picks the first alpha endpoint, so
        // alpha decodes to c.a.
        for (int i = 0; i < 6; ++i)
            out.push_back(0);
    }
    colourBlock(out, c);
}

}  // namespace

// Keeps the top 5, 6 and 5 bits; e.g. r=255, g=128, b=0 gives 31<<11 | 32<<5 | 0 = 0xFC00.
uint16_t rgb565(Colour c) { return uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); }

std::vector<uint8_t> ddsHeader(DdsKind kind, uint32_t width, uint32_t height, int64_t sizeField) {
    // Zero-filled, so every header field not written below reads 0.
    std::vector<uint8_t> out(128, 0);
    memcpy(out.data(), "DDS ", 4);
    uint8_t* h = out.data() + 4;
    // Offsets follow the DDS header after the magic: size 124, height at +8, width at +12, linear
    // size at +16, and the pixel-format block at +72 with its own size 32.
    putLe32(h + 0, 124);
    putLe32(h + 8, height);
    putLe32(h + 12, width);
    uint32_t blockBytes = kind == DdsKind::Dxt1 ? 8 : 16;
    // DXT sizes round both sides up to whole 4x4 blocks: 10x6 DXT1 gives 3*2*8 = 48 bytes.
    uint32_t size = kind == DdsKind::Bgra32 ? width * height * 4
                                            : ((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
    // Any sizeField of 0 or more is written as given, so a header can state a size that differs
    // from the data that follows.
    putLe32(h + 16, sizeField >= 0 ? uint32_t(sizeField) : size);
    putLe32(h + 72, 32);
    const char* code = kind == DdsKind::Dxt1 ? "DXT1" : kind == DdsKind::Dxt3 ? "DXT3" : "DXT5";
    // DXT kinds get their FourCC at +80; Bgra32 instead sets the RGB bit count at +84 to 32.
    if (kind != DdsKind::Bgra32)
        memcpy(h + 80, code, 4);
    else
        putLe32(h + 84, 32);
    return out;
}

std::vector<uint8_t> solidDds(DdsKind kind, uint32_t width, uint32_t height, Colour c) {
    std::vector<uint8_t> out = ddsHeader(kind, width, height);
    if (kind == DdsKind::Bgra32) {
        // Four bytes per pixel in B, G, R, A order.
        for (uint32_t i = 0; i < width * height; ++i) {
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
            out.push_back(c.a);
        }
        return out;
    }
    // One block per 4x4 tile, rounded up the same way as in ddsHeader.
    for (uint32_t i = 0; i < ((width + 3) / 4) * ((height + 3) / 4); ++i)
        block(out, kind, c);
    return out;
}

// rgb must hold width*height*3 bytes, row after row; each scanline is passed straight out of it.
std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer and updates size as it writes; the buffer is freed here
    // after the compressor is destroyed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it has to follow the fields set above.
    jpeg_set_defaults(&info);
    // TRUE clamps quantisation values to the 8-bit range that baseline JPEG allows.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One scanline per call, located by next_scanline.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied out before the compressor is destroyed and the libjpeg buffer freed.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

// Quality defaults to 95 in the header.
std::vector<uint8_t> solidJpeg(int width, int height, Colour c, int quality) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        rgb.push_back(c.r);
        rgb.push_back(c.g);
        rgb.push_back(c.b);
    }
    return encodeJpeg(width, height, rgb, quality);
}

}  // namespace fixtures
