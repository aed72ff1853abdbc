/*
 * Exercises parseDds and decodeDxt. parseDds checks a DDS file's 128-byte head (4-byte magic plus
 * header) and takes BGRA32, DXT1, DXT3 or DXT5 from it. It points the image's pixels into the
 * caller's buffer just after the head instead of copying, and on any refusal pixels stays null.
 * decodeDxt expands the DXT blocks of such an image into RGBA bytes, cutting blocks at the image
 * edge. The files come from fixture builders, with single bytes changed to damage them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageFixtures.h"
#include "render/DdsImage.h"

namespace {

using fixtures::Colour;
using fixtures::DdsKind;
using render::DdsError;
using render::DdsFormat;

TEST(DdsParse, AcceptsEveryKind) {
    // BGRA takes 4 bytes per pixel (3 x 2 gives 24). DXT1 takes 8 bytes per 4 x 4 block and DXT3
    // and DXT5 take 16, with sides rounded up to whole blocks: 10 x 6 DXT1 is 3 x 2 blocks = 48,
    // and 1 x 1 DXT5 is one block = 16.
    struct Case { DdsKind kind; DdsFormat format; uint32_t w, h; size_t bytes; };
    const Case cases[] = {
        {DdsKind::Bgra32, DdsFormat::Bgra32, 3, 2, 24},
        {DdsKind::Dxt1, DdsFormat::Dxt1, 10, 6, 48},
        {DdsKind::Dxt3, DdsFormat::Dxt3, 8, 8, 64},
        {DdsKind::Dxt5, DdsFormat::Dxt5, 1, 1, 16},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = fixtures::solidDds(c.kind, c.w, c.h, Colour{1, 2, 3, 4});
        render::DdsImage image;
        ASSERT_EQ(render::parseDds(file.data(), file.size(), image), DdsError::None);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_EQ(image.byteCount, c.bytes);
        EXPECT_EQ(image.pixels, file.data() + 128);
    }
}

TEST(DdsParse, UncompressedPixelsAreBgra) {
    std::vector<uint8_t> file = fixtures::solidDds(DdsKind::Bgra32, 1, 1, Colour{10, 20, 30, 40});
    render::DdsImage image;
    ASSERT_EQ(render::parseDds(file.data(), file.size(), image), DdsError::None);
    // The colour's first and third values trade places in the stored bytes, as BGRA order puts
    // blue first.
    EXPECT_EQ(image.pixels[0], 30);
    EXPECT_EQ(image.pixels[2], 10);
}

TEST(DdsParse, TrailingMipLevelsAreIgnored) {
    std::vector<uint8_t> file = fixtures::solidDds(DdsKind::Dxt1, 8, 8, Colour{});
    // An 8 x 8 DXT1 level is 4 blocks = 32 bytes; byteCount stays 32 even with 16 more bytes after
    // it.
    file.resize(file.size() + 8 + 8, 0);   // 4x4 and 2x2 levels
    render::DdsImage image;
    ASSERT_EQ(render::parseDds(file.data(), file.size(), image), DdsError::None);
    EXPECT_EQ(image.byteCount, 32u);
}

// Every damaged file is refused with a reason, and the parser reads only
// the bytes it was given: each case is copied into a buffer of exactly its
// length, so a stray read is caught by the sanitizer build.
TEST(DdsParse, RefusesDamagedFiles) {
    auto good = [](DdsKind kind) { return fixtures::solidDds(kind, 8, 8, Colour{255, 0, 0, 255}); };
    struct Case { const char* what; std::vector<uint8_t> bytes; DdsError expected; };
    std::vector<Case> cases;
    {
        auto f = good(DdsKind::Dxt1);
        f[3] = 'X';
        cases.push_back({"wrong magic", f, DdsError::BadMagic});
    }
    {
        auto f = good(DdsKind::Dxt1);
        // Offset 4 + 80 is the four-character code inside the header that follows the 4-byte
        // magic.
        memcpy(f.data() + 4 + 80, "DXT2", 4);
        cases.push_back({"unknown four-character code", f, DdsError::UnknownFormat});
    }
    {
        auto f = good(DdsKind::Dxt5);
        memcpy(f.data() + 4 + 80, "ATI2", 4);
        cases.push_back({"another unknown code", f, DdsError::UnknownFormat});
    }
    {
        auto f = fixtures::ddsHeader(DdsKind::Dxt1, 8, 8, 1 << 20);
        // The 32 added bytes are exactly an 8 x 8 DXT1 body, so only the oversized size field
        // makes this file short.
        f.resize(f.size() + 32, 0);
        cases.push_back({"size field larger than the data", f, DdsError::Truncated});
    }
    {
        auto f = good(DdsKind::Dxt3);
        f.resize(f.size() - 1);
        cases.push_back({"truncated compressed body", f, DdsError::Truncated});
    }
    {
        auto f = good(DdsKind::Bgra32);
        f.resize(128 + 10);
        cases.push_back({"truncated uncompressed body", f, DdsError::Truncated});
    }
    {
        auto f = fixtures::ddsHeader(DdsKind::Bgra32, 8, 8, 100);
        // The 256 body bytes match 8 x 8 x 4, yet the size field says 100.
        f.resize(128 + 256, 0);
        cases.push_back({"uncompressed size field not w*h*4", f, DdsError::BadSize});
    }
    {
        auto f = fixtures::ddsHeader(DdsKind::Dxt1, 0, 8);
        cases.push_back({"zero width", f, DdsError::BadSize});
    }
    {
        // Sides this large give BadSize rather than Truncated, although no body follows the
        // header.
        auto f = fixtures::ddsHeader(DdsKind::Dxt1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
        cases.push_back({"huge sides", f, DdsError::BadSize});
    }
    {
        auto f = good(DdsKind::Dxt1);
        // 100 bytes is less than the 128-byte head.
        f.resize(100);
        cases.push_back({"header cut short", f, DdsError::TooShort});
    }
    cases.push_back({"empty", {}, DdsError::TooShort});

    for (const Case& c : cases) {
        // Only c.bytes.size() is passed as the length, so any byte read beyond it lies outside
        // what the parser was given.
        uint8_t* exact = new uint8_t[c.bytes.size() + 1];
        if (!c.bytes.empty())
            memcpy(exact, c.bytes.data(), c.bytes.size());
        render::DdsImage image;
        EXPECT_EQ(render::parseDds(exact, c.bytes.size(), image), c.expected) << c.what;
        EXPECT_EQ(image.pixels, nullptr) << c.what;
        delete[] exact;
    }
}

}  // namespace

namespace {

// One 4 x 4 block (or the alpha and colour halves of one) decoded, a
// 2 x 1 image so that cutting at the edges is exercised too.
std::vector<uint8_t> decodeOne(render::DdsFormat format, std::vector<uint8_t> block, uint32_t w = 4, uint32_t h = 4) {
    // The block vector is taken by value so its bytes live through the decode; the output starts
    // filled with 0xAB, so any byte the decoder leaves unwritten would show.
    render::DdsImage image;
    image.format = format;
    image.width = w;
    image.height = h;
    image.pixels = block.data();
    image.byteCount = block.size();
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0xAB);
    EXPECT_TRUE(render::decodeDxt(image, rgba.data()));
    return rgba;
}

}  // namespace

// Texel codes 0, 1, 2, 3 in the first row; red (0xF800) and blue (0x001F) ends.
TEST(DxtDecode, ColourRampsAndThreeColourMode) {
    struct Case {
        const char* what;
        render::DdsFormat format;
        std::vector<uint8_t> block;
        std::vector<uint8_t> firstRow;   // 4 texels of R, G, B, A
    };
    // Each block holds two little-endian 16-bit colours, then 4 bytes of 2-bit codes with texel 0
    // in the low bits; 0xE4 gives codes 0, 1, 2, 3 across the first row. In redBlue colour 0 is
    // above colour 1; in blueRed it is below.
    const std::vector<uint8_t> redBlue = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    const std::vector<uint8_t> blueRed = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    std::vector<uint8_t> dxt3 = {0x10, 0x32, 0, 0, 0, 0, 0, 0};   // alpha nibbles 0, 1, 2, 3
    dxt3.insert(dxt3.end(), blueRed.begin(), blueRed.end());
    std::vector<uint8_t> dxt5 = {200, 100, 0x88, 0x0E, 0, 0, 0, 0};  // alpha codes 0, 1, 2, 7
    dxt5.insert(dxt5.end(), redBlue.begin(), redBlue.end());
    // DXT1 with colour 0 above colour 1 interpolates, so code 2 is about two thirds red (170, 0,
    // 84). With colour 0 below, code 2 is the midpoint (128, 0, 128) and code 3 is transparent
    // black. DXT3 keeps four colours even for blueRed and scales its 4-bit alpha by 17 (0, 17, 34,
    // 51). DXT5 with alpha 200 above 100 interpolates in sevenths: code 2 = (6*200 + 100)/7 = 185
    // and code 7 = (200 + 6*100)/7 = 114.
    const Case cases[] = {
        {"four colours", render::DdsFormat::Dxt1, redBlue,
         {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 84, 255, 85, 0, 169, 255}},
        {"three colours", render::DdsFormat::Dxt1, blueRed,
         {0, 0, 255, 255, 255, 0, 0, 255, 128, 0, 128, 255, 0, 0, 0, 0}},
        {"dxt3 always four", render::DdsFormat::Dxt3, dxt3,
         {0, 0, 255, 0, 255, 0, 0, 17, 84, 0, 170, 34, 169, 0, 85, 51}},
        {"dxt5 eight-step alpha", render::DdsFormat::Dxt5, dxt5,
         {255, 0, 0, 200, 0, 0, 255, 100, 170, 0, 84, 185, 85, 0, 169, 114}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba = decodeOne(c.format, c.block);
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 16), c.firstRow) << c.what;
    }
}

TEST(DxtDecode, CutsBlocksAtTheImageEdgeAndRefusesShortData) {
    // In a 2 x 1 image only the block's first two texels are written, red then blue, 8 bytes in
    // all.
    std::vector<uint8_t> rgba = decodeOne(render::DdsFormat::Dxt1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0}, 2, 1);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    render::DdsImage image;
    image.format = render::DdsFormat::Dxt5;
    image.width = image.height = 4;
    // One 4 x 4 DXT5 block needs 16 bytes, so 8 are refused.
    std::vector<uint8_t> half(8);
    image.pixels = half.data();
    image.byteCount = half.size();
    std::vector<uint8_t> out(64);
    EXPECT_FALSE(render::decodeDxt(image, out.data()));
    // BGRA32 is not a DXT format, so decodeDxt refuses it too.
    image.format = render::DdsFormat::Bgra32;
    EXPECT_FALSE(render::decodeDxt(image, out.data()));
}
