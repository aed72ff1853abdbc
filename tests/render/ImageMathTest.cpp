/*
 * Checks the image helpers in render/ImageMath: the power-of-two side chosen for a texture, the
 * byte size of DXT data, and resampleImage, which copies a source of given size, row pitch and
 * bytes per pixel into a target of another size. Each test is either a table of cases or a small
 * hand-built image whose expected output is worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/ImageMath.h"

namespace {

// The cases fit one rule: take the next power of two P at or above side and keep it when side/P is
// at least 0.6, else use P/2. 307/512 = 0.5996 falls to 256 while 308/512 = 0.6016 keeps 512; 614
// and 615 split the same way against 1024; 0 gives 1.
TEST(TargetSide, PowerOfTwoWithTheSixTenthsRule) {
    struct Case { int side, expected; };
    const Case cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8},   // 5/8 = 0.625 keeps 8
        {300, 256}, {307, 256}, {308, 512}, {400, 512}, {600, 512}, {614, 512}, {615, 1024}, {640, 1024},
        {512, 512}, {1024, 1024}, {1025, 1024}, {1300, 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::targetSide(c.side), c.expected) << "side " << c.side;
}

// Each side rounds up to whole 4x4 blocks: 5x9 is 2x3 blocks of 16 bytes = 96, and 1x1 still costs
// a full block.
TEST(DxtImageSize, RoundsUpToWholeBlocks) {
    struct Case { uint32_t w, h, blockBytes; size_t expected; };
    const Case cases[] = {
        {10, 6, 8, 48},    // 3 x 2 blocks
        {10, 6, 16, 96},
        {4, 4, 8, 8},
        {1, 1, 16, 16},
        {256, 256, 8, 32768},
        {5, 9, 16, 2 * 3 * 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::dxtImageSize(c.w, c.h, c.blockBytes), c.expected) << c.w << "x" << c.h;
}

TEST(Resample, SolidImageStaysSolid) {
    // 600 shrinks to 512 while 400 grows to 512, so one call covers scaling in both directions.
    const int w = 600, h = 400, tw = 512, th = 512;
    std::vector<uint8_t> src(size_t(w) * h * 3);
    for (size_t i = 0; i < src.size(); i += 3)
        src[i] = 10, src[i + 1] = 200, src[i + 2] = 77;
    std::vector<uint8_t> out(size_t(tw) * th * 3);
    // Pitch 0 is passed for these tightly packed buffers.
    render::resampleImage(src.data(), w, h, 0, 3, out.data(), tw, th);
    for (size_t i = 0; i < out.size(); i += 3) {
        // A tolerance of 1 allows for rounding in blended samples.
        ASSERT_NEAR(out[i], 10, 1);
        ASSERT_NEAR(out[i + 1], 200, 1);
        ASSERT_NEAR(out[i + 2], 77, 1);
    }
}

TEST(Resample, InterpolatesBetweenNeighbours) {
    // Two columns 0 and 200: the first output column samples x = 0 exactly,
    // later ones blend towards the right column.
    const int w = 4, h = 4;
    // Four bytes per pixel; only the first channel varies, x*50 per column, and the rest stay 0.
    std::vector<uint8_t> src(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src[size_t(y * w + x) * 4] = uint8_t(x * 50);
    std::vector<uint8_t> out(8 * 4 * 4);
    render::resampleImage(src.data(), w, h, 0, 4, out.data(), 8, 4);
    // out[4*k] is the first channel of output column k in row 0.
    EXPECT_EQ(out[0], 0);            // x = 0
    EXPECT_EQ(out[4], 12);           // x = 0.25 -> 12.5 truncated
    EXPECT_EQ(out[4 * 4], 50);       // x = 1.0
}

TEST(Resample, DegenerateSidesStayInsideTheSource) {
    // A 1-pixel-high image resampled to a power-of-two width must not read
    // the row below it (sanitizer builds catch any stray read).
    const int w = 600, h = 1;
    // The source holds exactly one row of 600 pixels, so any read below it leaves the buffer.
    std::vector<uint8_t> src(size_t(w) * 4, 9);
    std::vector<uint8_t> out(512 * 4);
    render::resampleImage(src.data(), w, h, 0, 4, out.data(), 512, 1);
    EXPECT_EQ(out[0], 9);
    // The transposed case: a 1-pixel-wide column of 600 rows resampled to 512 rows; out2[3*511] is
    // the last output pixel.
    std::vector<uint8_t> column(600 * 3, 5), out2(512 * 3);
    render::resampleImage(column.data(), 1, 600, 0, 3, out2.data(), 1, 512);
    EXPECT_EQ(out2[3 * 511], 5);
}

TEST(Resample, HonoursTheRowPitch) {
    const int w = 3, h = 3, pitch = 12;   // 9 bytes of pixels, 3 of padding per row
    // Filled with 255, so any padding byte read into a sample would pull the output away from 40.
    std::vector<uint8_t> src(size_t(pitch) * h, 255);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * 3; ++i)
            src[size_t(y * pitch + i)] = 40;
    std::vector<uint8_t> out(4 * 4 * 3);
    // 3x3 to 4x4, with the pitch of 12 giving where each source row starts.
    render::resampleImage(src.data(), w, h, pitch, 3, out.data(), 4, 4);
    for (uint8_t v : out)
        EXPECT_EQ(v, 40);
}

}  // namespace
