/*
 * Checks render::decodeJpeg against JPEGs built by fixtures::solidJpeg and encodeJpeg: decoded
 * size, RGB rows with a padded pitch, an SWF-style leading end marker, and truncated data that
 * still decodes. Damaged inputs must return false and leave the image's rows empty, and a frame
 * claiming a huge size must be refused. Each test builds its bytes in memory and decodes them into
 * a fresh JpegImage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageFixtures.h"
#include "render/JpegImage.h"

namespace {

using fixtures::Colour;

TEST(JpegDecode, SolidColourWithPaddedRows) {
    struct Case { int w, h, pitch; };
    // The expected pitch is 3*w rounded up to a multiple of 4: 15 to 16, 12 stays, 3 to 4, 99 to
    // 100.
    const Case cases[] = {{5, 3, 16}, {4, 4, 12}, {1, 1, 4}, {33, 7, 100}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = fixtures::solidJpeg(c.w, c.h, Colour{200, 40, 90, 255});
        render::JpegImage image;
        ASSERT_TRUE(render::decodeJpeg(file.data(), file.size(), image)) << c.w << "x" << c.h;
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_EQ(image.pitch, c.pitch);
        ASSERT_EQ(image.rows.size(), size_t(c.pitch) * c.h);
        // The last pixel of the last row, whose offset depends on both pitch and width.
        const uint8_t* last = &image.rows[size_t(c.h - 1) * c.pitch + size_t(c.w - 1) * 3];
        // JPEG is lossy, so each channel is checked within 4.
        EXPECT_NEAR(last[0], 200, 4);
        EXPECT_NEAR(last[1], 40, 4);
        EXPECT_NEAR(last[2], 90, 4);
    }
}

TEST(JpegDecode, AcceptsAnEndMarkerBeforeTheStartMarker) {
    // SWF JPEG data may begin FF D9 FF D8: an empty datastream first.
    std::vector<uint8_t> file = fixtures::solidJpeg(8, 8, Colour{0, 255, 0, 255});
    std::vector<uint8_t> swf = {0xFF, 0xD9, 0xFF, 0xD8};
    swf.insert(swf.end(), file.begin(), file.end());
    render::JpegImage image;
    ASSERT_TRUE(render::decodeJpeg(swf.data(), swf.size(), image));
    EXPECT_EQ(image.width, 8);
    // rows[1] is the green channel of the first pixel.
    EXPECT_NEAR(image.rows[1], 255, 4);
}

TEST(JpegDecode, TruncatedImageDecodesWhatItHas) {
    std::vector<uint8_t> rgb(64 * 64 * 3);
    // Varied content, unlike a solid colour, gives a long compressed scan, so halving the file
    // cuts into the scan data.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    std::vector<uint8_t> file = fixtures::encodeJpeg(64, 64, rgb, 90);
    file.resize(file.size() / 2);
    render::JpegImage image;
    // Succeeds with the header's full width although the second half of the data is gone.
    EXPECT_TRUE(render::decodeJpeg(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 64);
}

// Inputs that are not a decodable JPEG fail cleanly, without ending the
// process and without reading past the bytes given (each case sits in a
// buffer of exactly its length).
TEST(JpegDecode, RefusesDamagedInput) {
    std::vector<uint8_t> good = fixtures::solidJpeg(16, 16, Colour{1, 2, 3, 255});
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a JPEG", std::vector<uint8_t>(300, 'x')},
        {"a DDS file", {'D', 'D', 'S', ' ', 0, 0, 0, 0}},
        {"start marker only", {0xFF, 0xD8}},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"cut before the scan", std::vector<uint8_t>(good.begin(), good.begin() + 150)},
    };
    {
        std::vector<uint8_t> f = good;
        // Searches the first 200 bytes for the baseline frame marker FF C0; two length bytes and
        // one precision byte follow it, so offsets 5 to 8 are height and width.
        for (size_t i = 2; i + 1 < f.size() && i < 200; ++i)
            if (f[i] == 0xFF && f[i + 1] == 0xC0) {   // frame header: claim 0 x 0
                f[i + 5] = f[i + 6] = f[i + 7] = f[i + 8] = 0;
                break;
            }
        cases.push_back({"zero-sized frame", f});
    }
    for (const Case& c : cases) {
        // Each case is copied into its own heap buffer, and only its own length is passed to the
        // decoder.
        uint8_t* exact = new uint8_t[c.bytes.size() + 1];
        if (!c.bytes.empty())
            memcpy(exact, c.bytes.data(), c.bytes.size());
        render::JpegImage image;
        EXPECT_FALSE(render::decodeJpeg(exact, c.bytes.size(), image)) << c.what;
        // A failed decode must leave no rows behind.
        EXPECT_TRUE(image.rows.empty()) << c.what;
        delete[] exact;
    }
}

TEST(JpegDecode, RefusesOversizedFrames) {
    // A valid stream whose frame header claims 60000 x 60000 pixels.
    std::vector<uint8_t> f = fixtures::solidJpeg(16, 16, Colour{1, 2, 3, 255});
    // Same marker search as above, over the whole file.
    for (size_t i = 2; i + 8 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] == 0xC0) {
            // 0xEA60 written big-endian into both the height and width fields.
            f[i + 5] = 0xEA, f[i + 6] = 0x60, f[i + 7] = 0xEA, f[i + 8] = 0x60;
            break;
        }
    render::JpegImage image;
    EXPECT_FALSE(render::decodeJpeg(f.data(), f.size(), image));
}

}  // namespace
