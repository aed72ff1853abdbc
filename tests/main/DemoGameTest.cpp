// The demo game a newcomer runs first: the engine on the built demo folder
// shows its scene (never a black screen) and shuts down cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MissingPart.h"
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

// Runs the demo game in `game` for `frames` frames; the engine's output and
// the last frame come back.
struct DemoRun {
    bool exitedCleanly = false;
    std::string output;
    Picture picture;
};

DemoRun runDemo(const fs::path& game, int frames) {
    const std::string stem = "ph_demo_" + std::to_string(getpid()) + "_" + game.filename().string();
    const fs::path shot = fs::temp_directory_path() / (stem + ".png");
    const fs::path out = fs::temp_directory_path() / (stem + ".out");
    const std::string command = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" + std::string(PH_ENGINE) +
                                "' --game '" + game.string() + "' --frames " + std::to_string(frames) +
                                " --screenshot '" + shot.string() + "' > '" + out.string() + "' 2>&1";
    DemoRun run;
    const int status = system(command.c_str());
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream log(out);
    run.output.assign(std::istreambuf_iterator<char>(log), {});
    readPng(shot, run.picture);
    fs::remove(shot);
    fs::remove(out);
    return run;
}

const fs::path kDemo = fs::path(PH_BINARY_DIR) / "demo";

// A game folder of its own over the built demo's package, with the variant
// tags given and no single-instance lock, so that the demo runs beside any
// other copy of it (tests running in parallel, a developer's game).
struct PrivateDemo {
    fs::path dir;
    explicit PrivateDemo(const std::string& language) {
        dir = fs::temp_directory_path() / ("ph_demo_" + language + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "vfscfg");
        fs::create_symlink(kDemo / "data.pak", dir / "data.pak");
        std::ofstream(dir / "vfscfg" / "vfs.cfg") << "vfsConfig \"" << language << "\"\n";
        std::ofstream(dir / "config.own") << "d_mutexName \"\"\n";
    }
    ~PrivateDemo() { fs::remove_all(dir); }
};

TEST(DemoGame, ShowsItsSceneAndShutsDownCleanly) {
    ASSERT_TRUE(fs::exists(kDemo / "data.pak")) << "the demo game is built with the engine";
    const PrivateDemo demo("en");
    const DemoRun run = runDemo(demo.dir, 30);
    const std::string& output = run.output;
    ASSERT_TRUE(run.exitedCleanly) << output;
    EXPECT_NE(output.find("demo: 30 frames"), std::string::npos) << output;
    // The board's own script ran: its timeline loops and redraws its glow.
    EXPECT_NE(output.find("demo: board: 0 switch presses, lamp off, "), std::string::npos) << output;
    EXPECT_EQ(output.find("demo: board: 0 switch presses, lamp off, 0 glow"), std::string::npos) << output;
    // The sparks on the sun and the fireflies are alive at the end.
    const size_t particles = output.find(" particles");
    ASSERT_NE(particles, std::string::npos) << output;
    const size_t count = output.rfind(", ", particles);
    EXPECT_GT(std::atoi(output.c_str() + count + 2), 0) << output;
    const Picture& picture = run.picture;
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
    // The videos are made by ffmpeg at build time; without it the demo
    // simply has none.
    if (!fs::exists(fs::path(PH_BINARY_DIR) / "demo-content" / "data" / "screen.ogv")) {
        if (missing_part::mustRun())
            ADD_FAILURE() << "missing under CI: the demo's videos (ffmpeg at build time)";
    } else {
        // Both videos: the test pattern of the video layer covers its corner of
        // the sky, and the board's movie shows its colour bars (a yellow and a
        // blue one) through the texture a second video layer fills.
        int sky = 0;
        for (int y = 170; y < 314; ++y)
            for (int x = 812; x < 1004; ++x)
                sky += near(picture.at(x, y), samples[0]) ? 1 : 0;
        EXPECT_LT(sky, 192 * 144 / 10) << "the layer video";
        const struct {
            const char* what;
            int x, y, r, g, b;
        } bars[] = {{"yellow bar", 855, 360, 0xbf, 0xbf, 0x00}, {"blue bar", 950, 360, 0x00, 0x00, 0xbf}};
        for (const auto& bar : bars) {
            const uint8_t* p = picture.at(bar.x, bar.y);
            EXPECT_TRUE(std::abs(p[0] - bar.r) <= 45 && std::abs(p[1] - bar.g) <= 45 && std::abs(p[2] - bar.b) <= 45)
                << "video inside the movie, " << bar.what << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        }
    }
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
}

// The caption's box in the last frame, as a mask of caption-coloured pixels.
std::vector<bool> captionMask(const Picture& picture) {
    std::vector<bool> mask;
    for (int y = 650; y < 690; ++y)
        for (int x = 212; x < 812; ++x)
            mask.push_back(near(picture.at(x, y), {"caption", 0, 0, 0xff, 0xff, 0xf0}));
    return mask;
}

// The variant tag in vfscfg/vfs.cfg chooses the string table: the same
// package shows its caption in German when the tag is "de".
TEST(DemoGame, VariantTagSwitchesTheLanguage) {
    const DemoRun english = runDemo(PrivateDemo("en").dir, 5);
    const DemoRun deutsch = runDemo(PrivateDemo("de").dir, 5);
    ASSERT_TRUE(english.exitedCleanly && deutsch.exitedCleanly) << english.output << deutsch.output;
    const std::vector<bool> en = captionMask(english.picture), de = captionMask(deutsch.picture);
    EXPECT_GT(std::count(de.begin(), de.end(), true), 300) << "a German caption is drawn";
    EXPECT_NE(en, de) << "the caption changes with the language";
}

}  // namespace
