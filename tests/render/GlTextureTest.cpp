// Textures with a real GL context: every DDS kind and JPEG drawn and read
// back, the upload sizes, the registries, and textures surviving an
// unload/reload and a re-created context.
#include <cstring>
#include <vector>

#include <SDL.h>

#include "GlTestSupport.h"
#include "ImageFixtures.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/PixMap.h"
#include "render/Quad.h"
#include "render/Texture.h"
#include "render/TextureAtlas.h"
#include "render/TextureCVars.h"

namespace {

using fixtures::Colour;
using fixtures::DdsKind;
using gltest::near;
using gltest::readPixel;

// Draws the texture stretched over the logical rectangle as its own overlay.
void drawTextured(render::Texture* texture, float x0, float y0, float x1, float y1) {
    render::beginOverlay();
    render::ScreenQuad quad;
    render::setQuadRect(quad, render::Rgba{}, x0, y0, x1, y1);
    quad.textured = 1;
    quad.texture = texture;
    render::drawQuad(quad);
    render::endOverlay();
}

// Reads a level-0 parameter of whatever texture is bound to GL_TEXTURE_2D, so callers bind the
// texture first.
GLint boundLevelSize(GLenum what) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
    return value;
}

// Each test loads from a freshly cleared in-memory file set. TearDown destroys every texture, puts
// the VFS back and resets the four texture settings the tests change: resample on, both no-unload
// and no-load off, and unpack DXT at 2.
class GlTexture : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        gltest::memoryFiles().clear();
        gltest::useMemoryFiles();
        render::clearFrame(false);
    }
    void TearDown() override {
        render::destroyAllTextures();
        gltest::useVfs();
        cvars::d_resampleTextures->value.b = true;
        cvars::d_noUnloadTextures->value.b = false;
        cvars::d_noLoadTextures->value.b = false;
        cvars::d_unpackDxt->value.i = 2;
    }
};

TEST_F(GlTexture, EveryDdsKindDrawsItsColour) {
    struct Case { DdsKind kind; Colour colour; };
    const Case cases[] = {
        {DdsKind::Bgra32, {40, 180, 220, 255}},
        {DdsKind::Dxt1, {255, 0, 0, 255}},
        {DdsKind::Dxt3, {0, 255, 0, 255}},
        {DdsKind::Dxt5, {0, 0, 255, 255}},
    };
    // The four kinds are drawn side by side at x = 0, 100, 200 and 300, each 64 wide, and the
    // centre of each is sampled.
    float x = 0;
    for (const Case& c : cases) {
        std::vector<uint8_t> file = fixtures::solidDds(c.kind, 16, 8, c.colour);
        render::Texture texture;
        ASSERT_TRUE(render::loadDdsMemory(&texture, "solid.dds", file.data(), file.size()));
        EXPECT_TRUE(texture.onGpu());
        EXPECT_EQ(texture.width, 16);
        EXPECT_EQ(texture.height, 8);
        EXPECT_STREQ(texture.sourceFile, "solid.dds");
        drawTextured(&texture, x, 0, x + 64, 64);
        EXPECT_TRUE(near(readPixel(int(x) + 32, 32), c.colour.r, c.colour.g, c.colour.b, 2))
            << "kind " << int(c.kind);
        x += 100;
    }
}

TEST_F(GlTexture, DxtImagesGoToTheGpuCompressedWhenAskedTo) {
    // 0 keeps DXT data compressed on the GPU.
    cvars::d_unpackDxt->value.i = 0;
    std::vector<uint8_t> file = fixtures::solidDds(DdsKind::Dxt1, 10, 6, Colour{255, 0, 0, 255});
    render::Texture texture;
    ASSERT_TRUE(render::loadDdsMemory(&texture, "odd.dds", file.data(), file.size()));
    render::bind(&texture);
    EXPECT_EQ(boundLevelSize(GL_TEXTURE_COMPRESSED), GL_TRUE);
    EXPECT_EQ(boundLevelSize(GL_TEXTURE_WIDTH), 10);     // never resampled
    // 10x6 texels round up to 3x2 blocks of 4x4, at 8 bytes per DXT1 block: 3*2*8 = 48.
    EXPECT_EQ(boundLevelSize(GL_TEXTURE_COMPRESSED_IMAGE_SIZE), 48);
}

// The RGBA pixels of the logical rectangle (x, y, w, h), rows top-down.
std::vector<uint8_t> readRgba(int x, int y, int w, int h) {
    // Queued quads must reach GL before the read.
    render::flushDraws();
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    glReadPixels(x, render::logicalHeight() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    return rows;
}

// Unpacked at load, a DXT image must look exactly as the driver shows the
// compressed blocks: random blocks (both DXT1 modes, every alpha code)
// drawn texel for texel with blending off, compared byte for byte.
TEST_F(GlTexture, UnpackedDxtLooksLikeTheCompressedImage) {
    // A fixed seed makes the random blocks the same on every run.
    uint32_t seed = 12345;
    for (DdsKind kind : {DdsKind::Dxt1, DdsKind::Dxt3, DdsKind::Dxt5}) {
        std::vector<uint8_t> file = fixtures::ddsHeader(kind, 64, 32);
        // 64x32 texels give 16x8 blocks, at 8 bytes each for DXT1 and 16 for the others: 1024 or
        // 2048 bytes.
        const size_t bytes = (64 / 4) * (32 / 4) * (kind == DdsKind::Dxt1 ? 8 : 16);
        for (size_t i = 0; i < bytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            file.push_back(uint8_t(seed >> 24));
        }
        std::vector<uint8_t> shown[2];
        // Loads the same file twice: 0 uploads the blocks compressed, and 1 unpacks them at load.
        for (int unpack : {0, 1}) {
            cvars::d_unpackDxt->value.i = unpack;
            render::Texture texture;
            ASSERT_TRUE(render::loadDdsMemory(&texture, "random.dds", file.data(), file.size()));
            render::bind(&texture);
            EXPECT_EQ(boundLevelSize(GL_TEXTURE_COMPRESSED), unpack ? GL_FALSE : GL_TRUE);
            // With blending off, each texel's alpha is written as it is instead of being mixed
            // with the frame. Blending is switched back on for the drawing that follows.
            glDisable(GL_BLEND);
            drawTextured(&texture, 0, 0, 64, 32);
            shown[unpack] = readRgba(0, 0, 64, 32);
            glEnable(GL_BLEND);
        }
        EXPECT_EQ(shown[0], shown[1]) << "kind " << int(kind);
    }
}

TEST_F(GlTexture, DamagedDdsLeavesTheTextureEmpty) {
    std::vector<uint8_t> file = fixtures::solidDds(DdsKind::Dxt5, 8, 8, Colour{});
    // Cutting 5 bytes off the end makes the pixel data too short for the header.
    file.resize(file.size() - 5);
    render::Texture texture;
    EXPECT_FALSE(render::loadDdsMemory(&texture, "cut.dds", file.data(), file.size()));
    EXPECT_FALSE(texture.onGpu());
    // A failed load leaves nothing counted as loaded.
    EXPECT_EQ(render::loadedCount(), 0u);
}

TEST_F(GlTexture, NoLoadSettingLeavesDdsTexturesEmpty) {
    cvars::d_noLoadTextures->value.b = true;
    std::vector<uint8_t> file = fixtures::solidDds(DdsKind::Dxt1, 4, 4, Colour{});
    render::Texture texture;
    EXPECT_FALSE(render::loadDdsMemory(&texture, "off.dds", file.data(), file.size()));
    EXPECT_FALSE(texture.onGpu());
    // A load that is switched off leaves sourceFile empty.
    EXPECT_EQ(texture.sourceFile[0], 0);
}

TEST_F(GlTexture, JpegDrawsItsColour) {
    std::vector<uint8_t> file = fixtures::solidJpeg(64, 64, Colour{230, 120, 20, 255});
    render::Texture texture;
    ASSERT_TRUE(render::loadJpegMemory(&texture, "photo.jpg", file.data(), file.size()));
    EXPECT_TRUE(texture.isJpeg);
    drawTextured(&texture, 0, 0, 128, 128);
    // A wider tolerance, because JPEG is lossy.
    EXPECT_TRUE(near(readPixel(64, 64), 230, 120, 20, 4));
}

TEST_F(GlTexture, BrokenJpegFailsWithoutEndingTheProcess) {
    std::vector<uint8_t> junk(500, 0x5A);
    render::Texture texture;
    // Decoder errors on bytes that are not a JPEG must come back as false and must not end the
    // process.
    EXPECT_FALSE(render::loadJpegMemory(&texture, "junk.jpg", junk.data(), junk.size()));
    EXPECT_FALSE(texture.onGpu());
    EXPECT_EQ(render::loadedCount(), 0u);
}

TEST_F(GlTexture, NonPowerOfTwoJpegIsResampledUnlessSwitchedOff) {
    struct Case { bool resample; int w, h, glW, glH; };
    // The expected GL sizes follow one rule: round up to the next power of two, unless the size
    // divided by that power is below 0.6, then round down. For example, 600/1024 ≈ 0.59 gives 512,
    // 400/512 ≈ 0.78 gives 512, 640/1024 = 0.625 gives 1024, and 19/32 ≈ 0.59 gives 16.
    const Case cases[] = {
        {true, 600, 400, 512, 512},
        {false, 600, 400, 600, 400},
        {true, 1, 1, 1, 1},
        {true, 640, 19, 1024, 16},   // 19 / 32 < 0.6
    };
    for (const Case& c : cases) {
        cvars::d_resampleTextures->value.b = c.resample;
        std::vector<uint8_t> file = fixtures::solidJpeg(c.w, c.h, Colour{0, 200, 0, 255}, 80);
        render::Texture texture;
        ASSERT_TRUE(render::loadJpegMemory(&texture, "np.jpg", file.data(), file.size()));
        render::bind(&texture);
        EXPECT_EQ(boundLevelSize(GL_TEXTURE_WIDTH), c.glW) << c.w << "x" << c.h;
        EXPECT_EQ(boundLevelSize(GL_TEXTURE_HEIGHT), c.glH) << c.w << "x" << c.h;
        // width and height keep the image's own size, whatever size GL got.
        EXPECT_EQ(texture.width, c.w);
        EXPECT_EQ(texture.height, c.h);
        // Every case draws at the same spot, so the frame is cleared between them.
        render::clearFrame(false);
        drawTextured(&texture, 0, 0, 64, 64);
        EXPECT_TRUE(near(readPixel(32, 32), 0, 200, 0, 5));
    }
}

TEST_F(GlTexture, ResampledDirectTextureKeepsItsChannelOrder) {
    auto* pixmap = new render::PixMap;
    ASSERT_TRUE(pixmap->allocate(600, 10, false));
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 600; ++x)
            pixmap->setPixel(x, y, 0xFF0000FFu);   // bytes R=255, G=0, B=0, A=255
    render::Texture* texture = render::createDirectTexture();
    ASSERT_TRUE(render::setPixels(texture, pixmap));
    render::bind(texture);
    // 600 wide is resampled to 512, because 600/1024 is below 0.6.
    EXPECT_EQ(boundLevelSize(GL_TEXTURE_WIDTH), 512);
    drawTextured(texture, 0, 0, 64, 64);
    // Red surviving the resample shows that the channels were not swapped.
    EXPECT_TRUE(near(readPixel(32, 32), 255, 0, 0, 2));
    render::releaseTexture(texture);
}

TEST_F(GlTexture, RegistriesShareFilesAndFindNames) {
    gltest::memoryFiles()["a.dds"] = fixtures::solidDds(DdsKind::Dxt1, 4, 4, Colour{255, 0, 0, 255});
    // Loading the same name twice returns one shared object with a reference count of 2.
    render::Texture* a = render::getTexture("a.dds", false);
    render::Texture* again = render::getTexture("a.dds", false);
    EXPECT_EQ(a, again);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(render::findTextureBySource("a.dds"), a);

    // A missing file still yields an object, but it is off the GPU and in no registry.
    render::Texture* missing = render::getTexture("missing.dds", false);
    EXPECT_NE(missing, nullptr);
    EXPECT_FALSE(missing->onGpu());
    EXPECT_EQ(render::loadedCount(), 1u);   // a failed load is in no registry
    render::releaseTexture(missing);

    render::Texture* d1 = render::createDirectTexture();
    render::Texture* d2 = render::createDirectTexture();
    render::setTextureName(d1, "label");
    EXPECT_EQ(render::findTexture("label"), d1);
    // Giving d2 the name moves the entry to d2; d1 is not freed, which is why it is deleted by
    // hand at the end.
    render::setTextureName(d2, "label");    // d1 leaves the direct list, stays alive
    EXPECT_EQ(render::findTexture("label"), d2);
    EXPECT_EQ(render::directCount(), 1u);
    // Name lookup is case-sensitive.
    EXPECT_EQ(render::findTexture("Label"), nullptr);

    render::releaseTexture(a);
    EXPECT_EQ(a->refCount, 1);
    // The second release removes the texture from the source registry, so it can no longer be
    // found.
    render::releaseTexture(a);
    EXPECT_EQ(render::findTextureBySource("a.dds"), nullptr);
    delete d1;
}

TEST_F(GlTexture, UnloadAndReloadKeepFileBackedAndDirectTextures) {
    gltest::memoryFiles()["red.dds"] = fixtures::solidDds(DdsKind::Dxt5, 8, 8, Colour{255, 0, 0, 255});
    gltest::memoryFiles()["green.jpg"] = fixtures::solidJpeg(32, 32, Colour{0, 255, 0, 255});
    render::Texture* dds = render::getTexture("red.dds", false);
    render::Texture* jpg = render::getTexture("green.jpg", true);
    render::Texture* direct = render::createDirectTexture();
    auto* pixmap = new render::PixMap;
    ASSERT_TRUE(pixmap->allocate(4, 4, false));
    for (uint32_t i = 0; i < 16; ++i)
        pixmap->setPixel(i % 4, i / 4, 0xFFFF0000u);   // blue
    render::setPixels(direct, pixmap);
    render::Texture* bare = render::createDirectTexture();   // no pixel source

    // Unloading frees the GPU copies and empties both registries, but every Texture object
    // survives.
    render::unloadAllTextures();
    EXPECT_EQ(render::loadedCount(), 0u);
    EXPECT_EQ(render::directCount(), 0u);
    for (render::Texture* t : {dds, jpg, direct, bare})
        EXPECT_FALSE(t->onGpu());

    // Reloading reads the file-backed textures again from the content source and puts both direct
    // textures back on the direct list. bare has no pixel source, so it stays off the GPU.
    render::reloadAllTextures();
    EXPECT_EQ(render::loadedCount(), 2u);
    EXPECT_EQ(render::directCount(), 2u);
    EXPECT_TRUE(dds->onGpu());
    EXPECT_TRUE(jpg->onGpu());
    EXPECT_TRUE(direct->onGpu());
    EXPECT_FALSE(bare->onGpu());

    drawTextured(dds, 0, 0, 50, 50);
    drawTextured(jpg, 100, 0, 150, 50);
    drawTextured(direct, 200, 0, 250, 50);
    EXPECT_TRUE(near(readPixel(25, 25), 255, 0, 0));
    EXPECT_TRUE(near(readPixel(125, 25), 0, 255, 0, 4));
    EXPECT_TRUE(near(readPixel(225, 25), 0, 0, 255));
}

TEST_F(GlTexture, NoUnloadStillEmptiesAndRefillsTheRegistries) {
    // With no-unload set, the registries are still emptied, but GPU copies stay.
    cvars::d_noUnloadTextures->value.b = true;
    gltest::memoryFiles()["x.dds"] = fixtures::solidDds(DdsKind::Dxt1, 4, 4, Colour{255, 0, 0, 255});
    render::Texture* file = render::getTexture("x.dds", false);
    render::Texture* direct = render::createDirectTexture();
    render::unloadAllTextures();
    EXPECT_EQ(render::loadedCount(), 0u);
    EXPECT_EQ(render::directCount(), 0u);
    EXPECT_TRUE(file->onGpu());
    render::reloadAllTextures();
    EXPECT_EQ(render::directCount(), 1u);
    // Reload skips textures that are still on the GPU, so the file texture is not registered
    // again.
    EXPECT_EQ(render::loadedCount(), 0u);   // still on the GPU, so reload does not re-register it
    render::releaseTexture(file);
    render::releaseTexture(direct);
}

TEST_F(GlTexture, TexturesSurviveARecreatedContext) {
    gltest::memoryFiles()["blue.dds"] = fixtures::solidDds(DdsKind::Bgra32, 4, 4, Colour{0, 0, 255, 255});
    render::Texture* file = render::getTexture("blue.dds", false);
    render::Texture* direct = render::createDirectTexture();
    auto* pixmap = new render::PixMap;
    ASSERT_TRUE(pixmap->allocate(2, 2, false));
    for (uint32_t i = 0; i < 4; ++i)
        pixmap->setPixel(i % 2, i / 2, 0xFF00FF00u);   // green
    render::setPixels(direct, pixmap);

    // Static, so that the capture-free lambda can reach it; it is reset here because the value
    // persists across tests.
    static int videoReloads;
    videoReloads = 0;
    render::displayHooks().reloadVideoTextures = [] { ++videoReloads; };
    render::setWindowTitle("Playhead test");
    render::setFullscreen(true);
    // Each switch re-creates the window and context, and the reload hook runs once per switch: 2
    // calls.
    render::setFullscreen(false);   // two new windows and contexts
    render::displayHooks().reloadVideoTextures = nullptr;
    EXPECT_EQ(videoReloads, 2);
    // The title carries over to the re-created window.
    EXPECT_STREQ(SDL_GetWindowTitle(render::displayState().window), "Playhead test");
    ASSERT_NE(render::displayState().window, nullptr);
    EXPECT_FALSE(render::isFullscreen());

    // Drawing both kinds afterwards shows that they were uploaded again into the new context.
    render::clearFrame(false);
    drawTextured(file, 0, 0, 50, 50);
    drawTextured(direct, 100, 0, 150, 50);
    EXPECT_TRUE(near(readPixel(25, 25), 0, 0, 255));
    EXPECT_TRUE(near(readPixel(125, 25), 0, 255, 0));
    render::releaseTexture(file);
    render::releaseTexture(direct);
}

TEST_F(GlTexture, NoFullscreenSettingKeepsTheWindow) {
    // The setting is cleared again inside the test, since TearDown does not reset it.
    cvars::d_noFullscreen->value.b = true;
    SDL_Window* before = render::displayState().window;
    render::setFullscreen(true);
    EXPECT_EQ(render::displayState().window, before);
    cvars::d_noFullscreen->value.b = false;
}

TEST_F(GlTexture, AtlasIndexResolvesNamesToDdsFiles) {
    // One entry per line: a name, a width and a height. The entries in hall.tai resolve to
    // hall.dds, the same name with a .dds extension.
    const char text[] = "door.png 64 32\nwindow.png 16 16\n";
    gltest::memoryFiles()["hall.tai"] = std::vector<uint8_t>(text, text + sizeof text - 1);
    // Reset so that the index is built from the current memory files; it is reset again at the end
    // so later tests do not see it.
    render::resetAtlasIndex();
    const render::AtlasEntry* entry = render::findAtlasEntry("window.png");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->textureFile, "hall.dds");
    EXPECT_EQ(entry->width, 16u);
    EXPECT_EQ(render::findAtlasEntry("roof.png"), nullptr);
    render::resetAtlasIndex();
}

TEST_F(GlTexture, LoadedHookSeesEveryRegisteredLoad) {
    static int calls;
    calls = 0;
    // A capture-free lambda counting through a static variable.
    render::setTextureLoadedHook([](render::Texture*) { ++calls; });
    gltest::memoryFiles()["h.dds"] = fixtures::solidDds(DdsKind::Dxt1, 4, 4, Colour{});
    render::Texture* t = render::getTexture("h.dds", false);
    render::Texture* bad = render::getTexture("nothing.dds", false);
    render::setTextureLoadedHook(nullptr);
    // Only the successful load reaches the hook; the missing file does not.
    EXPECT_EQ(calls, 1);
    render::releaseTexture(t);
    render::releaseTexture(bad);
}

}  // namespace

namespace {

// The 64x48 picture is stretched over the whole 1024x768 logical screen, so both opposite corners
// come out white.
TEST_F(GlTexture, PausePictureCoversTheLogicalScreen) {
    gltest::memoryFiles()["pause.jpg"] = fixtures::solidJpeg(64, 48, Colour{255, 255, 255, 255});
    render::drawPauseQuad();   // loads on the first call only
    EXPECT_TRUE(near(readPixel(1, 1), 255, 255, 255, 3));
    EXPECT_TRUE(near(readPixel(1022, 766), 255, 255, 255, 3));
    render::destroyAllTextures();
    render::clearFrame(false);
    // Once its texture is destroyed, the pause picture is neither drawn nor loaded again, so the
    // frame stays black.
    render::drawPauseQuad();   // gone: nothing is drawn, nothing is reloaded
    EXPECT_TRUE(near(readPixel(1, 1), 0, 0, 0, 0));
}

}  // namespace
