// The demo game a newcomer runs first: the engine on the built demo folder
// shows its scene (never a black screen) and shuts down cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PngPicture.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
    const char* what;
    int x, y;
    int r, g, b;
};

bool near(const uint8_t* p, const Sample& s) {
    return std::abs(p[0] - s.r) <= 6 && std::abs(p[1] - s.g) <= 6 && std::abs(p[2] - s.b) <= 6;
}

TEST(DemoGame, ShowsItsSceneAndShutsDownCleanly) {
    const fs::path demo = fs::path(PH_BINARY_DIR) / "demo";
    ASSERT_TRUE(fs::exists(demo / "data.pak")) << "the demo game is built with the engine";
    const fs::path shot = fs::temp_directory_path() / ("ph_demo_" + std::to_string(getpid()) + ".png");
    const fs::path out = fs::temp_directory_path() / ("ph_demo_" + std::to_string(getpid()) + ".out");
    const std::string command = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" + std::string(PH_ENGINE) +
                                "' --game '" + demo.string() + "' --frames 30 --screenshot '" + shot.string() +
                                "' > '" + out.string() + "' 2>&1";
    const int status = system(command.c_str());
    std::ifstream log(out);
    const std::string output((std::istreambuf_iterator<char>(log)), {});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("demo: 30 frames"), std::string::npos) << output;
    // The sparks on the sun and the fireflies are alive at the end.
    const size_t particles = output.find(" particles");
    ASSERT_NE(particles, std::string::npos) << output;
    const size_t count = output.rfind(", ", particles);
    EXPECT_GT(std::atoi(output.c_str() + count + 2), 0) << output;
    Picture picture;
    ASSERT_TRUE(readPng(shot, picture));
    ASSERT_EQ(picture.width, 1024);
    const Sample samples[] = {
        {"sky", 20, 20, 0x4a, 0x78, 0xc8},
        {"ground", 20, 700, 0x3c, 0x8a, 0x3c},
        {"door", 510, 480, 0x6b, 0x3a, 0x1e},
        {"window pane through the mask", 450, 380, 0xff, 0xf3, 0xb0},
    };
    for (const Sample& s : samples)
        EXPECT_TRUE(near(picture.at(s.x, s.y), s))
            << s.what << ": " << int(picture.at(s.x, s.y)[0]) << "," << int(picture.at(s.x, s.y)[1]) << ","
            << int(picture.at(s.x, s.y)[2]);
    // Text drawn both ways with the bitmap fonts made at build time: the
    // script's title through draw_text, and the movie's dynamic text field
    // through the engine's draw-text callback. Found by how many pixels of
    // the text colour lie in their boxes, over a background without it.
    const struct {
        const char* what;
        int x0, y0, x1, y1;
        Sample colour;
        int atLeast;
    } texts[] = {
        {"draw_text title", 300, 30, 560, 66, {"title", 0, 0, 0xff, 0xd2, 0x3c}, 150},
        {"draw_text counter", 300, 70, 560, 90, {"counter", 0, 0, 0xff, 0xff, 0xff}, 60},
        {"SWF text field", 40, 600, 520, 624, {"field", 0, 0, 0xff, 0xff, 0xff}, 400},
        // The caption element's text sprite (DejaVu), from the string table.
        {"caption element", 212, 650, 812, 690, {"caption", 0, 0, 0xff, 0xff, 0xf0}, 300},
    };
    for (const auto& t : texts) {
        int count = 0;
        for (int y = t.y0; y < t.y1; ++y)
            for (int x = t.x0; x < t.x1; ++x)
                count += near(picture.at(x, y), t.colour) ? 1 : 0;
        EXPECT_GE(count, t.atLeast) << t.what;
        EXPECT_LT(count, (t.x1 - t.x0) * (t.y1 - t.y0) / 2) << t.what << ": text, not a filled box";
    }
    fs::remove(shot);
    fs::remove(out);
}

}  // namespace
