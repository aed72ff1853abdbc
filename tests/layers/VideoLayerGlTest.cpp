// The video layer on an offscreen GL context: texture sizes, placement,
// the end callback's single run, stopping, replacing, looping, holding the
// picture, alpha videos, late frames and files that cannot play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TheoraClips.h"
#include "config/CVar.h"
#include "layers/RenderLayerVideo.h"
#include "layers/theora/TheoraDecoder.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GlTestSupport.h"
#include "script/LuaEval.h"
#include "vfs/VFS.h"

namespace fs = std::filesystem;
using gltest::near;
using gltest::readPixel;
using Flags = Theora::Decoder;

namespace {

const fs::path& clipDir() {
    static const fs::path dir = fs::temp_directory_path() / ("ph_videolayer_" + std::to_string(getpid()));
    return dir;
}

void writeClip(const char* name, const theoraclips::Bytes& bytes) {
    std::ofstream(clipDir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Clips are made once for the whole suite; ffmpeg takes a moment for each.
class VideoLayerGl : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!theoraclips::ffmpegPresent())
            return;
        fs::create_directories(clipDir());
        // Colour over the whole picture but a small moving corner, so that
        // the encoder keeps every frame.
        auto colour = [](const char* c, const char* size, const char* seconds) {
            return std::string("color=c=") + c + ":size=" + size + ":rate=10:d=" + seconds +
                   "[bg];testsrc=size=16x16:rate=10:d=" + seconds + "[t];[bg][t]overlay=0:0:shortest=1,format=yuv420p";
        };
        writeClip("red.ogv", theoraclips::makeClip(colour("red", "64x64", "0.5"), "-q:v 8", true));
        writeClip("long.ogv", theoraclips::makeClip(colour("blue", "64x64", "3"), "-q:v 8", true));
        writeClip("vga.ogv", theoraclips::makeClip("color=c=gray:size=640x480:rate=10:d=0.1"));
        writeClip("wide.ogv", theoraclips::makeClip("color=c=gray:size=512x256:rate=10:d=0.1"));
        writeClip("alpha.ogv", theoraclips::makeClip(
            "color=c=red:size=32x32:d=0.2[l];color=c=white:size=16x32:d=0.2[w];color=c=black:size=16x32:d=0.2[b];"
            "[w][b]hstack[r];[l][r]hstack,format=yuv420p", "-q:v 10", true));
        std::ofstream(clipDir() / "bad.ogv") << "not an Ogg file at all";
    }
    static void TearDownTestSuite() { fs::remove_all(clipDir()); }

    void SetUp() override {
        if (!theoraclips::ffmpegPresent())
            PH_SKIP_OR_FAIL("ffmpeg (with libtheora) is not installed");
        REQUIRE_GL();
        VFS::shutdown();
        VFS::registerArchiveTypes();
        ASSERT_TRUE(VFS::mount("filesystem", clipDir().c_str()));
        ASSERT_TRUE(script::init());
        luatest::run("ended = 0");
    }
    void TearDown() override {
        script::shutdown();
        VFS::shutdown();
    }
    static int ended() { return std::atoi(luatest::text("ended").c_str()); }
    // Updates until the end callback ran (or a few seconds passed).
    static void playToEnd(RenderLayerVideo& layer) {
        for (int i = 0; i < 400 && ended() == 0; ++i) {
            layer.update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Updates until the video's time is past the given one (or ten seconds
    // passed).
    static void playPast(RenderLayerVideo& layer, float seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (layer.time() <= seconds && std::chrono::steady_clock::now() < until) {
            layer.update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static void draw(RenderLayerVideo& layer) {
        render::clearFrame(false);
        layer.render(0.01f);
    }
};

}  // namespace

// Textures are powers of two; the picture's corner is at (uMax, vMax).
TEST_F(VideoLayerGl, TextureSizes) {
    struct Case {
        const char* file;
        bool alpha;
        int texWidth, texHeight;
        float uMax, vMax;
    } cases[] = {
        {"vga.ogv", false, 1024, 512, 0.625f, 0.9375f},
        {"wide.ogv", false, 512, 256, 1.0f, 1.0f},
        {"wide.ogv", true, 256, 256, 1.0f, 1.0f},   // half the picture is alpha
    };
    for (const Case& c : cases) {
        RenderLayerVideo layer("v");
        layer.playVideo(c.file, c.alpha, false, false);
        EXPECT_EQ(layer.texWidth(), c.texWidth) << c.file;
        EXPECT_EQ(layer.texHeight(), c.texHeight) << c.file;
        EXPECT_FLOAT_EQ(layer.uMax(), c.uMax) << c.file;
        EXPECT_FLOAT_EQ(layer.vMax(), c.vMax) << c.file;
    }
}

// A new video covers the screen until it is placed; placed, it has the
// picture's own size.
TEST_F(VideoLayerGl, PlacementAndDrawing) {
    RenderLayerVideo layer("v");
    layer.playVideo("red.ogv", false, false, false);
    EXPECT_EQ(layer.x(), 0);
    EXPECT_EQ(layer.width(), render::logicalWidth());
    EXPECT_EQ(layer.height(), render::logicalHeight());
    draw(layer);
    EXPECT_TRUE(near(readPixel(600, 500), 255, 0, 0, 20));
    layer.setVideoPos(10, 20);
    EXPECT_EQ(layer.width(), 64);
    EXPECT_EQ(layer.height(), 64);
    draw(layer);
    EXPECT_TRUE(near(readPixel(60, 70), 255, 0, 0, 20));
    EXPECT_TRUE(near(readPixel(80, 70), 0, 0, 0));
    layer.setAlpha(0.5f);
    draw(layer);
    EXPECT_TRUE(near(readPixel(60, 70), 128, 0, 0, 20));
    layer.setVisible(false);
    draw(layer);
    EXPECT_TRUE(near(readPixel(60, 70), 0, 0, 0));
}

// A file the file system does not have changes nothing.
TEST_F(VideoLayerGl, MissingFileKeepsTheCurrentVideo) {
    RenderLayerVideo layer("v");
    layer.playVideo("red.ogv", false, false, false);
    Theora::Decoder* decoder = layer.decoder();
    layer.playVideo("missing.ogv", false, false, false);
    EXPECT_EQ(layer.decoder(), decoder);
    EXPECT_STREQ(layer.fileName(), "red.ogv");
}

// The callback runs once when the video ends by itself; the last frame
// stays drawn; a callback set afterwards waits for the next video.
TEST_F(VideoLayerGl, EndCallbackRunsOnce) {
    RenderLayerVideo layer("v");
    layer.setEndCallback("ended = ended + 1");
    layer.playVideo("red.ogv", false, false, false);
    playToEnd(layer);
    EXPECT_EQ(ended(), 1);
    EXPECT_EQ(layer.endCallback(), "");
    layer.setEndCallback("ended = ended + 10");
    for (int i = 0; i < 5; ++i)
        layer.update(0.01f);
    EXPECT_EQ(ended(), 1);
    draw(layer);
    EXPECT_TRUE(near(readPixel(600, 500), 255, 0, 0, 20));
}

// stopVideo ends at the next update; replacing a video does not run the
// callback, which then belongs to the new video.
TEST_F(VideoLayerGl, StopAndReplace) {
    RenderLayerVideo layer("v");
    layer.setEndCallback("ended = ended + 1");
    layer.playVideo("long.ogv", false, false, false);
    layer.playVideo("red.ogv", false, false, false);
    layer.update(0.01f);
    EXPECT_EQ(ended(), 0);
    layer.stopVideo();
    layer.update(0.01f);
    EXPECT_EQ(ended(), 1);
    EXPECT_FALSE(layer.playing());
}

// A looping video never ends by itself.
TEST_F(VideoLayerGl, LoopingNeverEnds) {
    RenderLayerVideo layer("v");
    layer.setEndCallback("ended = ended + 1");
    layer.playVideo("red.ogv", false, true, false);
    playPast(layer, 1.05f);   // more than two passes of 0.5 s
    EXPECT_EQ(ended(), 0);
    EXPECT_GT(layer.time(), 1.05f);
    layer.stopVideo();
    layer.update(0.01f);
    EXPECT_EQ(ended(), 1);
}

// With d_videoLayerThreaded each video decodes on a thread of its own, a
// few frames ahead: replacing a video or dropping the layer stops that
// thread, a video still ends once with its last frame shown, and a looping
// one goes round until it is stopped.
TEST_F(VideoLayerGl, DecodingOnAThreadOfItsOwn) {
    setFromText(*findCVar("d_videoLayerThreaded"), "true");
    setFromText(*findCVar("d_initVideoFrames"), "4");
    {
        RenderLayerVideo dropped("dropped");
        dropped.playVideo("long.ogv", false, false, false);
        EXPECT_TRUE(dropped.decoder()->decodesOnThread());
    }
    RenderLayerVideo layer("v");
    layer.setEndCallback("ended = ended + 1");
    layer.playVideo("long.ogv", false, false, false);
    layer.playVideo("red.ogv", false, false, false);
    ASSERT_TRUE(layer.decoder()->decodesOnThread());
    playToEnd(layer);
    EXPECT_EQ(ended(), 1);
    EXPECT_FALSE(layer.decoder()->decodesOnThread());
    draw(layer);
    EXPECT_TRUE(near(readPixel(600, 500), 255, 0, 0, 20));

    layer.setEndCallback("ended = ended + 1");
    layer.playVideo("red.ogv", false, true, false);
    playPast(layer, 1.05f);
    EXPECT_GT(layer.time(), 1.05f);
    EXPECT_EQ(ended(), 1);
    layer.stopVideo();
    layer.update(0.01f);
    EXPECT_EQ(ended(), 2);
    setFromText(*findCVar("d_videoLayerThreaded"), "false");
    setFromText(*findCVar("d_initVideoFrames"), "1");
}

// setPauseFrames(3): the next update starts the hold, the second after it
// ends it; -1 holds until setPauseFrames(0).
TEST_F(VideoLayerGl, PauseFrames) {
    RenderLayerVideo layer("v");
    layer.playVideo("long.ogv", false, false, false);
    layer.setPauseFrames(3);
    std::vector<bool> held;
    for (int i = 0; i < 4; ++i) {
        layer.update(0.01f);
        held.push_back(layer.decoder()->hasFlag(Flags::Paused));
    }
    EXPECT_EQ(held, (std::vector<bool>{true, true, false, false}));

    layer.setPauseFrames(-1);
    layer.update(0.01f);
    const float frozen = layer.time();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 5; ++i)
        layer.update(0.01f);
    EXPECT_EQ(layer.time(), frozen);
    EXPECT_TRUE(layer.decoder()->clockPaused());
    layer.setPauseFrames(0);
    layer.update(0.01f);
    EXPECT_FALSE(layer.decoder()->hasFlag(Flags::Paused));
    EXPECT_FALSE(layer.decoder()->clockPaused());
}

// When every frame is late, frames alternate between dropped and shown,
// and the frame after a drop is not converted.
TEST_F(VideoLayerGl, LateFramesAlternate) {
    RenderLayerVideo layer("v");
    layer.playVideo("long.ogv", false, false, false);
    std::vector<bool> skips;
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        layer.update(0.01f);
        skips.push_back(layer.decoder()->hasFlag(Flags::SkipConversion));
    }
    EXPECT_EQ(skips, (std::vector<bool>{true, false, true, false}));
}

// An alpha video is drawn half as wide, opaque where the right half is
// white and transparent where it is black.
TEST_F(VideoLayerGl, AlphaVideo) {
    RenderLayerVideo layer("v");
    layer.playVideo("alpha.ogv", true, false, false);
    layer.setVideoPos(0, 0);
    EXPECT_EQ(layer.width(), 32);
    draw(layer);
    EXPECT_TRUE(near(readPixel(4, 10), 255, 0, 0, 20));
    EXPECT_TRUE(near(readPixel(28, 10), 0, 0, 0, 20));
}

// A file that is no Theora video reports why, draws nothing and ends at
// once, so that a game waiting for its end callback goes on.
TEST_F(VideoLayerGl, UnplayableFileEndsAtOnce) {
    RenderLayerVideo layer("v");
    layer.setEndCallback("ended = ended + 1");
    layer.playVideo("bad.ogv", false, false, false);
    EXPECT_STREQ(layer.errorText(), "No Theora stream.");
    layer.update(0.01f);
    EXPECT_EQ(ended(), 1);
    draw(layer);
    EXPECT_TRUE(near(readPixel(600, 500), 0, 0, 0));
}

// Into a named texture that does not exist (and no texture before): the
// video neither advances nor ends.
TEST_F(VideoLayerGl, MissingNamedTextureHoldsTheVideo) {
    RenderLayerVideo layer("v");
    layer.setEndCallback("ended = ended + 1");
    layer.setDirectTextureID("nowhere");
    EXPECT_TRUE(layer.isDirectTextureIDSet());
    layer.playVideo("red.ogv", false, false, false);
    for (int i = 0; i < 60; ++i) {
        layer.update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ended(), 0);
    EXPECT_FALSE(layer.frameUploaded());
}

// The application's pause holds every decoder's clock.
TEST_F(VideoLayerGl, ApplicationPauseHoldsTheClock) {
    RenderLayerVideo layer("v");
    layer.playVideo("long.ogv", false, false, false);
    pauseVideoClocks(true);
    EXPECT_TRUE(layer.decoder()->clockPaused());
    RenderLayerVideo later("w");
    later.playVideo("red.ogv", false, false, false);
    EXPECT_TRUE(later.decoder()->clockPaused());   // started while inactive
    pauseVideoClocks(false);
    EXPECT_FALSE(layer.decoder()->clockPaused());
    EXPECT_FALSE(later.decoder()->clockPaused());
}

// Around a window re-creation the texture goes and comes back, and the next
// frame fills it.
TEST_F(VideoLayerGl, TextureSurvivesWindowRecreation) {
    RenderLayerVideo layer("v");
    layer.playVideo("long.ogv", false, false, false);
    ASSERT_NE(layer.glTexture(), 0u);
    dropVideoTextures();
    EXPECT_EQ(layer.glTexture(), 0u);
    EXPECT_TRUE(layer.textureLost());
    restoreVideoTextures();
    EXPECT_NE(layer.glTexture(), 0u);
    EXPECT_FALSE(layer.textureLost());
    for (int i = 0; i < 30; ++i) {
        layer.update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    draw(layer);
    EXPECT_TRUE(near(readPixel(600, 500), 0, 0, 255, 20));
}

// A hidden layer draws nothing but still plays to its end.
TEST_F(VideoLayerGl, HiddenLayerStillPlays) {
    RenderLayerVideo layer("v");
    layer.setEndCallback("ended = ended + 1");
    layer.setVisible(false);
    layer.playVideo("red.ogv", false, false, false);
    playToEnd(layer);
    EXPECT_EQ(ended(), 1);
    EXPECT_TRUE(layer.frameUploaded());
    draw(layer);
    EXPECT_TRUE(near(readPixel(600, 500), 0, 0, 0));
}
