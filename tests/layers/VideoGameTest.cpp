// The video layer in a running game: a script plays one video in a layer of
// its own and another into a texture that a movie shows, the frames appear
// at the chosen pixels, the end callback runs once, and while the
// application is inactive the video's clock stands still.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "MissingPart.h"
#include "TheoraClips.h"
#include "main/PngPicture.h"
#include "main/Root.h"
#include "render/Display.h"
#include "script/LuaEval.h"
#include "swfbuild/Movie.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 1024 x 768 movie whose only shape shows the engine texture "movie_tex"
// 1:1 at (400, 300).
std::vector<uint8_t> movieWithVideoTexture() {
    using namespace swfbuild;
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(1024), px(768)));
    m.importAssets2("video_texture", {{7, "movie_tex"}});
    Shape screen;
    screen.fill0(screen.addFill(FillStyle::bitmap(7, Matrix::scale(20, 20).then(Matrix::translate(px(400), px(300))),
                                                  true, false)))
        .rectangle(px(400), px(300), px(64), px(64));
    m.defineShape(1, screen, 3);
    m.place(1, 1).showFrame();
    return m.bytes();
}

const char* const kGame = R"lua(
ended = 0
function on_shutdown() end
scene = new_layer("movie")
layer_mgr():addLayer(scene, 10)
scene:init()

screen = new_layer_video("screen")
layer_mgr():addLayer(screen, 5)
screen:setDirectTextureID("movie_tex")
screen:playVideo("green.ogv", false, true, false)

clip = new_layer_video("clip")
layer_mgr():addLayer(clip, 20)
clip:setEndCallback("ended = ended + 1")
clip:playVideo("blue.ogv", false, false, false)
clip:setVideoPos(100, 100)

function update_frame(dt) layer_mgr():update(dt) end
)lua";

// One colour at 10 frames per second, with a small moving pattern in the
// lower-right corner so that the encoder keeps every frame.
std::vector<uint8_t> colourClip(const std::string& colour, const std::string& seconds) {
    return theoraclips::makeClip("color=c=" + colour + ":size=64x64:rate=10:d=" + seconds + "[bg];testsrc=size=16x16:"
                                 "rate=10:d=" + seconds + "[t];"
                                 "[bg][t]overlay=48:48:shortest=1,format=yuv420p",
                                 "-q:v 8", true);
}

testing::AssertionResult near(const uint8_t* p, int r, int g, int b, int tolerance = 16) {
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
}

}  // namespace

TEST(VideoGame, LayerAndMovieTextureEndCallbackAndPause) {
    if (!theoraclips::ffmpegPresent())
        PH_SKIP_OR_FAIL("ffmpeg (with libtheora) is not installed");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const fs::path game = fs::temp_directory_path() / ("ph_videogame_" + std::to_string(getpid()));
    fs::create_directories(game);
    writeBytes(game / "blue.ogv", colourClip("blue", "1.5"));
    writeBytes(game / "green.ogv", colourClip("0x00FF00", "0.5"));
    writeBytes(game / "movie.swf", movieWithVideoTexture());
    std::ofstream(game / "_init.lua") << kGame;

    const fs::path start = fs::current_path();
    fs::current_path(game);
    {
        Root root;
        ASSERT_TRUE(root.init());
        auto frame = [&](const char* shot = nullptr) {
            render::clearFrame(false);
            root.update();
            if (shot)
                render::saveScreenshotPng(shot);
            render::present();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        auto number = [](const char* expr) { return std::atof(luatest::text(expr).c_str()); };

        // The application goes inactive at once, so that a slow machine
        // cannot play the clip away before the pause is measured; the first
        // frame of each video is due at once all the same.
        root.setFlag(Root::PAUSED, true);
        frame("first.png");
        Picture first;
        ASSERT_TRUE(readPng(game / "first.png", first));
        EXPECT_TRUE(near(first.at(130, 130), 0, 0, 255));     // the layer's own quad
        EXPECT_TRUE(near(first.at(430, 330), 0, 255, 0));     // inside the movie
        EXPECT_TRUE(near(first.at(300, 600), 0, 0, 0));       // nothing else
        EXPECT_TRUE(near(first.at(170, 130), 0, 0, 0));       // the quad is the picture's size

        // Inactive for 0.7 s: the clip neither advances nor ends. Decoding
        // may catch up with the held clock (one frame a frame), then stops.
        auto runFor = [&](int ms) {
            const auto until = Clock::now() + std::chrono::milliseconds(ms);
            while (Clock::now() < until)
                frame();
        };
        runFor(350);
        const double held = number("clip:_getTime()");
        runFor(350);
        EXPECT_EQ(number("ended"), 0);
        EXPECT_EQ(number("clip:_getTime()"), held);

        // Active again: it plays the rest of its 1.5 s (its last frame is
        // due at 1.4 s), then ends once.
        root.setFlag(Root::PAUSED, false);
        const auto resumed = Clock::now();
        while (number("ended") == 0 && Clock::now() - resumed < std::chrono::seconds(5))
            frame();
        const double rest = std::chrono::duration<double>(Clock::now() - resumed).count();
        EXPECT_LT(held, 0.75);
        EXPECT_GE(rest, 1.4 - held - 0.05);
        for (int i = 0; i < 20; ++i)
            frame();
        EXPECT_EQ(number("ended"), 1);
        EXPECT_EQ(luatest::text("clip:getFileName()"), "blue.ogv");

        frame("last.png");
        Picture last;
        ASSERT_TRUE(readPng(game / "last.png", last));
        EXPECT_TRUE(near(last.at(130, 130), 0, 0, 255));   // the last frame stays
        EXPECT_TRUE(near(last.at(430, 330), 0, 255, 0));   // the looping one goes on
        root.onShutdown();
    }
    fs::current_path(start);
    fs::remove_all(game);
}
