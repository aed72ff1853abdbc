// The frame loop draws the pause picture over the cleared screen while the
// application is paused, and nothing but the cleared screen otherwise.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PngPicture.h"
#include "main/Root.h"
#include "render/ImageFixtures.h"

namespace fs = std::filesystem;

namespace {

// Runs one frame of a game directory in this process and returns its screenshot.
Picture runOneFrame(const fs::path& game, bool paused) {
    fs::path start = fs::current_path();
    fs::current_path(game);
    Picture picture;
    {
        Root root;
        root.setFrameLimit(1);
        root.setScreenshotPath((game / "shot.png").string());
        if (root.init()) {
            root.setFlag(Root::PAUSED, paused);
            root.run();
        }
        root.onShutdown();
    }
    fs::current_path(start);
    readPng(game / "shot.png", picture);
    return picture;
}

TEST(PausePicture, DrawnOnlyWhilePaused) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fs::path game = fs::temp_directory_path() / ("ph_pause_" + std::to_string(getpid()));
    fs::create_directories(game);
    std::vector<uint8_t> jpeg = fixtures::solidJpeg(64, 64, {0, 200, 0, 255});
    std::ofstream(game / "pause.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    std::ofstream(game / "_init.lua") << "function update_frame(dt) end\n";

    Picture paused = runOneFrame(game, true);
    ASSERT_EQ(paused.width, 1024);
    ASSERT_EQ(paused.height, 768);
    for (auto [x, y] : {std::pair{5, 5}, {512, 384}, {1018, 762}}) {
        const uint8_t* p = paused.at(x, y);
        EXPECT_LT(p[0], 20) << x << "," << y;
        EXPECT_NEAR(p[1], 200, 12) << x << "," << y;
        EXPECT_LT(p[2], 20) << x << "," << y;
    }

    Picture running = runOneFrame(game, false);
    ASSERT_EQ(running.width, 1024);
    const uint8_t* p = running.at(512, 384);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);   // cleared to black
    fs::remove_all(game);
}

}  // namespace
