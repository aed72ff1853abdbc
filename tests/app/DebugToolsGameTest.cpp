// The debug tools in games the real engine runs (offscreen video, null
// audio): a console that the layer manager is given and loses again, and
// the overlays as they show on a saved screenshot.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../main/PngPicture.h"
#include "GameFiles.h"
#include "MissingPart.h"
#include "swfbuild/Text.h"

namespace fs = std::filesystem;

namespace {

class DebugToolsGame : public ::testing::Test {
protected:
    void SetUp() override {
        game = fs::temp_directory_path() / ("ph_debug_tools_" + std::to_string(getpid()));
        fs::remove_all(game);
        fs::create_directories(game);
        for (const char* file : {"debug_font.font", "debug_font.dds"})
            fs::copy_file(fs::path(PH_FONTS_DIR) / file, game / file);
    }
    void TearDown() override { fs::remove_all(game); }

    // Runs the engine for frames; with a screenshot name, the last frame is
    // saved there. Returns the exit status.
    int run(const std::string& script, int frames, const std::string& screenshot = "") {
        std::ofstream(game / "_init.lua") << script;
        std::string command = "cd '" + game.string() + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" PH_ENGINE
                              "' --frames " + std::to_string(frames);
        if (!screenshot.empty())
            command += " --screenshot '" + (game / screenshot).string() + "'";
        return std::system((command + " > engine.out 2>&1").c_str());
    }
    std::string output() const { return gamefiles::read(game / "engine.out"); }

    fs::path game;
};

// --- the console in the layer manager ------------------------------------------------

void writeConsoleMovie(const fs::path& path) {
    const std::string description = gamefiles::read(fs::path(PH_SOURCE_DIR) / "demo" / "console.txt");
    swfbuild::Movie movie;
    std::string error;
    ASSERT_TRUE(swfbuild::buildFromText(description, movie, error)) << error;
    const swfbuild::Bytes bytes = movie.bytes();
    gamefiles::write(path, std::string(bytes.begin(), bytes.end()));
}

// The console lives in its script value: removing it from the layer manager
// only takes it out, and collecting it later forgets every entry it still
// has (here the second of two).
TEST_F(DebugToolsGame, AConsoleRemovedFromTheLayerManagerLivesOn) {
    writeConsoleMovie(game / "console.swf");
    const int status = run(R"lua(
local out = io.open("results.txt", "w")
c = _create_console()
layer_mgr():addLayer(c, 10)
c:setVisible(true)
frames = 0
function update_frame(dt)
    layer_mgr():update(dt)
    frames = frames + 1
    if frames == 2 then
        layer_mgr():removeLayer(c)
        c:print("still here")
        out:write("removed ", tostring(c:isVisible()), "\n")
        layer_mgr():addLayer(c, 10)
        layer_mgr():addLayer(c, 20)
        layer_mgr():removeLayer(c, false)
    elseif frames == 4 then
        c = nil
        collectgarbage()
        collectgarbage()
        out:write("collected\n")
    end
end
function on_shutdown()
    out:write("frames ", frames, "\n")
    out:close()
end
)lua",
                           8);
    // Exit code 1 is the engine's fatal display error: no GL context here.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        PH_SKIP_OR_FAIL("the engine did not open its window: " << output());
    const std::string results = gamefiles::read(game / "results.txt");
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(results, "removed true\ncollected\nframes 8\n") << output();
}

// --- the overlays on a screenshot ----------------------------------------------------

// Bright pixels (text of the overlays) inside and outside a box.
struct Brightness {
    int inside = 0, outside = 0;
};

Brightness brightPixels(const Picture& picture, int left, int top, int right, int bottom) {
    Brightness b;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (p[0] < 128 && p[1] < 128 && p[2] < 128)
                continue;
            (x >= left && x < right && y >= top && y < bottom ? b.inside : b.outside) += 1;
        }
    return b;
}

// toggle_stats shows the statistics block ("STATS for stats" and the line
// "batches/frame") at the top left; the profile overlay, switched on as
// well, adds nothing while the game has no profiler node of its own.
TEST_F(DebugToolsGame, TheStatisticsBlockShowsAloneAndTheEmptyProfileDrawsNothing) {
    const std::string loop = "\nfunction update_frame(dt) layer_mgr():update(dt) end\n";
    struct Run {
        const char* toggles;
        const char* screenshot;
    };
    const Run runs[] = {
        {"", "plain.png"},
        {"toggle_stats()", "stats.png"},
        {"toggle_stats() toggle_profilers()", "both.png"},
        {"toggle_profilers()", "profile.png"},
    };
    Picture pictures[4];
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(run(runs[i].toggles + loop, 30, runs[i].screenshot), 0) << output();
        if (!readPng(game / runs[i].screenshot, pictures[i]))
            PH_SKIP_OR_FAIL("the engine saved no screenshot (no GL context?): " << output());
        ASSERT_EQ(pictures[i].width, 1024) << runs[i].screenshot;
    }
    // The text starts at (0.01 x 1024, 0.1 x 768) and takes two lines.
    const int left = 10, top = 76, right = 400, bottom = 76 + 2 * 21 + 4;
    const Brightness plain = brightPixels(pictures[0], 0, 0, 0, 0);
    EXPECT_EQ(plain.outside, 0) << "the game draws nothing of its own";
    const Brightness stats = brightPixels(pictures[1], left, top, right, bottom);
    EXPECT_GT(stats.inside, 100);
    EXPECT_EQ(stats.outside, 0);
    EXPECT_EQ(pictures[2].rgba, pictures[1].rgba) << "the profile overlay drew something";
    EXPECT_EQ(pictures[3].rgba, pictures[0].rgba) << "the profile overlay drew something";
}

}  // namespace
