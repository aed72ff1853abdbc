// Every general engine script function called from a game the real engine
// runs (offscreen video, null audio): one table of Lua expressions and the
// results the game must see. Functions without a result are called for
// their effect, which a later row reads back. A second game shows that a
// cursor whose movie is missing or damaged leaves the game running.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../audio/OggTone.h"
#include "GameFiles.h"
#include "MissingPart.h"
#include "swfbuild/Text.h"

namespace fs = std::filesystem;

namespace {

// One step of the game script: the game writes one line per row to results.txt, in kRows order,
// and the test matches those lines to the rows one by one.
struct Row {
    const char* expression;   // Lua, evaluated in order
    const char* expected;     // tostring() of its value
};

// Rows that change state come before the rows that read it.
const Row kRows[] = {
    {"get_platform()", "WIN"},
    {"get_interface_type()", "mouse"},
    {"get_slash()", "\\"},
    {"DATA_PATH_APP", "26"},
    {"DATA_PATH_DOC", "5"},
    {"get_special_folder(DATA_PATH_APP)", "HOME/.local/share"},
    {"get_special_folder(DATA_PATH_DOC)", "HOME"},
    {"get_special_folder(99)", "HOME"},
    {"__is_file_exists('scene.swf', false)", "true"},
    {"__is_file_exists('nothing.swf', false)", "false"},
    {"__is_file_exists('saves', true)", "false"},
    {"__is_cfg('hd')", "true"},
    {"__is_cfg('sd')", "false"},
    {"mkdir__('saves')", "nil"},
    {"__is_file_exists('saves', true)", "true"},
    {"mkdir_s('deep\\\\a\\\\b')", "nil"},
    {"__is_file_exists('deep/a/b', true)", "true"},
    {"copy_file('tone.ogg', 'saves', 'ids_copy')", "nil"},
    {"__is_file_exists('saves\\\\Copied tone.ogg', true)", "true"},
    {"getFilesCount('saves')", "3"},
    {"save_check_info('saves')", "nil"},
    {"check_path('saves')", "true"},
    {"rmdir__('deep')", "nil"},
    {"__is_file_exists('deep', true)", "false"},
    {"open_link('')", "nil"},
    {"copy_to_clipboard('Playhead')", "nil"},
    {"type(get_tick_count())", "number"},
    {"make_delay(1)", "nil"},
    {"get_current_frame() >= 1", "true"},
    {"get_fps() > 0", "true"},
    {"is_paused()", "false"},
    {"media_mgr():playSound('tone.ogg', true) or is_snd_playing('tone.ogg')", "true"},
    {"is_snd_playing('silence.ogg')", "false"},
    {"set_layer_pos(scene, Vec2(30, 40)) or get_layer_pos(scene).x .. ',' .. get_layer_pos(scene).y", "30,40"},
    {"zoom_layer(scene, Vec2(0, 0), 2) or get_layer_scale(scene)", "2"},
    {"get_layer_pos(scene).x .. ',' .. get_layer_pos(scene).y", "60,80"},
    {"zoom_layer(scene, Vec2(100, 100), 2) or get_layer_pos(scene).x", "60"},
    {"zoom_layer_reset(scene) or get_layer_scale(scene) .. ' ' .. get_layer_pos(scene).x", "1 0"},
    {"get_layer_scale(new_layer('never_loaded'))", "1"},
    {"zoom_clip(clip:getCharacter(), anchor:getCharacter(), 1) or clip:getScaleSeparated(false).x", "2"},
    {"clip:getPos(false).x .. ',' .. clip:getPos(false).y", "100,100"},
    {"ch2el(clip:getCharacter()):getName()", "clip"},
    {"ch2el(nil)", "nil"},
    {"update_text_elements(scene)", "nil"},
    {"type(particle_mgr())", "userdata"},
    {"get_FXsystems_count()", "0"},
    {"stop_all_effects()", "nil"},
    {"get_FXparticles_count() .. ',' .. get_FXeffects_count()", "0,0"},
    {"start_effect_on_sidebar('fx', nil)", ""},
    {"draw_text(10, 10, 'none', 'text', 0)", "nil"},
    {"register_font('dejavu')", "nil"},
    {"is_sym_allowed(65) and not is_sym_allowed(33)", "true"},
    {"is_wstrings_equal('u65u66', 'u97u98')", "true"},
    {"is_wstrings_equal('u65', 'u66')", "false"},
    {"_ALERT('alert from the test game')", "nil"},
    {"show_cursor_w(false) or show_cursor_w(true)", "nil"},
    {"set_clip_cursor(0, 0, 100, 100) or set_clip_cursor_null()", "nil"},
    {"save_cursor_pos() or restore_cursor_pos()", "nil"},
    {"test_memleak() or test_mem(1) or test_mem(-5) or mem_dump()", "nil"},
    {"clear_char_lib()", "nil"},
    {"set_wallpaper('any.jpg')", "nil"},
    {"get_cursor_size()", "40"},   // XCURSOR_SIZE of runEngine
    {"shutdown()", "nil"},
};

// Wraps the text in double quotes and escapes '"' and '\', so each expression reaches loadstring
// exactly as written. For example, the C++ literal "mkdir_s('deep\\\\a\\\\b')" holds two
// backslashes per separator; this doubles them to four in the Lua source, the Lua literal gives
// two back, and loadstring's single-quoted string leaves the one-backslash path deep\a\b.
std::string luaString(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

// Builds _init.lua. At load it creates and initializes the "scene" layer and takes its clip and
// anchor elements. The first update_frame then runs every row once, guarded by the done flag, as
// "return <expression>" under pcall. It writes either tostring(value) or "error: ..." as a line
// and closes the file. All rows run in one frame and in order, so a row can read state that
// earlier rows changed.
std::string gameScript() {
    std::string rows;
    for (const Row& row : kRows)
        rows += "    " + luaString(row.expression) + ",\n";
    return R"lua(
local out = io.open("results.txt", "w")
scene = new_layer("scene")
layer_mgr():addLayer(scene, 1)
scene:init()
clip = scene:getElement("clip")
anchor = scene:getElement("anchor")
local rows = {
)lua" + rows + R"lua(}
function update_frame(dt)
    if done then return end
    done = true
    for _, expression in ipairs(rows) do
        local chunk = loadstring("return " .. expression)
        local ok, value = pcall(chunk)
        out:write(ok and tostring(value) or ("error: " .. tostring(value)), "\n")
    end
    out:close()
end
)lua";
}

// A clip at (50, 50) scaled to 1 beside an anchor at (0, 0): zooming it by
// 1 doubles it and moves it away from the anchor to (100, 100).
const char* kScene = R"(
movie version 8 size 1024 768
shape 1 rect 0 0 10 10 fill ff0000
sprite 10
  place 1 depth 1
  show
end
place 10 depth 1 at 50 50 name clip
place 10 depth 2 at 0 0 name anchor
show
)";

// Builds the SWF from its text description and writes its bytes. A description that does not parse
// fails the test with the parser's message.
void writeMovie(const fs::path& path, const char* description) {
    swfbuild::Movie movie;
    std::string error;
    ASSERT_TRUE(swfbuild::buildFromText(description, movie, error)) << error;
    const swfbuild::Bytes bytes = movie.bytes();
    gamefiles::write(path, std::string(bytes.begin(), bytes.end()));
}

// Runs the engine in game with HOME inside it; returns its exit status.
int runEngine(const fs::path& game, int frames) {
    // HOME points into the game folder, XDG_DATA_HOME is empty and XDG_CONFIG_HOME lies under
    // home, so the special folders resolve below game/home, as the "HOME/.local/share" row
    // expects. XCURSOR_SIZE=40 is the value the get_cursor_size row reads. The raw std::system
    // status is returned.
    const std::string command = "cd '" + game.string() + "' && env HOME='" + (game / "home").string() +
                                "' XDG_DATA_HOME= XDG_CONFIG_HOME='" + (game / "home").string() +
                                "' XCURSOR_SIZE=40 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" PH_ENGINE "' --frames " +
                                std::to_string(frames) + " > engine.out 2>&1";
    return std::system(command.c_str());
}

// A per-process temp folder, cleared before and after each test, with the home subfolder that
// runEngine uses as HOME.
class EngineGame : public ::testing::Test {
protected:
    void SetUp() override {
        game = fs::temp_directory_path() / ("ph_engine_functions_" + std::to_string(getpid()));
        fs::remove_all(game);
        fs::create_directories(game / "home");
    }
    void TearDown() override { fs::remove_all(game); }
    fs::path game;
};

TEST_F(EngineGame, EveryFunctionGivesItsResult) {
    std::ofstream(game / "_init.lua") << gameScript();
    writeMovie(game / "scene.swf", kScene);
    const auto tone = oggtone::encode(oggtone::tone(440, 2.0, 0.3f));
    gamefiles::write(game / "tone.ogg", std::string(tone.begin(), tone.end()));
    gamefiles::write(game / "strings.st", gamefiles::utf16le("header\nids_copy\nCopied tone\n"));
    gamefiles::write(game / "vfscfg" / "vfs.cfg", "vfsConfig \"hd\"\n");
    fs::copy_file(fs::path(PH_FONTS_DIR) / "dejavu.ttf", game / "dejavu.ttf");
    // The exit status is not checked here. The results file is what counts, and an empty one means
    // the game never ran.
    runEngine(game, 20);
    const std::string results = gamefiles::read(game / "results.txt");
    if (results.empty())
        PH_SKIP_OR_FAIL("the engine did not run the game (no GL context?): " << gamefiles::read(game / "engine.out"));
    // Walks the results one line per row. A missing line stops the test, because every later row
    // would be shifted.
    size_t start = 0;
    const std::string home = (game / "home").string();
    for (const Row& row : kRows) {
        const size_t end = results.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "no result for " << row.expression;
        std::string expected = row.expected;
        // Rows that begin with "HOME" are compared against the real folder, e.g.
        // "HOME/.local/share" becomes "<game>/home/.local/share".
        if (expected.rfind("HOME", 0) == 0)
            expected = home + expected.substr(4);
        EXPECT_EQ(results.substr(start, end - start), expected) << row.expression;
        // Skips the newline to reach the next row's line.
        start = end + 1;
    }
    // shutdown() ended the loop long before the frame limit.
    EXPECT_EQ(gamefiles::read(game / "saves" / "check"), "Copied tone.ogg " + std::to_string(gamefiles::read(game / "tone.ogg").size()) + "\n");
}

// A cursor whose movie is missing or damaged has no features, and the game
// goes on calling it.
TEST_F(EngineGame, CursorWithoutAUsableMovieLeavesTheGameRunning) {
    // An empty entry means no cursor.swf at all. The other case is bytes that begin like an
    // uncompressed SWF header but do not continue as a movie.
    for (const char* movie : {"", "FWS\x08 damaged movie"}) {
        // Clears the previous iteration's file so that the first case really has none; a file that
        // is already missing is not an error.
        fs::remove(game / "cursor.swf");
        if (*movie)
            gamefiles::write(game / "cursor.swf", movie);
        // The first part of the result is written at load time: setCursorFrame's result, the x
        // position, the connected name, then "|". on_shutdown appends the number of frames that
        // ran.
        std::ofstream(game / "_init.lua") << R"lua(
cursor = _create_mouse_cursor()
layer_mgr():addLayer(cursor, 10)
cursor:setHardware(false)
cursor:setPos(10, 20)
cursor:setCursorText("caption", true)
cursor:setConnCharacter(nil)
cursor:addHardwareCursor("x", "missing.dds", 0, 0)
local out = io.open("results.txt", "w")
out:write(tostring(cursor:setCursorFrame("default")), " ", cursor:getPos().x, " ", cursor:getConnectedName(), "|")
function update_frame(dt)
    input_update()
    layer_mgr():update(dt)
    frames = (frames or 0) + 1
end
function on_shutdown()
    layer_mgr():removeLayer(cursor, false)
    out:write(frames, "\n")
    out:close()
end
)lua";
        EXPECT_EQ(runEngine(game, 5), 0) << movie;
        const std::string results = gamefiles::read(game / "results.txt");
        if (results.empty())
            PH_SKIP_OR_FAIL("the engine did not run the game (no GL context?): " << gamefiles::read(game / "engine.out"));
        // "false 10 |5": setCursorFrame fails without a usable movie, x stays at the 10 set by
        // setPos, the connected name is empty after setConnCharacter(nil), and all 5 frames ran.
        EXPECT_EQ(results, "false 10 |5\n") << movie << gamefiles::read(game / "engine.out");
    }
}

}  // namespace
