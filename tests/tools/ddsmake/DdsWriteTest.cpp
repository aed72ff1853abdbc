// DDS textures written from pictures: the engine's own reader takes every
// format, and its DXT decoder gets back what was encoded within the limits
// of each block format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ddsmake/DdsWrite.h"
#include "render/DdsImage.h"
#include "tools/common/PngFixture.h"

namespace {

using ddsmake::Format;
using png_fixture::Rgba;

// What the engine reads back of a file: every pixel as R, G, B, A.
std::vector<uint8_t> decode(const std::vector<uint8_t>& file, render::DdsImage& image) {
    EXPECT_EQ(render::parseDds(file.data(), file.size(), image), render::DdsError::None);
    std::vector<uint8_t> pixels(size_t(image.width) * image.height * 4);
    if (image.format == render::DdsFormat::Bgra32) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const uint8_t* p = image.pixels + i;
            pixels[i] = p[2], pixels[i + 1] = p[1], pixels[i + 2] = p[0], pixels[i + 3] = p[3];
        }
    } else {
        EXPECT_TRUE(render::decodeDxt(image, pixels.data()));
    }
    return pixels;
}

// The largest difference of one channel (0 colour, 3 alpha) over the
// pixels that count (all, or the opaque ones for colour).
int largestError(const Rgba& in, const std::vector<uint8_t>& out, int channel, bool opaqueOnly) {
    int worst = 0;
    for (size_t i = 0; i < in.pixels.size(); i += 4) {
        if (opaqueOnly && in.pixels[i + 3] < 128)
            continue;
        for (int k = channel; k < (channel == 0 ? 3 : 4); ++k)
            worst = std::max(worst, std::abs(int(in.pixels[i + size_t(k)]) - int(out[i + size_t(k)])));
    }
    return worst;
}

TEST(DdsWrite, FormatIsChosenByAlpha) {
    struct Case {
        std::vector<uint8_t> alphas;
        Format expected;
    } cases[] = {
        {{255, 255, 255}, Format::Dxt1},
        {{0, 255, 0}, Format::Dxt1},
        {{0, 0, 0}, Format::Dxt1},
        {{255, 254, 255}, Format::Dxt5},
        {{0, 128, 255}, Format::Dxt5},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        for (uint8_t a : c.alphas)
            rgba.insert(rgba.end(), {10, 20, 30, a});
        EXPECT_EQ(ddsmake::chooseFormat(rgba.data(), c.alphas.size()), c.expected);
    }
}

TEST(DdsWrite, EveryFormatReadsBackWithinItsLimits) {
    // An odd size, so the right and bottom blocks are cut.
    const Rgba soft = png_fixture::pattern(37, 21, [](uint32_t x, uint32_t) { return x * 255 / 36; });
    const Rgba sharp = png_fixture::pattern(37, 21, [](uint32_t x, uint32_t y) { return (x + y) % 3 ? 255 : 0; });
    struct Case {
        const Rgba& picture;
        Format format;
        int colourError;   // largest channel error of the (opaque) colours
        int alphaError;
    } cases[] = {
        {soft, Format::Bgra, 0, 0},
        {soft, Format::Dxt5, 24, 10},
        {soft, Format::Dxt3, 24, 8},
        {sharp, Format::Dxt1, 24, 0},
        {sharp, Format::Dxt5, 24, 0},
    };
    for (const Case& c : cases) {
        const auto file = ddsmake::encodeDds(c.picture.pixels.data(), c.picture.width, c.picture.height, c.format);
        render::DdsImage image;
        const std::vector<uint8_t> back = decode(file, image);
        EXPECT_EQ(image.width, c.picture.width);
        EXPECT_EQ(image.height, c.picture.height);
        const bool oneBit = c.format == Format::Dxt1;
        EXPECT_LE(largestError(c.picture, back, 0, oneBit), c.colourError) << ddsmake::formatName(c.format);
        if (oneBit) {
            for (size_t i = 0; i < back.size(); i += 4)   // transparent black or opaque
                EXPECT_EQ(back[i + 3], c.picture.pixels[i + 3] < 128 ? 0 : 255) << i / 4;
        } else {
            EXPECT_LE(largestError(c.picture, back, 3, false), c.alphaError) << ddsmake::formatName(c.format);
        }
    }
}

TEST(DdsWrite, BlocksOfTwoExactColoursAreExact) {
    // Colours that 5:6:5 holds exactly come back unchanged, in each block
    // mode, including a block of one colour.
    const uint8_t a[4] = {255, 0, 0, 255}, b[4] = {0, 255, 255, 255};
    Rgba picture{8, 4, {}};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* c = x < 4 && (x + y) % 2 ? b : a;
            picture.pixels.insert(picture.pixels.end(), c, c + 4);
        }
    for (Format format : {Format::Dxt1, Format::Dxt3, Format::Dxt5}) {
        render::DdsImage image;
        const auto back = decode(ddsmake::encodeDds(picture.pixels.data(), 8, 4, format), image);
        EXPECT_EQ(back, picture.pixels) << ddsmake::formatName(format);
    }
}

TEST(DdsWrite, HeaderDeclaresTheTopLevelSize) {
    struct Case {
        Format format;
        uint32_t width, height;
        size_t imageBytes;
    } cases[] = {
        {Format::Bgra, 10, 6, 240}, {Format::Dxt1, 10, 6, 48}, {Format::Dxt3, 10, 6, 96},
        {Format::Dxt5, 1, 1, 16},   {Format::Dxt1, 4, 4, 8},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4, 128);
        const auto file = ddsmake::encodeDds(rgba.data(), c.width, c.height, c.format);
        EXPECT_EQ(file.size(), 128 + c.imageBytes) << ddsmake::formatName(c.format);
        render::DdsImage image;
        ASSERT_EQ(render::parseDds(file.data(), file.size(), image), render::DdsError::None);
        EXPECT_EQ(image.byteCount, c.imageBytes);
    }
}

}  // namespace
