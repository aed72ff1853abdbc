/*
 * Exercises render::PixMap: allocation with bounds-checked pixel and setPixel, wrapping caller
 * memory without taking ownership, and blitMax, which merges a source into a destination at an
 * offset by keeping the larger of each byte and clips to the destination.
 */
#include <gtest/gtest.h>

#include "render/PixMap.h"

namespace {

using render::PixMap;

TEST(PixMap, AllocateAndAccess) {
    PixMap map;
    // A side of 0 makes allocate fail.
    EXPECT_FALSE(map.allocate(0, 4, true));
    EXPECT_FALSE(map.allocate(4, 0, true));
    ASSERT_TRUE(map.allocate(4, 3, true));
    EXPECT_TRUE(map.ownsData());
    // Pixels are addressed from (0,0) to (width-1, height-1); (3,2) is the last of a 4x3 map.
    EXPECT_EQ(*map.pixel(3, 2), 0u);
    EXPECT_EQ(map.pixel(4, 0), nullptr);   // pixel(width, 0) is none
    EXPECT_EQ(map.pixel(0, 3), nullptr);
    map.setPixel(1, 1, 0xAABBCCDD);
    map.setPixel(9, 9, 1);                 // ignored
    EXPECT_EQ(*map.pixel(1, 1), 0xAABBCCDDu);
    map.release();
    EXPECT_EQ(map.data(), nullptr);
    EXPECT_EQ(map.pixel(0, 0), nullptr);
}

TEST(PixMap, WrapsWithoutOwning) {
    uint32_t pixels[4] = {1, 2, 3, 4};
    {
        // Wraps the caller's array row-major, so pixel(1,1) of a 2x2 map is index 3.
        PixMap map(2, 2, pixels);
        EXPECT_FALSE(map.ownsData());
        EXPECT_EQ(*map.pixel(1, 1), 4u);
    }
    EXPECT_EQ(pixels[3], 4u);   // still ours after the wrapper is gone
}

TEST(PixMap, BlitMaxAtTheCornerChangesOnePixel) {
    PixMap dest, source;
    ASSERT_TRUE(dest.allocate(4, 4, true));
    ASSERT_TRUE(source.allocate(2, 2, true));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            source.setPixel(x, y, 0x10203040);
    // Only (3,3) of the 2x2 source placed at (3,3) lies inside the 4x4 destination.
    dest.setPixel(3, 3, 0x05304005);
    render::blitMax(dest, source, 3, 3);
    // Per byte: 05 vs 10, 30 vs 20, 40 vs 30, 05 vs 40 give 10 30 40 40.
    EXPECT_EQ(*dest.pixel(3, 3), 0x10304040u);   // byte-wise maximum
    int changed = 0;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            changed += *dest.pixel(x, y) != 0;
    EXPECT_EQ(changed, 1);
}

TEST(PixMap, BlitMaxFarOutsideDoesNothing) {
    PixMap dest, source;
    ASSERT_TRUE(dest.allocate(2, 2, true));
    ASSERT_TRUE(source.allocate(2, 2, false));
    source.setPixel(0, 0, 0xFFFFFFFF);
    // Offsets this large would wrap if added to the source size in 32 bits; the destination must
    // still stay untouched.
    render::blitMax(dest, source, 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(*dest.pixel(0, 0), 0u);
}

}  // namespace
