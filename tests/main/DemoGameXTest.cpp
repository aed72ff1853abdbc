// The demo game played through on a virtual X server with real pointer and
// key events (xdotool): the door is knocked on, the control board's switch
// (a button whose own ActionScript counts and turns the lamp over) is
// pressed, the game is saved with F5, changed, and loaded back with F8; a
// missing save file, one whose size no longer matches the folder's check
// file and one damaged at the same size only give a message. What the scripts
// report and the screen (grabbed from the X server) must show the loaded
// state: the lamp and the warm glow the movie draws, the counter text, the
// scene, the particles, the layer video and the video inside the movie.
// Without xvfb-run, xdotool or ffmpeg's X11 grabber the test skips itself,
// and fails under continuous integration.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MissingPart.h"
#include "PngPicture.h"
#include "XServerGame.h"

namespace fs = std::filesystem;

namespace {

// The engine is started here rather than through xserver::run, because the
// demo is the shipped game and writes no test files of its own: the driver
// finds its window by title and grabs the screen with ffmpeg. Saves go to
// the game folder's own XDG data directory. Every wait is bounded.
const char* const kDriver = R"sh(
set -u
export XDG_DATA_HOME="$PWD/xdg"
SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null "$1" --game . --frames 100000 > engine.out 2>&1 &
pid=$!
wid=""
i=0
while [ -z "$wid" ] && [ $i -lt 150 ] && kill -0 $pid 2>/dev/null; do
  sleep 0.2; i=$((i+1))
  wid=$(xdotool search --name "Playhead demo" 2>/dev/null | head -1)
done
if [ -z "$wid" ]; then kill -KILL $pid 2>/dev/null; echo "no window" > driver.out; exit 0; fi
xdotool windowfocus --sync "$wid"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
# A press the movie sees: the pointer rests over the thing for a few frames
# before the button goes down, and the button stays down for a few frames.
press() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.3; }
key() { xdotool key "$1"; sleep 0.5; }
shot() { ffmpeg -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${WIDTH}x${HEIGHT}" \
           -i "$DISPLAY+$X,$Y" -frames:v 1 "$1" < /dev/null; }
key F8                                   # nothing saved yet
press 510 470; press 510 470             # knock twice
press 980 354; press 980 354; press 980 354   # three presses: the lamp is on
key F5                                   # saved: 2 knocks, 3 presses, lamp on
press 510 470; press 980 354             # 3 knocks, 4 presses, lamp off
key F8                                   # back to the saved state
save="xdg/Playhead demo/quicksave"
size=$(stat -c %s "$save")
echo "not a saved game" > "$save"
key F8                                   # a new size: refused by the check file
head -c "$size" /dev/zero | tr '\0' x > "$save"
key F8                                   # the same size, garbage: refused when read
xdotool mousemove --window "$wid" 600 700
sleep 1.5
shot after.png
echo "$WIDTH $HEIGHT" > geometry.txt
kill -TERM $pid
wait $pid
echo "exit $?" > driver.out
)sh";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Colour {
    int r, g, b;
};

bool near(const uint8_t* p, Colour c, int tolerance) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

template <class Test>
int countIn(const Picture& picture, int x0, int y0, int x1, int y1, Test test) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += test(picture.at(x, y)) ? 1 : 0;
    return count;
}

TEST(DemoGameX, PlayThroughSaveChangeAndLoad) {
    if (!xserver::toolsPresent() || std::system("ffmpeg -hide_banner -devices 2>/dev/null | grep -q x11grab") != 0)
        PH_SKIP_OR_FAIL("xvfb-run, xauth, xdotool or ffmpeg with x11grab is not installed");
    const fs::path demo = fs::path(PH_BINARY_DIR) / "demo";
    ASSERT_TRUE(fs::exists(demo / "data.pak")) << "the demo game is built with the engine";
    const fs::path game = fs::temp_directory_path() / ("ph_demo_x_" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::create_directories(game / "vfscfg");
    fs::create_symlink(demo / "data.pak", game / "data.pak");
    std::ofstream(game / "vfscfg" / "vfs.cfg") << "vfsConfig \"en\"\n";
    std::ofstream(game / "config.own") << "d_mutexName \"\"\n";
    std::ofstream(game / "drive.sh") << kDriver;

    const std::string command = "cd '" + game.string() + "' && xvfb-run -a -s '-screen 0 1280x1024x24' sh drive.sh '" +
                                std::string(PH_ENGINE) + "' > xvfb.out 2>&1";
    const int status = std::system(command.c_str());
    const std::string driver = xserver::readAll(game / "driver.out");
    const std::string output = xserver::readAll(game / "engine.out");
    const std::string diagnostics = xserver::readAll(game / "xvfb.out") + output;
    const std::string geometry = xserver::readAll(game / "geometry.txt");
    Picture picture;
    const bool grabbed = readPng(game / "after.png", picture);
    fs::remove_all(game);
    if (driver.empty() || driver == "no window\n")
        PH_SKIP_OR_FAIL("no X server or no GL window: " << status << " " << diagnostics);

    EXPECT_EQ(driver, "exit 0\n") << diagnostics;
    // What the scripts said, in order: the missing file, the save, the load,
    // the damaged file; then the loaded state at shutdown.
    const char* const lines[] = {
        "demo: cannot load the game: there is no saved game at ",
        "(2 door clicks, 3 switch presses)",
        "demo: loaded the game from ",
        "(2 door clicks, 3 switch presses, saved in 'en')",
        "is damaged (it does not match the save folder's check file)",
        "is damaged (pluto.unpersist: not a persisted value)",
        " key events, 2 door clicks, ",
        "demo: board: 3 switch presses, lamp on, ",
    };
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = output.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << output;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_FALSE(contains(output, "ALERT") || contains(output, "error")) << output;

    ASSERT_TRUE(grabbed) << diagnostics;
    ASSERT_EQ(geometry, "1024 768\n") << "the window has the game's design size";
    struct Sample {
        const char* what;
        int x, y;
        Colour colour;
        int tolerance;
    } samples[] = {
        {"sky", 20, 20, {0x4a, 0x78, 0xc8}, 8},
        {"door", 510, 480, {0x6b, 0x3a, 0x1e}, 8},
        {"lamp, on again after loading", 980, 394, {0xff, 0xe0, 0x60}, 12},
        // The glow the movie draws with beginFill/curveTo: warm (the lamp's
        // colour, at 80 % or whole) while the lamp is on; cold is 60c0ff.
        {"warm glow", 970, 478, {0xff, 0xe0, 0x60}, 50},
        // The colour bars of the video inside the movie: yellow, then blue.
        {"video in the movie, yellow bar", 855, 360, {0xbf, 0xbf, 0x00}, 45},
        {"video in the movie, blue bar", 950, 360, {0x00, 0x00, 0xbf}, 45},
    };
    for (const Sample& s : samples) {
        const uint8_t* p = picture.at(s.x, s.y);
        EXPECT_TRUE(near(p, s.colour, s.tolerance)) << s.what << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
    // The test pattern of the video layer fills its box: hardly any sky.
    const int sky = countIn(picture, 812, 170, 1004, 314, [](const uint8_t* p) { return near(p, {0x4a, 0x78, 0xc8}, 8); });
    EXPECT_LT(sky, 192 * 144 / 10) << "the layer video covers its box";
    // Text: the counter the board's script words, and the caption.
    const int counter = countIn(picture, 828, 444, 1000, 462, [](const uint8_t* p) { return near(p, {255, 255, 255}, 40); });
    EXPECT_GT(counter, 40) << "the switch counter under the television";
    const int caption = countIn(picture, 212, 650, 812, 690, [](const uint8_t* p) { return near(p, {255, 255, 240}, 12); });
    EXPECT_GT(caption, 150) << "the caption";
    // Sparks of the sun: orange to red, over the sky.
    const int sparks = countIn(picture, 0, 0, 1024, 520, [](const uint8_t* p) {
        return p[0] > 200 && p[1] < 170 && p[2] < 100;
    });
    EXPECT_GT(sparks, 10) << "particles around the sun";
}

}  // namespace
