// The mouse cursor in the real engine on a virtual X server: xdotool moves
// the pointer, and the game saves the screen at chosen moments (a hot key
// asks for it). The software cursor's pointer clip, the item it carries and
// its caption background are found at the pixels where the pointer stands;
// switching to the hardware cursor takes the pointer graphic away. Without
// xvfb-run, xdotool or a GL window the test skips itself, and fails under
// continuous integration.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../render/ImageFixtures.h"
#include "CursorMovie.h"
#include "MissingPart.h"
#include "XServerGame.h"

namespace fs = std::filesystem;

namespace {

// The scene: a green 40 x 40 clip "item" that the cursor picks up.
const char* kSceneMovie = R"(
movie version 8 size 1024 768 rate 24
shape 1 rect 0 0 40 40 fill 00ff00
sprite 10
  place 1 depth 1
  show
  show
end
place 10 depth 1 at 700 600 name item
show
)";

const char* kGame = R"lua(
set_window_title("playhead cursor test")
local out = io.open("events.txt", "w")
function log(text) out:write(text, "\n") out:flush() end
register_font("dejavu")
scene = new_layer("scene")
layer_mgr():addLayer(scene, 1)
scene:init()
scene:setActive(true)
cursor = _create_mouse_cursor()
layer_mgr():addLayer(cursor, 100)
cursor:addHardwareCursor("good", "good.dds", 2, 2)
cursor:addHardwareCursor("damaged", "damaged.dds", 0, 0)
cursor:addHardwareCursor("missing", "missing.dds", 0, 0)
cursor:setHardware(false)
cursor:setCursorItemDelta(0, 40)
cursor:setConnCharacter(scene:getElement("item"):getCharacter())
log("carrying " .. cursor:getConnectedName())
cursor:setCursorText("Hi", true)
pending = nil
function ask(name) pending = name end
keys = _create_hotkey_listener()
keys:addHotkey(SDLK_F1, 0, "ask('first')")
keys:addHotkey(SDLK_F2, 0, "ask('second')")
keys:addHotkey(SDLK_F3, 0, "cursor:setHardware(true) log('hardware frame ' .. tostring(cursor:setCursorFrame('good')))")
keys:addHotkey(SDLK_F4, 0, "ask('hardware')")
keys:addHotkey(SDLK_F5, 0, "cursor:setHardware(false) toggle_fullscreen(true) log('fullscreen ' .. tostring(is_fullscreen()))")
keys:addHotkey(SDLK_F6, 0, "ask('full')")
function update_frame(dt)
    input_update()
    layer_mgr():update(dt)
    if pending then
        make_screenshot()
        os.rename("screen.dds", pending .. ".dds")
        local p = cursor:getPos()
        log(string.format("%s at %d,%d", pending, p.x, p.y))
        pending = nil
    end
    if not running then io.open("running.txt", "w"):close() running = true end
end
function on_shutdown() log("shutdown") out:close() end
)lua";

const char* kSteps = R"sh(
wait_for() { i=0; while ! grep -q "$1" events.txt && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); done; }
xdotool mousemove --window "$wid" 300 200; sleep 0.4
xdotool key F1; wait_for "first at"
xdotool mousemove --window "$wid" 600 400; sleep 0.4
xdotool key F2; wait_for "second at"
xdotool key F3; sleep 0.3
xdotool key F4; wait_for "hardware at"
xdotool key F5; wait_for "fullscreen"; sleep 0.5
xdotool mousemove 640 512; sleep 0.4
xdotool key F6; wait_for "full at"
kill -TERM $pid
wait $pid
echo "exit $?" > driver.out
)sh";

// The lower-left 1024 x 768 pixels the engine saved, bottom row first; each
// pixel a word R G B A from the top byte down.
struct Screen {
    std::vector<uint8_t> bytes;
    bool ok() const { return bytes.size() == 128 + 1024 * 768 * 4; }
    // Red, green, blue of the pixel at (x, y), y counted from the top of a
    // 768-pixel-high window.
    std::string at(int x, int y) const { return fromBottom(x, 767 - y); }
    std::string fromBottom(int x, int row) const {
        const uint8_t* p = bytes.data() + 128 + (size_t(row) * 1024 + size_t(x)) * 4;
        auto level = [](uint8_t v) { return v > 200 ? '1' : v < 50 ? '0' : '?'; };
        return {level(p[3]), level(p[2]), level(p[1])};
    }
};

Screen readScreen(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
}

void writeMovie(const fs::path& path, const char* description) {
    const swfbuild::Bytes bytes = cursortest::movieBytes(description);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(CursorX, SoftwareCursorFollowsThePointerWithItsItemAndCaption) {
    if (!xserver::toolsPresent())
        PH_SKIP_OR_FAIL("xvfb-run, xauth or xdotool is not installed");
    const fs::path game = fs::temp_directory_path() / ("ph_cursor_x_" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::create_directories(game);
    std::ofstream(game / "_init.lua") << kGame;
    std::ofstream(game / "config.cfg") << "d_fullScreenDesktop true\n";
    writeMovie(game / "cursor.swf", cursortest::kCursorMovie);
    writeMovie(game / "scene.swf", kSceneMovie);
    fs::copy_file(fs::path(PH_FONTS_DIR) / "dejavu.ttf", game / "dejavu.ttf");
    const std::vector<uint8_t> good = fixtures::solidDds(fixtures::DdsKind::Bgra32, 32, 32, {255, 0, 0, 255});
    std::ofstream(game / "good.dds", std::ios::binary).write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
    std::ofstream(game / "damaged.dds", std::ios::binary) << "DDS |not really an image";
    const fs::path shots = fs::temp_directory_path() / ("ph_cursor_shots_" + std::to_string(getpid()));
    fs::remove_all(shots);
    // The driver keeps the screens before the game folder goes.
    std::string steps = std::string(kSteps) + "mkdir -p '" + shots.string() + "' && cp *.dds '" + shots.string() + "'\n";
    const xserver::Run r = xserver::run(game, PH_ENGINE, "playhead cursor test", steps.c_str());
    if (!r.ran())
        PH_SKIP_OR_FAIL("no X server or no GL window: " << r.status << " " << r.diagnostics);

    EXPECT_EQ(r.driver, "exit 0\n") << r.diagnostics;
    EXPECT_EQ(r.events,
              "carrying item\n"
              "first at 300,200\n"
              "second at 600,400\n"
              "hardware frame true\n"
              "hardware at 600,400\n"
              "fullscreen true\n"
              "full at 512,384\n"
              "shutdown\n")
        << r.diagnostics;

    const Screen first = readScreen(shots / "first.dds");
    const Screen second = readScreen(shots / "second.dds");
    const Screen hardware = readScreen(shots / "hardware.dds");
    ASSERT_TRUE(first.ok() && second.ok() && hardware.ok());
    // The pointer square, the item 40 pixels below it, the caption
    // background beside it; the item's old place is empty.
    EXPECT_EQ(first.at(305, 205), "101");
    EXPECT_EQ(first.at(310, 250), "010");
    EXPECT_EQ(first.at(321, 228), "001");
    EXPECT_EQ(first.at(715, 615), "000");
    // All of it moved with the pointer.
    EXPECT_EQ(second.at(305, 205), "000");
    EXPECT_EQ(second.at(310, 250), "000");
    EXPECT_EQ(second.at(605, 405), "101");
    EXPECT_EQ(second.at(610, 450), "010");
    EXPECT_EQ(second.at(621, 428), "001");
    // The system draws the pointer now: the square is gone, the item stays.
    EXPECT_EQ(hardware.at(605, 405), "000");
    EXPECT_EQ(hardware.at(610, 450), "010");

    // Full screen on the 1280 x 1024 desktop: the 1024 x 768 picture is
    // scaled by 1.25 between 32-pixel bars at the top and bottom. The pointer
    // in the desktop's middle is the middle of the design screen, and the
    // software pointer is drawn there: design (517, 389) is desktop
    // (646, 32 + 486), row 1023 - 518 from the bottom.
    const Screen full = readScreen(shots / "full.dds");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full.fromBottom(646, 505), "101");
    EXPECT_EQ(full.fromBottom(652, 456), "010");   // the item, 40 design pixels lower
    EXPECT_EQ(full.fromBottom(646, 10), "000");    // the bottom bar
    fs::remove_all(shots);
}

}  // namespace
