// A script layer in the real engine on a virtual X server: xdotool moves
// the pointer over and off elements and clicks them, and the game writes
// down which element handlers ran. Without xvfb-run, xdotool or a GL window
// the test skips itself, and fails under continuous integration.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MissingPart.h"
#include "XServerGame.h"
#include "swfbuild/Movie.h"

namespace fs = std::filesystem;

namespace {

// A 1024 x 768 movie: buttons "near" (100..200, 100..200) and "far"
// (400..500, 100..200), a button "off" (700..800) whose element stays
// inactive, and a clip "box" at (100, 400) to re-parent "far" into.
swfbuild::Bytes sceneMovie() {
    using namespace swfbuild;
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(1024), px(768)));
    m.defineShape(1, Shape::filledRect(0, 0, px(100), px(100), {200, 60, 60, 255}), 3);
    Button b;
    b.records.push_back({StateUp | StateOver | StateDown | StateHitTest, 1, 1});
    m.defineButton2(2, b);
    Sprite box;
    box.showFrame();
    m.defineSprite(3, box);
    auto at = [](uint16_t id, uint16_t depth, const char* name, int x, int y) {
        Place p = Place::add(id, depth);
        p.name = name;
        p.matrix = Matrix::translate(px(x), px(y));
        return p;
    };
    m.place(at(2, 1, "near", 100, 100)).place(at(2, 2, "far", 400, 100)).place(at(2, 3, "off", 700, 100));
    m.place(at(3, 4, "box", 100, 400)).showFrame();
    return m.bytes();
}

const char* kGame = R"lua(
set_window_title("playhead layer test")
local out = io.open("events.txt", "w")
function log(text) out:write(text, "\n") out:flush() end
scene = new_layer("scene")
layer_mgr():addLayer(scene, 1)
scene:init()
scene:setActive(true)
for _, name in ipairs({"near", "far", "off"}) do
    local e = scene:getElement(name)
    e:setEventHandler(eiRollOver, "log('over " .. name .. "')")
    e:setEventHandler(eiRollOut, "log('out " .. name .. "')")
    e:setEventHandler(eiLeftClick, "log('click " .. name .. "')")
    e:setEventHandler(eiRelease, "log('release " .. name .. "')")
    if name ~= "off" then e:setActive(true) end
end
-- A second layer of the same movie that is never activated: its elements
-- are active, but an inactive layer passes nothing on.
back = new_layer("scene")
layer_mgr():addLayer(back, 0)
back:init()
for _, name in ipairs({"near", "far", "off"}) do
    local e = back:getElement(name)
    e:setActive(true)
    e:setEventHandler(eiRollOver, "log('back over " .. name .. "')")
    e:setEventHandler(eiLeftClick, "log('back click " .. name .. "')")
end
far = scene:getElement("far")
local before = far:getPos(true)
local bx, by = before.x, before.y
far:setParent(scene:getElement("box"):getCharacter(), -1)
local after = far:getPos(true)
log(string.format("reparented %g,%g -> %g,%g", bx, by, after.x, after.y))
function update_frame(dt)
    input_update()
    layer_mgr():update(dt)
    if not running then io.open("running.txt", "w"):close() running = true end
end
function on_shutdown() log("shutdown") out:close() end
)lua";

// Moves and clicks wait for the engine to have drawn a few frames in
// between: the movie sees the pointer once per advance.
const char* kSteps = R"sh(
step() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; }
# A click as a hand makes one: the button stays down for a few frames.
click() { xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.3; }
step 20 20
step 150 150
click
step 20 20
step 450 150
click
step 750 150
click
step 20 20
kill -TERM $pid
wait $pid
echo "exit $?" > driver.out
)sh";

TEST(ScriptLayerX, ElementHandlersFollowTheRealPointer) {
    if (!xserver::toolsPresent())
        PH_SKIP_OR_FAIL("xvfb-run, xauth or xdotool is not installed");
    const fs::path game = fs::temp_directory_path() / ("ph_layer_x_" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::create_directories(game);
    std::ofstream(game / "_init.lua") << kGame;
    const swfbuild::Bytes movie = sceneMovie();
    std::ofstream(game / "scene.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    const xserver::Run r = xserver::run(game, PH_ENGINE, "playhead layer test", kSteps);
    const std::string& driver = r.driver;
    const std::string& events = r.events;
    const std::string& diagnostics = r.diagnostics;
    if (!r.ran())
        PH_SKIP_OR_FAIL("no X server or no GL window: " << r.status << " " << diagnostics);

    EXPECT_EQ(driver, "exit 0\n") << diagnostics;
    // "far" keeps its place on screen when it moves into "box"; the element
    // that was never activated and the inactive layer hear nothing.
    EXPECT_EQ(events,
              "reparented 400,100 -> 400,100\n"
              "over near\nclick near\nrelease near\nout near\n"
              "over far\nclick far\nrelease far\nout far\n"
              "shutdown\n")
        << diagnostics;
}

}  // namespace
