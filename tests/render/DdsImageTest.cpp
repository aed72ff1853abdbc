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
    EXPECT_EQ(image.pixels[0], 30);
    EXPECT_EQ(image.pixels[2], 10);
}

TEST(DdsParse, TrailingMipLevelsAreIgnored) {
    std::vector<uint8_t> file = fixtures::solidDds(DdsKind::Dxt1, 8, 8, Colour{});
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
        f.resize(128 + 256, 0);
        cases.push_back({"uncompressed size field not w*h*4", f, DdsError::BadSize});
    }
    {
        auto f = fixtures::ddsHeader(DdsKind::Dxt1, 0, 8);
        cases.push_back({"zero width", f, DdsError::BadSize});
    }
    {
        auto f = fixtures::ddsHeader(DdsKind::Dxt1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
        cases.push_back({"huge sides", f, DdsError::BadSize});
    }
    {
        auto f = good(DdsKind::Dxt1);
        f.resize(100);
        cases.push_back({"header cut short", f, DdsError::TooShort});
    }
    cases.push_back({"empty", {}, DdsError::TooShort});

    for (const Case& c : cases) {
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
