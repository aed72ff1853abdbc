// Shared set-up of the GL tests: one offscreen window and GL context per
// process, pixel read-back in logical coordinates, and an in-memory file
// set standing in for the VFS.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MissingPart.h"

namespace gltest {

// Opens the display once (SDL offscreen driver); false when this machine
// cannot give a GL context at all.
bool openDisplay();

#define REQUIRE_GL()                                              \
    do {                                                          \
        if (!gltest::openDisplay())                               \
            PH_SKIP_OR_FAIL("no offscreen GL context available");  \
    } while (0)

struct Pixel {
    int r, g, b;
};
// The back buffer pixel at logical (x, y), origin top-left.
Pixel readPixel(int x, int y);

::testing::AssertionResult near(Pixel got, int r, int g, int b, int tolerance = 3);

// The pixels of the logical rectangle [x0, x1) x [y0, y1) brighter than
// `level` in any channel: their bounding box (inclusive; x1 < 0 for none)
// and their count. Text and sprites are found by coverage this way.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int count = 0;
};
Box coverage(int x0, int y0, int x1, int y1, int level = 40);

// Files served to the texture loaders by name.
std::map<std::string, std::vector<uint8_t>>& memoryFiles();
void useMemoryFiles();   // installs them as the content source
void useVfs();           // back to the VFS

}  // namespace gltest
