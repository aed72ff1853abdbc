// The real engine on a virtual X server: xdotool moves, clicks and types,
// and the test game writes down what its listeners and on_key were told.
// Without xvfb-run, xdotool or a GL window the test skips itself, and fails
// under continuous integration.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MissingPart.h"
#include "XServerGame.h"

namespace fs = std::filesystem;

namespace {

const char* kGame = R"lua(
set_window_title("playhead input test")
local out = io.open("events.txt", "w")
function log(text) out:write(text, "\n") out:flush() end
function on_key(a, b) log("key " .. a .. " " .. b) end
function on_change_focus(on) log("focus " .. tostring(on)) end
keys = _create_hotkey_listener()
keys:addHotkey(SDLK_a, KMOD_CTRL, "log('hotkey ctrl+a')")
keys:addHotkey(SDLK_F2, 0, "log('hotkey f2')")
mouse = _create_mouse_listener()
mouse:setHandler(1, "log('press 1')")
mouse:setHandler(3, "log('press 3')")
mouse:setHandler(6, "log('release')")
mouse:setWheelHandler(1, "log('wheel away')")
focus = _create_focus_listener()
function update_frame(dt)
    input_update()
    if not running then io.open("running.txt", "w"):close() running = true end
end
function on_shutdown() log("shutdown") out:close() end
)lua";

// The engine is ended with SIGTERM once focus has gone back to the root
// window.
const char* kSteps = R"sh(
xdotool mousemove --window "$wid" 100 50
xdotool click 1
xdotool click 3
xdotool click 4
# xdotool maps a spare key code to the accented letter only while it
# types it; the delay keeps that mapping long enough for a busy engine to
# read it.
xdotool type --delay 500 "a$(printf '\303\251')"
xdotool key ctrl+a
xdotool key F2
xdotool windowfocus --sync "$(xdotool search --maxdepth 0 --name '' | head -1)"
i=0; while ! grep -q "focus false" events.txt && [ $i -lt 1000 ]; do sleep 0.02; i=$((i+1)); done
kill -TERM $pid
wait $pid
echo "exit $?" > driver.out
)sh";

TEST(XServerEndToEnd, ListenersSeeRealMouseAndKeyboard) {
    if (!xserver::toolsPresent())
        PH_SKIP_OR_FAIL("xvfb-run, xauth or xdotool is not installed");
    const fs::path game = fs::temp_directory_path() / ("ph_input_e2e_" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::create_directories(game);
    std::ofstream(game / "_init.lua") << kGame;
    const xserver::Run r = xserver::run(game, PH_ENGINE, "playhead input test", kSteps);
    const std::string& driver = r.driver;
    const std::string& events = r.events;
    const std::string& diagnostics = r.diagnostics;
    if (!r.ran())
        PH_SKIP_OR_FAIL("no X server or no GL window: " << r.status << " " << diagnostics);

    EXPECT_EQ(driver, "exit 0\n") << diagnostics;
    // Ctrl+A runs its hot key and does not reach on_key; F2 does both.
    // The text events carry the first UTF-16 unit and the first byte.
    EXPECT_EQ(events,
              "focus true\n"
              "press 1\nrelease\n"
              "press 3\nrelease\n"
              "wheel away\n"
              "key 0 4\nkey 97 97\n"
              "key 233 -61\n"
              "hotkey ctrl+a\n"
              "hotkey f2\nkey 0 59\n"
              "focus false\n"
              "shutdown\n")
        << diagnostics;
}

}  // namespace
