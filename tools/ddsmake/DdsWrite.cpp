/*
 * Builds DDS files in memory. ddsHeader fills a 128-byte header from the size and format, and
 * encodeDds appends the top-level image to it, either as reordered 32-bit pixels or as a stream of
 * 4 x 4 blocks handed to the DxtBlock encoders. imageBytes gives the payload size, used both for
 * the header's size field and for reserving the output. chooseFormat looks only at alpha, and
 * formatName supplies the names the tools print and parse.
 */
#include "ddsmake/DdsWrite.h"

#include "ddsmake/DxtBlock.h"

namespace ddsmake {

namespace {

// Stores v little-endian at out[at..at+3]; the caller must have sized out already, as ddsHeader
// does with its 128 zero bytes.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

constexpr uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// Bytes per 4 x 4 block: 8 for DXT1 and 16 for DXT3 and DXT5, whose alpha takes another 8; Bgra
// has no blocks.
size_t blockBytes(Format format) { return format == Format::Dxt1 ? 8 : format == Format::Bgra ? 0 : 16; }

size_t imageBytes(uint32_t width, uint32_t height, Format format) {
    if (format == Format::Bgra)
        return size_t(width) * height * 4;
    // Partial blocks round up: a 5 x 3 DXT1 image takes 2 x 1 blocks, which is 16 bytes.
    return size_t((width + 3) / 4) * ((height + 3) / 4) * blockBytes(format);
}

// The 4 x 4 pixels of the block at (bx, by); pixels past the right or
// bottom edge repeat the edge, so they do not pull the block's colours.
void gatherBlock(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t bx, uint32_t by,
                 uint8_t (&block)[16][4]) {
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Example: with width 6, the block at bx 4 and column x 2 give 6, which is past the
            // edge, so column 5 is read again.
            const uint32_t px = bx + x < width ? bx + x : width - 1;
            const uint32_t py = by + y < height ? by + y : height - 1;
            const uint8_t* p = rgba + (size_t(py) * width + px) * 4;
            for (int c = 0; c < 4; ++c)
                block[y * 4 + x][c] = p[c];
        }
}

}  // namespace

const char* formatName(Format format) {
    switch (format) {
    case Format::Bgra: return "bgra";
    case Format::Dxt1: return "dxt1";
    case Format::Dxt3: return "dxt3";
    default: return "dxt5";
    }
}

// Also returns Dxt1 for an empty picture; a single alpha between 1 and 254 ends the scan with
// Dxt5.
Format chooseFormat(const uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t a = rgba[i * 4 + 3];
        if (a != 0 && a != 255)
            return Format::Dxt5;
    }
    return Format::Dxt1;
}

std::vector<uint8_t> ddsHeader(uint32_t width, uint32_t height, Format format) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    put32(out, 4, 124);                                             // header size
    put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);              // caps, height, width, format, linear size
    put32(out, 12, height);
    put32(out, 16, width);
    put32(out, 20, uint32_t(imageBytes(width, height, format)));   // top-level bytes
    put32(out, 76, 32);                                             // pixel format size
    if (format == Format::Bgra) {
        put32(out, 80, 0x41);                                       // RGB with alpha
        put32(out, 88, 32);                                         // bits per pixel
        // Channel masks of a little-endian word: the bytes B, G, R, A put red in bits 16 to 23 and
        // alpha in the top byte.
        put32(out, 92, 0x00FF0000);
        put32(out, 96, 0x0000FF00);
        put32(out, 100, 0x000000FF);
        put32(out, 104, 0xFF000000);
    } else {
        put32(out, 80, 0x4);                                        // four-character code
        put32(out, 84, fourCC(format == Format::Dxt1 ? "DXT1" : format == Format::Dxt3 ? "DXT3" : "DXT5"));
    }
    put32(out, 108, 0x1000);                                        // texture
    return out;
}

std::vector<uint8_t> encodeDds(const uint8_t* rgba, uint32_t width, uint32_t height, Format format) {
    std::vector<uint8_t> out = ddsHeader(width, height, format);
    out.reserve(out.size() + imageBytes(width, height, format));
    if (format == Format::Bgra) {
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            const uint8_t* p = rgba + i * 4;
            // Reorders R, G, B, A into the B, G, R, A that the masks in the header describe.
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
        return out;
    }
    uint8_t block[16][4];
    // Blocks go left to right, then down; a block at the edge still takes its full size.
    for (uint32_t by = 0; by < height; by += 4)
        for (uint32_t bx = 0; bx < width; bx += 4) {
            gatherBlock(rgba, width, height, bx, by, block);
            // DXT3 and DXT5 put their 8 alpha bytes before the colour block.
            if (format == Format::Dxt3)
                appendExplicitAlpha(block, out);
            else if (format == Format::Dxt5)
                appendInterpolatedAlpha(block, out);
            // Only DXT1 asks for one-bit alpha; for DXT3 and DXT5 the colour block always takes
            // the four-step mode.
            appendColourBlock(block, format == Format::Dxt1, out);
        }
    return out;
}

}  // namespace ddsmake
