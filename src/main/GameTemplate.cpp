/*
 * Writes a starter game of five files: a start script, a scene description, settings, a build
 * script and a readme, each held as literal text. writeGame checks that none of the five exists,
 * then creates the directory and writes them in order. Only build.sh is marked executable; its
 * tool directory is shell-quoted and placed between the script's fixed head and body.
 */
#include "main/GameTemplate.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace game_template {

namespace {

namespace fs = std::filesystem;

// The elements "button" and "ball" must match the clip names that scene.txt places. The roll
// handler keeps x between 100 and 540: at x 538 with dt 0.02, (438 + 2.4) % 440 gives 0.4, so the
// ball reappears at 100.4.
const char kInitLua[] = R"text(-- The game's start script. The engine runs it once, then calls
-- update_frame(dt) every frame with the frame time in seconds.
-- docs/scripting.md (installed under share/doc/playhead) explains each call.

set_window_title("My Playhead game")

-- A script layer over scene.swf (the build script makes it from scene.txt).
-- Every named clip of the movie becomes an element of the layer.
scene = new_layer("scene")
layer_mgr():addLayer(scene, 10)
scene:init()
scene:setActive(true)

-- The button answers the pointer: each click counts.
clicks = 0
button = scene:getElement("button")
button:setActive(true)
button:setEventHandler(eiLeftClick, "on_button_click()")

function on_button_click()
    clicks = clicks + 1
end

-- The ball rolls along the floor with the game clock.
ball = scene:getElement("ball")
function roll(element, dt)
    local pos = element:getPos(false)
    element:setPos(Vec2(100 + (pos.x - 100 + dt * 120) % 440, pos.y), false)
end
ball:setEventHandler(eiUpdate, "roll")

-- Colours are four bytes with red in the lowest: 0xAABBGGRR.
YELLOW = 0xFF40E0FF

function update_frame(dt)
    input_update()              -- events, the pointer and the window's close button
    layer_mgr():update(dt)      -- plays and draws the layers
    draw_text(20, 20, "debug_font", "Clicks: " .. clicks, YELLOW)
end
)text";

// The names given by the place lines are what the start script looks up, so renaming a clip here
// means renaming it in _init.lua too.
const char kSceneTxt[] = R"text(# The scene movie: `swfbuild scene.txt scene.swf` writes it (build.sh does).
# tools/swfbuild/README.md lists every line this description may hold.
movie version 8 size 640 480 rate 24
bg 203048

# The sky and the floor (a layer draws only its shapes: the movie's bg
# colour is not painted), a ball that rolls and a button that lights up
# under the pointer.
shape 1 rect 0 0 640 120 fill 3c8a3c
shape 6 rect 0 0 640 360 fill 203048
shape 2 circle 0 0 30 fill e04030
shape 3 rect 0 0 120 50 fill 4060c0 line 2 102040
shape 4 rect 0 0 120 50 fill 6090f0 line 2 102040
button 5 up 3 over 4 down 3

place 6 depth 1
place 1 depth 2 at 0 360
place 2 depth 3 at 100 330 name ball
place 5 depth 4 at 260 200 name button
show
)text";

// Root reads config.cfg before config.own, so a value in config.own wins.
const char kConfigCfg[] = R"text(// Settings of the game; a player's config.own beside it overrides them.
// `playhead --cvars` lists every variable with its meaning.
d_windowWidth 640
d_windowHeight 480
)text";

// The tool directory is filled in when the game is written.
const char kBuildShHead[] = "#!/bin/sh\n"
                            "# Makes the game's content from its text sources. The tools are looked\n"
                            "# for beside the engine that wrote this game, then on PATH.\n"
                            "set -e\n"
                            "cd \"$(dirname \"$0\")\"\n"
                            "TOOLS=";

// tool prints the first path found, the tool directory before PATH, or exits. With the head's set
// -e, any failing tool stops the build.
const char kBuildShBody[] = R"text(
tool() {
    if [ -x "$TOOLS/$1" ]; then echo "$TOOLS/$1"; return; fi
    if command -v "$1" >/dev/null 2>&1; then command -v "$1"; return; fi
    echo "build.sh: the tool '$1' is neither in $TOOLS nor on PATH" >&2
    exit 1
}

"$(tool swfbuild)" scene.txt scene.swf

# draw_text needs a bitmap font: debug_font, from a DejaVu face when the
# host has one (Debian's fonts-dejavu-core).
FACE=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
if [ -f "$FACE" ]; then
    "$(tool fontmake)" "$FACE" debug_font --size 16 >/dev/null
else
    echo "build.sh: no $FACE, so no debug_font: the text will not show" >&2
fi

# To ship the game, pack its files into one package:
#   "$(tool pak)" build . data.pak
echo "build.sh: built; run the game with: playhead ."
)text";

const char kReadme[] = R"text(A Playhead game made by `playhead --new`.

    ./build.sh          makes scene.swf (and debug_font) from the sources
    playhead .          runs the game

_init.lua is the game's script, scene.txt its scene movie, config.cfg its
settings. `playhead --log - .` shows everything the engine notices, such as
a file a script asked for that is not there.
)text";

// Each embedded single quote becomes '\'', which closes the quoting, adds an escaped quote and
// reopens it. For example, it's becomes 'it'\''s', and an empty directory becomes ''.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct TemplateFile {
    const char* name;
    std::string text;
    bool executable;
};

// The stream state is checked after close, so a failed open, write or final flush all report the
// same error.
bool writeFile(const fs::path& path, const std::string& text, bool executable, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    if (executable)
        chmod(path.c_str(), 0755);
    return true;
}

}  // namespace

bool writeGame(const std::string& directory, const std::string& toolDirectory, std::string& error) {
    // The TOOLS= line of the head takes the quoted directory. The newline ends that assignment
    // before the body begins.
    const TemplateFile files[] = {
        {"_init.lua", kInitLua, false},
        {"scene.txt", kSceneTxt, false},
        {"config.cfg", kConfigCfg, false},
        {"build.sh", std::string(kBuildShHead) + shellQuoted(toolDirectory) + "\n" + kBuildShBody, true},
        {"README.txt", kReadme, false},
    };
    std::error_code code;
    fs::path root(directory);
    for (const TemplateFile& file : files) {
        // Every file is checked before anything is created, so a refusal leaves the disk
        // unchanged. An error while checking counts as the file not existing.
        if (fs::exists(root / file.name, code)) {
            error = "'" + (root / file.name).string() + "' exists already; choose a new directory";
            return false;
        }
    }
    // A directory that already exists raises no error here, so an existing directory without any
    // template files is used as it is.
    fs::create_directories(root, code);
    if (code) {
        error = "cannot create the directory '" + directory + "': " + code.message();
        return false;
    }
    // Writing stops at the first failure, and the files written before it remain.
    for (const TemplateFile& file : files)
        if (!writeFile(root / file.name, file.text, file.executable, error))
            return false;
    return true;
}

}  // namespace game_template
