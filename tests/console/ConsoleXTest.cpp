// The console in the real engine on a virtual X server, typed at with real
// key events (xdotool): it opens on its hot key, runs script lines with
// their output and errors, shows and sets CVars, completes with Tab, walks
// the history with Up and Down, and finds its history again after a
// restart. The window, grabbed from the X server, is checked at chosen
// pixels. Without xvfb-run, xdotool or a GL window the test skips itself,
// and fails under continuous integration.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MissingPart.h"
#include "XServerGame.h"
#include "main/PngPicture.h"

namespace fs = std::filesystem;

namespace {

const char* kGame = R"lua(
set_window_title("playhead console test")
local out = io.open("events.txt", "a")
function log(text) out:write(text, "\n") out:flush() end
console = _create_console()
layer_mgr():addLayer(console, 100)
keys = _create_hotkey_listener()
keys:addHotkey(SDLK_BACKQUOTE, 0, "console:setVisible(not console:isVisible())")
keys:addHotkey(SDLK_F12, 0, "log('visible ' .. tostring(console:isVisible()))")
function update_frame(dt)
    input_update()
    layer_mgr():update(dt)
    if not running then io.open("running.txt", "w"):close() running = true end
end
function on_shutdown() log("shutdown") out:close() end
)lua";

// Every key waits for the engine to have run a few frames. The window is
// grabbed from the X server (ffmpeg) before the first engine is ended.
const char* kSteps = R"sh(
k() { xdotool key --delay 80 "$@"; sleep 0.3; }
t() { xdotool type --delay 60 "$1"; sleep 0.3; }
k grave
t 'print(6*7)'; k Return
t 'nosuchfunction()'; k Return
t 'd_updateSp'; k Tab; k Return
k Return
k Return
t 'd_updateSpeed 2'; k Return
t 'd_updateSpeed'; k Return; k Return
t 'log("typed " .. 6*7)'; k Return
k Up; k Up; k Down; k Return
t 'abc'
k F12
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$DISPLAY+$X,$Y" -frames:v 1 shot.png > ffmpeg.out 2>&1
kill -TERM $pid
wait $pid
# The engine again, in the same folder: the history is still there.
rm -f running.txt
SDL_VIDEODRIVER=x11 "$1" > engine2.out 2>&1 &
pid=$!
i=0; while [ ! -f running.txt ] && [ $i -lt 1000 ]; do sleep 0.02; i=$((i+1)); done
wid=$(xdotool search --sync --name "$2" | head -1)
xdotool windowfocus --sync "$wid"
k grave
k Up; k Return
k F12
kill -TERM $pid
wait $pid
status=$?
echo "--- history" >> events.txt
cat console.log >> events.txt
cp shot.png "$SHOT" 2>/dev/null
echo "exit $status" > driver.out
)sh";

struct Sample {
    const char* what;
    int x, y;
    int r, g, b;
};

template <size_t N> void expectSamples(const Picture& picture, const Sample (&samples)[N], int tolerance) {
    for (const Sample& s : samples) {
        const uint8_t* p = picture.at(s.x, s.y);
        EXPECT_TRUE(std::abs(p[0] - s.r) <= tolerance && std::abs(p[1] - s.g) <= tolerance &&
                    std::abs(p[2] - s.b) <= tolerance)
            << s.what << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
}

// The text pixels (brighter than the panel) of a row of the logical screen.
struct Extent {
    int count = 0, right = -1;
};
Extent textIn(const Picture& p, int x0, int y0, int x1, int y1) {
    Extent e;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.at(x, y)[0] > 150 && p.at(x, y)[1] > 150 && p.at(x, y)[2] > 150) {
                ++e.count;
                e.right = std::max(e.right, x);
            }
    return e;
}

TEST(ConsoleX, RealKeysTypeRunCompleteAndWalkTheHistory) {
    if (!xserver::toolsPresent())
        PH_SKIP_OR_FAIL("xvfb-run, xauth or xdotool is not installed");
    const fs::path game = fs::temp_directory_path() / ("ph_console_x_" + std::to_string(getpid()));
    const fs::path shot = fs::temp_directory_path() / ("ph_console_x_" + std::to_string(getpid()) + ".png");
    fs::remove_all(game);
    fs::create_directories(game);
    std::ofstream(game / "_init.lua") << kGame;
    const fs::path demo = fs::path(PH_BINARY_DIR) / "demo-content" / "data";   // the demo before packing
    for (const char* file : {"console.swf", "debug_font.font", "debug_font.dds"})
        fs::copy_file(demo / file, game / file);
    if (std::system("command -v ffmpeg >/dev/null") != 0)
        PH_SKIP_OR_FAIL("ffmpeg is not installed");
    setenv("SHOT", shot.c_str(), 1);
    const xserver::Run r = xserver::run(game, PH_ENGINE, "playhead console test", kSteps);
    if (!r.ran())
        PH_SKIP_OR_FAIL("no X server or no GL window: " << r.status << " " << r.diagnostics);

    EXPECT_EQ(r.driver, "exit 0\n") << r.diagnostics;
    // Script lines ran (the last one a second time from the history, and
    // once more after the restart); CVar lines were shown and set, the
    // completed name included; each distinct line is in the file once in a
    // row, in the order typed.
    EXPECT_EQ(r.events,
              "typed 42\ntyped 42\nvisible true\nshutdown\n"
              "typed 42\nvisible true\nshutdown\n"
              "--- history\n"
              "print(6*7)\nnosuchfunction()\n"
              "d_updateSpeed\nd_updateSpeed 1.000\n"
              "d_updateSpeed 2\nd_updateSpeed\nd_updateSpeed 2.000\n"
              "log(\"typed \" .. 6*7)\n")
        << r.diagnostics;

    Picture picture;
    ASSERT_TRUE(readPng(shot, picture)) << r.diagnostics;
    fs::remove(shot);
    ASSERT_EQ(picture.width, 1024);
    const Sample samples[] = {
        {"translucent panel", 900, 150, 13, 20, 33},
        {"edit strip", 900, 312, 0x28, 0x40, 0x6c},
        {"the game below", 500, 600, 0, 0, 0},
    };
    expectSamples(picture, samples, 6);
    // Output rows of 16 pixels from (8, 8): "42", then the long error.
    const Extent answer = textIn(picture, 0, 8, 1024, 24);
    const Extent error = textIn(picture, 0, 24, 1024, 40);
    EXPECT_GT(answer.count, 10);
    EXPECT_LT(answer.right, 40);
    EXPECT_GT(error.right, 400);
    EXPECT_EQ(textIn(picture, 0, 40, 1024, 296).count, 0);
    // The edit line holds "abc" and the cursor.
    const Extent line = textIn(picture, 0, 302, 1024, 322);
    EXPECT_GT(line.count, 20);
    EXPECT_LT(line.right, 60);
}

// The demo game as a developer runs it: the backquote key opens the
// console over the scene, F9 shows the profiler rows over everything.
const char* kDemoDriver = R"sh(
set -u
SDL_VIDEODRIVER=x11 "$1" > engine.out 2>&1 &
pid=$!
wid=$(xdotool search --sync --name "Playhead demo" | head -1)
xdotool windowfocus --sync "$wid"
sleep 2
xdotool key --delay 100 grave F9
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$DISPLAY+$X,$Y" -frames:v 1 "$2" > ffmpeg.out 2>&1
kill -TERM $pid
wait $pid
echo "exit $?" > driver.out
)sh";

TEST(ConsoleX, TheDemoOpensTheConsoleAndTheProfilerOnItsKeys) {
    if (!xserver::toolsPresent() || std::system("command -v ffmpeg >/dev/null") != 0)
        PH_SKIP_OR_FAIL("xvfb-run, xauth, xdotool or ffmpeg is not installed");
    const fs::path game = fs::temp_directory_path() / ("ph_console_demo_" + std::to_string(getpid()));
    const fs::path shot = game.string() + ".png";
    fs::remove_all(game);
    fs::create_directories(game);
    fs::copy_file(fs::path(PH_BINARY_DIR) / "demo" / "data.pak", game / "data.pak");
    std::ofstream(game / "config.own") << "d_mutexName \"\"\n";   // beside any other demo running
    std::ofstream(game / "drive.sh") << kDemoDriver;
    const std::string command = "cd '" + game.string() + "' && xvfb-run -a -s '-screen 0 1280x1024x24' sh drive.sh '" +
                                PH_ENGINE + "' '" + shot.string() + "' > xvfb.out 2>&1";
    const int status = std::system(command.c_str());
    const std::string driver = xserver::readAll(game / "driver.out");
    const std::string diagnostics = xserver::readAll(game / "xvfb.out") + xserver::readAll(game / "engine.out") +
                                    xserver::readAll(game / "ffmpeg.out");
    fs::remove_all(game);
    Picture picture;
    if (driver.empty() || !readPng(shot, picture))
        PH_SKIP_OR_FAIL("no X server or no GL window: " << status << " " << diagnostics);
    fs::remove(shot);
    EXPECT_EQ(driver, "exit 0\n") << diagnostics;
    ASSERT_EQ(picture.width, 1024);
    // The translucent panel over the sky, and the edit strip.
    const Sample samples[] = {
        {"panel over the sky", 600, 250, 25, 39, 64},
        {"edit strip", 900, 312, 0x28, 0x40, 0x6c},
        {"the scene below", 20, 700, 0x3c, 0x8a, 0x3c},
    };
    expectSamples(picture, samples, 8);
    // The first profiler row (the node update_frame) is red, one line below
    // the title and the header.
    int red = 0;
    for (int y = 112; y < 134; ++y)
        for (int x = 10; x < 640; ++x)
            red += picture.at(x, y)[0] > 200 && picture.at(x, y)[1] < 60 && picture.at(x, y)[2] < 60;
    EXPECT_GT(red, 50);
}

}  // namespace
