// Drawing with a real GL context: quads, the stencil clip stack and the
// screenshots, checked pixel by pixel.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Quad.h"

namespace {

using gltest::near;
using gltest::readPixel;
using render::Rgba;

// Draws one untextured quad in logical coordinates, wrapped in its own begin/end overlay pair so
// that each call stands alone.
void fillRect(Rgba colour, float x0, float y0, float x1, float y1) {
    render::beginOverlay();
    render::ScreenQuad quad;
    render::setQuadRect(quad, colour, x0, y0, x1, y1);
    render::drawQuad(quad);
    render::endOverlay();
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255};

TEST(GlDisplay, ContextHasTheRequiredExtensions) {
    REQUIRE_GL();
    EXPECT_TRUE(render::hasExtension("GL_ARB_texture_compression"));
    EXPECT_TRUE(render::hasExtension("GL_ARB_vertex_buffer_object"));
    // A prefix of a real extension name must not match, which rules out a plain substring search.
    EXPECT_FALSE(render::hasExtension("GL_ARB_vertex_buffer"));   // exact names only
    // Compressed DXT uploads need this entry point to be loaded.
    EXPECT_NE(render::glEntryPoints().glCompressedTexImage2DARB, nullptr);
    // Clip masks are built in the stencil buffer, so at least one bit is required.
    EXPECT_GE(render::displayState().stencilBits, 1);
    EXPECT_FALSE(render::isFullscreen());
}

TEST(GlDraw, ClearFrameIsOpaqueBlack) {
    REQUIRE_GL();
    // Fills the frame with white first, so that clearFrame's effect shows.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    render::clearFrame(false);
    EXPECT_TRUE(near(readPixel(0, 0), 0, 0, 0, 0));
    EXPECT_TRUE(near(readPixel(1023, 767), 0, 0, 0, 0));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));   // left on for the frame's drawing
}

TEST(GlDraw, ColouredQuadLandsInLogicalCoordinates) {
    REQUIRE_GL();
    render::clearFrame(false);
    // A half-open rectangle: (100,50) lies inside it, (99,100) lies just left of it, and (150,150)
    // lies on the excluded bottom edge.
    fillRect(kRed, 100, 50, 200, 150);   // origin top-left, y downwards
    EXPECT_TRUE(near(readPixel(150, 100), 255, 0, 0, 0));
    EXPECT_TRUE(near(readPixel(100, 50), 255, 0, 0, 0));
    EXPECT_TRUE(near(readPixel(99, 100), 0, 0, 0, 0));
    EXPECT_TRUE(near(readPixel(150, 150), 0, 0, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));   // an untextured quad leaves texturing off
}

TEST(GlDraw, FullScreenQuadCoversTheLogicalScreen) {
    REQUIRE_GL();
    render::clearFrame(false);
    fillRect(Rgba{10, 20, 30, 255}, 0, 0, 1024, 768);
    for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
        EXPECT_TRUE(near(readPixel(x, y), 10, 20, 30, 0)) << x << "," << y;
}

TEST(GlDraw, AlphaBlendsOverTheFrame) {
    REQUIRE_GL();
    render::clearFrame(false);
    // Alpha 128 over black gives 255*128/255 ≈ 128 in each channel, within a tolerance of 2.
    fillRect(Rgba{255, 255, 255, 128}, 0, 0, 10, 10);
    EXPECT_TRUE(near(readPixel(5, 5), 128, 128, 128, 2));
}

// Three masks over vertical stripes: x in [0,600), [200,800), [400,1000).
TEST(GlClip, ThreeNestedMasksAndTheirPops) {
    REQUIRE_GL();
    render::clearFrame(false);
    ASSERT_EQ(render::clipDepth(), 0);
    // A white quad drawn between push and apply marks the stencil; at x=700 and 900 the colour
    // buffer stays black, so the mask quads never reach it.
    auto mask = [](float x0, float x1) {
        render::pushClipMask();
        fillRect(kWhite, x0, 0, x1, 768);
        render::applyClipMask();
    };
    auto fillAll = [](Rgba c) { fillRect(c, 0, 0, 1024, 768); };
    auto at = [](int x) { return readPixel(x, 300); };

    // Each fill is limited to the intersection of the active masks: green covers [0,600), blue
    // [200,600) and red [400,600). At x=300 the blue lies over the green, and at x=500 the red
    // lies over both.
    mask(0, 600);
    fillAll(kGreen);
    mask(200, 800);
    fillAll(kBlue);
    mask(400, 1000);
    fillAll(kRed);
    EXPECT_EQ(render::clipDepth(), 3);
    EXPECT_TRUE(near(at(100), 0, 255, 0));
    EXPECT_TRUE(near(at(300), 0, 0, 255));
    EXPECT_TRUE(near(at(500), 255, 0, 0));
    EXPECT_TRUE(near(at(700), 0, 0, 0));
    EXPECT_TRUE(near(at(900), 0, 0, 0));

    // The limit is now [200,600): white covers x=300 and 500, and x=100 keeps its green.
    render::popClipMask();   // inside masks 1 and 2
    fillAll(kWhite);
    EXPECT_TRUE(near(at(100), 0, 255, 0));
    EXPECT_TRUE(near(at(300), 255, 255, 255));
    EXPECT_TRUE(near(at(500), 255, 255, 255));
    EXPECT_TRUE(near(at(700), 0, 0, 0));

    // The limit is back to [0,600): yellow reaches x=100 and 500, but not x=700.
    render::popClipMask();   // only the first mask limits drawing
    fillAll(kYellow);
    EXPECT_TRUE(near(at(100), 255, 255, 0));
    EXPECT_TRUE(near(at(500), 255, 255, 0));
    EXPECT_TRUE(near(at(700), 0, 0, 0));

    render::popClipMask();
    EXPECT_EQ(render::clipDepth(), 0);
    // With no mask left, the stencil test is switched off and the fill reaches x=900.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    fillAll(kCyan);
    EXPECT_TRUE(near(at(900), 0, 255, 255));

    render::popClipMask();   // unbalanced: ignored
    EXPECT_EQ(render::clipDepth(), 0);
}

TEST(GlClip, SecondUseStartsFromACleanStencil) {
    REQUIRE_GL();
    render::clearFrame(false);
    render::pushClipMask();
    fillRect(kWhite, 0, 0, 100, 768);
    render::applyClipMask();
    render::popClipMask();
    // With a cleared stencil only [500,600) lets red through; x=50, inside the first mask, stays
    // black.
    render::pushClipMask();   // depth 0 again: the stencil is cleared
    fillRect(kWhite, 500, 0, 600, 768);
    render::applyClipMask();
    fillRect(kRed, 0, 0, 1024, 768);
    render::popClipMask();
    EXPECT_TRUE(near(readPixel(50, 10), 0, 0, 0));
    EXPECT_TRUE(near(readPixel(550, 10), 255, 0, 0));
}

// Consecutive quads with the same state reach GL as one draw; a quad with
// other state submits what came before, so overlaps keep their order.
TEST(GlDraw, SameStateQuadsDrawOnceAndInOrder) {
    REQUIRE_GL();
    render::clearFrame(false);
    // The draw counter is cumulative, so only the difference is compared.
    const long before = render::submittedDraws();
    render::beginOverlay();
    render::ScreenQuad quad;
    struct Step { Rgba colour; float x0, x1; };
    // red, red (one draw), green over both, red again over the green
    for (const Step& step : {Step{kRed, 0, 40}, Step{kRed, 60, 100}, Step{kGreen, 20, 80}, Step{kRed, 50, 70}}) {
        render::setQuadRect(quad, step.colour, step.x0, 0, step.x1, 20);
        render::drawQuad(quad);
    }
    render::endOverlay();
    // The first two reds merge into one draw, the green starts a second and the last red a third.
    // At x=30 the green lies over the first red; at x=60 the last red lies over the green and the
    // second red; x=75 stays green; x=90 shows only the second red.
    EXPECT_EQ(render::submittedDraws() - before, 3);
    EXPECT_TRUE(near(readPixel(10, 10), 255, 0, 0, 0));
    EXPECT_TRUE(near(readPixel(30, 10), 0, 255, 0, 0));    // green over the first red
    EXPECT_TRUE(near(readPixel(60, 10), 255, 0, 0, 0));    // the last red over the green
    EXPECT_TRUE(near(readPixel(75, 10), 0, 255, 0, 0));
    EXPECT_TRUE(near(readPixel(90, 10), 255, 0, 0, 0));
}

TEST(GlDraw, BatchCounterIsPlainState) {
    // batchCount returns a mutable reference and touches no GL, which is why this test has no
    // REQUIRE_GL.
    render::batchCount() = 0;
    render::batchCount() += 3;
    EXPECT_EQ(render::batchCount(), 3);
    render::batchCount() = 0;
}

// Tightly packed RGB, three bytes per pixel, row after row.
struct PngPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Decodes a PNG file with libpng's simplified API; returns false when the header cannot be read or
// decoding fails.
bool readPng(const std::string& path, PngPixels& out) {
    png_image image;
    // The simplified API expects a zeroed png_image with its version set before reading begins.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format is set before PNG_IMAGE_SIZE, so the buffer holds width*height*3 bytes.
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed at their natural width, as the indexing in px assumes.
    bool ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

TEST(GlScreenshot, PngHoldsTheLogicalScreenTopDown) {
    REQUIRE_GL();
    render::clearFrame(false);
    // The blue right half and the green top-left corner show orientation: flipped rows would put
    // the green square near y=767.
    fillRect(kBlue, 512, 0, 1024, 768);
    fillRect(kGreen, 0, 0, 10, 10);   // top-left corner
    std::string path = (std::filesystem::temp_directory_path() / "playhead_render_shot.png").string();
    ASSERT_TRUE(render::saveScreenshotPng(path.c_str()));
    PngPixels png;
    ASSERT_TRUE(readPng(path, png));
    // The file is removed before the size checks, so a failed assertion leaves nothing behind.
    std::remove(path.c_str());
    ASSERT_EQ(png.width, 1024);
    ASSERT_EQ(png.height, 768);
    auto px = [&](int x, int y) {
        const uint8_t* p = &png.rgb[(size_t(y) * 1024 + size_t(x)) * 3];
        return gltest::Pixel{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(near(px(5, 5), 0, 255, 0, 0));
    EXPECT_TRUE(near(px(5, 700), 0, 0, 0, 0));
    EXPECT_TRUE(near(px(600, 700), 0, 0, 255, 0));
    // A path in a directory that does not exist must make the save fail.
    EXPECT_FALSE(render::saveScreenshotPng("/nonexistent-dir/x.png"));
}

TEST(GlScreenshot, ScreenDdsHasTheFixedHeaderAndSize) {
    REQUIRE_GL();
    render::clearFrame(false);
    fillRect(kRed, 0, 0, 1024, 768);
    // writeScreenshot writes screen.dds to the current directory, so the working directory is
    // switched to a temporary one and then restored.
    auto dir = std::filesystem::temp_directory_path() / "playhead_render_dds";
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    render::writeScreenshot();
    std::filesystem::current_path(old);
    auto file = dir / "screen.dds";
    // A 128-byte header plus 4 bytes for each of the 1024x768 pixels, which is 3145856 bytes in
    // all.
    ASSERT_EQ(std::filesystem::file_size(file), 128u + 1024u * 768u * 4u);
    // 132 bytes: the whole header plus the first pixel.
    std::vector<uint8_t> head(132);
    FILE* f = fopen(file.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fread(head.data(), 1, head.size(), f), head.size());
    fclose(f);
    std::filesystem::remove_all(dir);
    auto le32 = [&](size_t offset) {
        return uint32_t(head[offset]) | uint32_t(head[offset + 1]) << 8 | uint32_t(head[offset + 2]) << 16 |
               uint32_t(head[offset + 3]) << 24;
    };
    EXPECT_EQ(memcmp(head.data(), "DDS ", 4), 0);
    // Header offsets are counted from the end of the four-byte "DDS " magic.
    EXPECT_EQ(le32(4 + 0), 124u);
    EXPECT_EQ(le32(4 + 4), 0x81007u);
    EXPECT_EQ(le32(4 + 8), 768u);
    EXPECT_EQ(le32(4 + 12), 1024u);
    EXPECT_EQ(le32(4 + 16), 1024u * 768u * 4u);
    EXPECT_EQ(le32(4 + 76), 0x41u);
    EXPECT_EQ(le32(4 + 88), 0xFF0000u);
    EXPECT_EQ(le32(4 + 104), 0x1000u);
    // First pixel: a word with red in the top byte, stored little-endian.
    EXPECT_EQ(le32(128), 0xFF0000FFu);
}

}  // namespace
