// What a game author meets on the first day: start-up failures that say
// why, the developer log, the script API listing, modules found by
// `require`, and the game that `playhead --new` writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "MissingPart.h"
#include "main/ApiListing.h"
#include "main/PngPicture.h"
#include "swfbuild/Movie.h"

namespace fs = std::filesystem;

namespace {

// Fixture giving each test an empty directory `root` with the game folder `game` inside it; run()
// starts the engine in `game`, and its two output streams are kept in `root` for out() and err()
// to read back. TearDown deletes the whole tree.
class Authoring : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel test processes and separate tests from
        // sharing a directory. The remove_all clears whatever an earlier aborted run left under
        // the same name.
        root = fs::temp_directory_path() / ("ph_author_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        game = root / "game";
        fs::create_directories(game);
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the engine in the game directory; standard output and standard
    // error are kept apart.
    int run(const std::string& args) {
        // The offscreen video driver and null OpenAL driver let the engine run with no display or
        // sound device. `args` is spliced in unquoted, so it may carry several options. Each run
        // overwrites `out` and `err`, so err() always reports the latest run.
        std::string command = "cd '" + game.string() + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" +
                              PH_ENGINE + "' " + args + " > '" + (root / "out").string() + "' 2> '" +
                              (root / "err").string() + "'";
        int status = system(command.c_str());
        // Gives the engine's exit code, or -1 when the shell did not exit normally (for instance,
        // it was killed by a signal); an exit with 2 returns 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void writeFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // Parent folders are made first so that nested names such as scripts/levels/first.lua can
        // be written. Binary mode keeps the text byte for byte.
        std::ofstream(path, std::ios::binary) << text;
    }
    void writeGameFile(const std::string& name, const std::string& text) { writeFile(game / name, text); }

    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so a missing `out` or `heard.txt`
        // compares as "".
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string out() { return readFile(root / "out"); }
    std::string err() { return readFile(root / "err"); }

    // Counts occurrences that may overlap, because the search resumes one character after each
    // hit: count("aaa", "aa") is 2.
    static size_t count(const std::string& text, const std::string& piece) {
        size_t n = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }

    fs::path root, game;
};

// --- start-up failures ---------------------------------------------------------

struct StartUpCase {
    // Label printed with every failed expectation, so the failing case can be told apart.
    const char* what;
    const char* initLua;   // null: no _init.lua at all
    const char* firstLine;   // the one line on standard error starts so
    const char* more;        // and this follows somewhere (may be empty)
};

// All cases share one fixture directory. Each case must exit with 1 and print exactly one
// `playhead:` line, which starts with `firstLine`.
TEST_F(Authoring, AGameThatCannotStartSaysWhyAndExitsWithOne) {
    const StartUpCase cases[] = {
        {"no start script", nullptr, "playhead: no _init.lua in the game's files (game directory ", ""},
        {"syntax error", "function update_frame(dt\n", "playhead: _init.lua failed: [string \"_init.lua\"]:2: ')' expected near '<eof>'", ""},
        {"runtime error", "local t = nil\n\nt.field = 1\nfunction update_frame(dt) end\n",
         "playhead: _init.lua failed: [string \"_init.lua\"]:3: attempt to index local 't'",
         "stack traceback:\n\t[string \"_init.lua\"]:3: in main chunk"},
        {"error raised in a function", "local function load_level() error('no level') end\nload_level()\n",
         "playhead: _init.lua failed: [string \"_init.lua\"]:1: no level",
         "[string \"_init.lua\"]:1: in function 'load_level'\n\t[string \"_init.lua\"]:2: in main chunk"},
        {"no update_frame", "x = 1\n", "playhead: _init.lua defines no function update_frame(dt)", ""},
    };
    for (const StartUpCase& c : cases) {
        // Clears the previous case's script, so the case with a null `initLua` really has no
        // _init.lua. Removing a file that is absent is not an error.
        fs::remove(game / "_init.lua");
        if (c.initLua)
            writeGameFile("_init.lua", c.initLua);
        EXPECT_EQ(run("--frames 3"), 1) << c.what << "\n" << err();
        const std::string text = err();
        // rfind with position 0 only matches at the start, so a result of 0 means the text begins
        // with `firstLine`.
        EXPECT_EQ(text.rfind(c.firstLine, 0), 0u) << c.what << "\n" << text;
        EXPECT_EQ(count(text, "playhead:"), 1u) << c.what << "\n" << text;
        // An empty `more` is found at position 0, so this check always passes for cases without a
        // traceback.
        EXPECT_NE(text.find(c.more), std::string::npos) << c.what << "\n" << text;
        // The game never got as far as running, so no shutdown hook may be mentioned.
        EXPECT_EQ(text.find("on_shutdown"), std::string::npos) << c.what << "\n" << text;
    }
}

TEST_F(Authoring, AnUnreadablePackageIsNamedAndTheGameGoesOnFromLooseFiles) {
    // A file that is not a package at all. The run must still exit 0, print the one warning line
    // exactly, and run _init.lua from the loose files; `started.txt` shows that it ran.
    writeGameFile("data.pak", "this is not a package at all");
    writeGameFile("_init.lua", "function update_frame(dt) end\nio.open('started.txt', 'w'):close()\n");
    EXPECT_EQ(run("--frames 2"), 0) << err();
    EXPECT_EQ(err(), "playhead: the game package 'data.pak' cannot be read; going on with the loose files\n");
    EXPECT_TRUE(fs::exists(game / "started.txt"));
}

// A scene with one named text field, made by the swfbuild tool.
bool writeCaptionScene(const fs::path& dir) {
    // Scene source for swfbuild: a 320x240 movie with one read-only text field holding
    // `ids_start`, placed at depth 1 under the instance name `caption`, which kCaptionGame looks
    // up.
    std::ofstream(dir / "scene.txt") << "movie version 8 size 320 240 rate 24\n"
                                        "text 1 0 0 300 40 text \"ids_start\" color ffffff readonly\n"
                                        "place 1 depth 1 at 10 10 name caption\nshow\n";
    // swfbuild is taken from the engine's own build directory. Its output is discarded, and only a
    // zero exit status counts as success.
    std::string command = "cd '" + dir.string() + "' && '" + (fs::path(PH_ENGINE).parent_path() / "swfbuild").string() +
                          "' scene.txt scene.swf > /dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// The first setText uses an id that is not in any string table. On frame 2 the script sets literal
// text instead. The hook test expects these to reach ids_fail and ids_warning respectively.
const char* kCaptionGame = R"(
scene = new_layer("scene")
layer_mgr():addLayer(scene, 1)
scene:init()
scene:setActive(true)
caption = scene:getElement("caption")
caption:setText("ids_not_in_the_table", false)
frames = 0
function update_frame(dt)
    layer_mgr():update(dt)
    frames = frames + 1
    if frames == 2 then caption:setText("plain words", false) end
end
)";

// First run: without the hooks, both kinds of caption text must leave stdout and stderr empty.
// Second run: the same game with the hooks put in front of it, whose reports on_shutdown writes to
// heard.txt at exit.
TEST_F(Authoring, HooksAGameLeavesOutAreNotReported) {
    ASSERT_TRUE(writeCaptionScene(game));
    // No on_shutdown, no ids_fail, no ids_warning: nothing to say.
    writeGameFile("_init.lua", kCaptionGame);
    EXPECT_EQ(run("--frames 4"), 0);
    EXPECT_EQ(err(), "");
    EXPECT_EQ(out(), "");
    // The same game with the hooks hears of both texts.
    writeGameFile("_init.lua", R"(
function ids_fail(text) heard = (heard or "") .. "fail:" .. text .. ";" end
function ids_warning(text) heard = (heard or "") .. "warning:" .. text .. ";" end
function on_shutdown() local f = io.open("heard.txt", "w") f:write(heard or "") f:close() end
)" + std::string(kCaptionGame));
    EXPECT_EQ(run("--frames 4"), 0);
    EXPECT_EQ(err(), "");
    const std::string heard = readFile(game / "heard.txt");
    EXPECT_NE(heard.find("fail:ids_not_in_the_table;"), std::string::npos) << heard;
    EXPECT_NE(heard.find("warning:plain words;"), std::string::npos) << heard;
}

TEST_F(Authoring, UnknownOptionsAreNamed) {
    // Unknown options exit with 2, naming the option and then giving the usage text.
    EXPECT_EQ(run("--no-such-flag"), 2);
    EXPECT_EQ(err().rfind("playhead: unknown option --no-such-flag\nusage: playhead", 0), 0u) << err();
}

// --- the developer log -------------------------------------------------------

// A movie whose first frame never ends its script.
void writeEndlessMovie(const fs::path& path) {
    // The frame is 100x100 pixels. Its action jumps back to its own label forever, so only the
    // engine's script time limit can end it.
    swfbuild::Movie movie;
    movie.frameSize(swfbuild::Rect::fromXYWH(0, 0, swfbuild::px(100), swfbuild::px(100)));
    movie.doAction(swfbuild::Actions().label("again").jump("again"));
    movie.showFrame();
    // ASSERT_ in a void helper returns only from this helper; the calling test carries on, and its
    // run then reports the absent movie.
    ASSERT_TRUE(movie.ok()) << movie.error();
    ASSERT_TRUE(movie.save(path.string()));
}

const char* kCarelessGame = R"(
log_message("hello from the script")
lost = new_layer("nosuch")
layer_mgr():addLayer(lost, 1)
lost:init()
endless = new_layer("endless")
layer_mgr():addLayer(endless, 2)
endless:init()
compileScriptFile("nosuch.lua")
media_mgr():playSound("nosuch.ogg", false, 1, false, 0)
start_effect_at("nosuch", Vec2(0, 0))
register_font("nosuchface")
function update_frame(dt)
    layer_mgr():update(dt)
    local t = nil
    return t.x
end
)";

TEST_F(Authoring, TheDeveloperLogTellsWhatWentWrong) {
    writeGameFile("_init.lua", kCarelessGame);
    writeGameFile("config.cfg", "d_windowWidht 800\nd_windowWidth banana\nd_swfScriptTimeLimit 0.2\n");
    writeEndlessMovie(game / "endless.swf");
    // The path is relative to the game folder, since run() changes into it. The log therefore
    // lands in `root`, outside the game.
    ASSERT_EQ(run("--frames 4 --log ../dev.log"), 0) << err();
    const std::string log = readFile(root / "dev.log");
    for (const char* line : {
             "[config] config.cfg:1: unknown variable 'd_windowWidht'",
             "[config] config.cfg:2: 'banana' is not a good value for d_windowWidth",
             "[script] hello from the script",
             "[missing] movie 'nosuch.swf' was not found",
             "[missing] script 'nosuch.lua' was not found",
             "[missing] sound 'nosuch.ogg' was not found",
             "[missing] effect 'nosuch.effect' was not found",
             "[missing] font 'nosuchface.ttf' was not found",
             "ran longer than 0.2 s and was stopped",
             "[script error] [string \"_init.lua\"]:16: attempt to index local 't' (a nil value)\nstack traceback:\n\t[string \"_init.lua\"]:16: in function",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    // The error of every frame is reported once, there and on standard error.
    EXPECT_EQ(count(log, "attempt to index local 't'"), 1u) << log;
    // The error repeats every frame but must appear once in the log and once on standard error.
    EXPECT_EQ(count(err(), "attempt to index local 't'"), 1u) << err();
}

// Same careless game without --log: only the script error's first line reaches stderr, with no
// traceback.
TEST_F(Authoring, WithoutTheFlagTheGameStaysQuiet) {
    writeGameFile("_init.lua", kCarelessGame);
    writeGameFile("config.cfg", "d_windowWidht 800\nd_swfScriptTimeLimit 0.2\n");
    writeEndlessMovie(game / "endless.swf");
    ASSERT_EQ(run("--frames 3"), 0) << err();
    // Only the script error, once; no file beside the game's own.
    EXPECT_EQ(err(), "[string \"_init.lua\"]:16: attempt to index local 't' (a nil value)\n");
    EXPECT_EQ(out(), "");
    // Any file beyond the three written here, such as a log, fails the test.
    for (const auto& entry : fs::directory_iterator(game))
        EXPECT_TRUE(entry.path().filename() == "_init.lua" || entry.path().filename() == "config.cfg" ||
                    entry.path().filename() == "endless.swf")
            << entry.path();
}

TEST_F(Authoring, TheLogGoesToStandardErrorWithADash) {
    writeGameFile("_init.lua", "log_error('careful')\nfunction update_frame(dt) end\n");
    // A dash sends the log to standard error, where lines keep their `[error]` tag.
    ASSERT_EQ(run("--frames 2 --log -"), 0);
    EXPECT_NE(err().find("[error] careful\n"), std::string::npos) << err();
    // A log path that cannot be written is a usage failure, exit code 2.
    EXPECT_EQ(run("--frames 2 --log /nonexistent-dir/dev.log"), 2);
    EXPECT_NE(err().find("playhead: cannot write the log '/nonexistent-dir/dev.log'"), std::string::npos) << err();
}

// --- modules ----------------------------------------------------------------------

TEST_F(Authoring, RequireFindsTheGamesOwnModules) {
    // Modules live under scripts/, and a dotted name maps to subfolders: `levels.first` is
    // scripts/levels/first.lua.
    writeGameFile("scripts/levels/first.lua", "return { name = 'meadow' }\n");
    writeGameFile("scripts/util.lua", "local M = {}\nfunction M.twice(x) return 2 * x end\nreturn M\n");
    writeGameFile("_init.lua", R"(
local util = require("util")
local level = require("levels.first")
local again = require("util")
local f = io.open("modules.txt", "w")
f:write(util.twice(21), " ", level.name, " ", tostring(again == util))
f:close()
local ok, message = pcall(require, "nosuchmodule")
f = io.open("missing.txt", "w") f:write(message) f:close()
function update_frame(dt) end
)");
    ASSERT_EQ(run("--frames 2"), 0) << err();
    // 42 is util.twice(21), `meadow` comes from the level table, and `true` shows the second
    // require("util") returned the same table.
    EXPECT_EQ(readFile(game / "modules.txt"), "42 meadow true");
    // pcall catches the failed require, so its message can be saved and the script keeps going.
    EXPECT_NE(readFile(game / "missing.txt").find("no file 'nosuchmodule.lua' in the game's files"), std::string::npos)
        << readFile(game / "missing.txt");
}

// --- the script API -------------------------------------------------------------

TEST_F(Authoring, TheApiListingComesFromTheRegistries) {
    // --api prints a Markdown listing on stdout. The pieces sampled are a section heading, a
    // function signature, a class heading, a method, a constant and a function with a longer
    // signature.
    ASSERT_EQ(run("--api"), 0) << err();
    const std::string api = out();
    for (const char* piece : {"## Global functions", "- `draw_text(x: number, y: number, font: string, text: string, colour: int)`",
                              "- `new_layer(name: string) → RenderLayerScript`", "### RenderLayerScript",
                              "- method `getElement(name: string) → element or nil`", "`DATA_PATH_APP` = 26",
                              "- `createNewThread("})
        EXPECT_NE(api.find(piece), std::string::npos) << piece;
    // Console variables are listed only when --cvars is given, alone or with --api.
    EXPECT_EQ(api.find("## Console variables"), std::string::npos);
    ASSERT_EQ(run("--api --cvars"), 0);
    EXPECT_NE(out().find("| `d_swfScriptTimeLimit` | float | `15.000` | seconds one run of a movie script"),
              std::string::npos);
    ASSERT_EQ(run("--cvars"), 0);
    EXPECT_NE(out().find("seconds one run of a movie script may take before it is stopped"), std::string::npos);
}

// A binding added without words about its arguments lists as `name(?)`.
TEST(ApiListing, EveryRegisteredFunctionAndMethodIsDescribed) {
    // An empty string means each registered function and method has a description.
    EXPECT_EQ(api::undescribedNames(), "") << "describe these in src/main/ApiSignatures.cpp";
}

TEST_F(Authoring, TheApiDocumentIsUpToDate) {
    ASSERT_EQ(run("--api --cvars"), 0) << err();
    const std::string current = out();
    // docs/api.md must equal the output of `--api --cvars` byte for byte.
    const std::string kept = readFile(fs::path(PH_SOURCE_DIR) / "docs" / "api.md");
    EXPECT_TRUE(kept == current) << "docs/api.md is stale: regenerate it from the source tree with\n"
                                    "    build/playhead --api --cvars > docs/api.md\n"
                                    "and commit it with the change to the script API.";
}

// --- the game template ------------------------------------------------------------

TEST_F(Authoring, ANewGameBuildsRunsAndShowsItsScene) {
    const fs::path engineDir = fs::path(PH_ENGINE).parent_path();
    if (!fs::exists(engineDir / "swfbuild"))
        PH_SKIP_OR_FAIL("swfbuild is not built beside the engine");
    // Only `root` remains, so `--new mygame` has to create the game folder itself.
    fs::remove_all(game);
    std::string command = "cd '" + root.string() + "' && '" + PH_ENGINE + "' --new mygame > new.out 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << readFile(root / "new.out");
    game = root / "mygame";
    // The command is repeated unchanged; now that mygame exists, it must exit non-zero.
    EXPECT_EQ(system(command.c_str()) == 0, false) << "a second --new into the same directory must refuse";
    // The build script finds the tools beside the engine that wrote it.
    command = "env PATH=/usr/bin:/bin '" + (game / "build.sh").string() + "' > '" + (root / "build.out").string() + "' 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << readFile(root / "build.out");
    ASSERT_TRUE(fs::exists(game / "scene.swf"));

    // `playhead DIR` runs the game in DIR.
    command = "cd '" + root.string() + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" + PH_ENGINE +
              "' mygame --frames 30 --screenshot shot.png > run.out 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << readFile(root / "run.out");
    // Any output at all, even a warning, fails the run.
    EXPECT_EQ(readFile(root / "run.out"), "");
    Picture shot;
    ASSERT_TRUE(readPng(root / "shot.png", shot));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    struct Expected {
        int x, y;
        uint8_t r, g, b;
        const char* what;
    };
    const Expected expected[] = {
        {600, 100, 0x20, 0x30, 0x48, "background"},
        {600, 450, 0x3c, 0x8a, 0x3c, "floor"},
        {320, 225, 0x40, 0x60, 0xc0, "button"},
    };
    for (const Expected& e : expected) {
        const uint8_t* p = shot.at(e.x, e.y);
        // Each sampled pixel may differ from the expected colour by at most 2 per channel.
        EXPECT_NEAR(p[0], e.r, 2) << e.what;
        EXPECT_NEAR(p[1], e.g, 2) << e.what;
        EXPECT_NEAR(p[2], e.b, 2) << e.what;
    }
    // The ball is red somewhere along the floor's top edge.
    int red = 0;
    // Row 330 is scanned across its width; more than 40 strongly red pixels count as the ball.
    for (int x = 0; x < 640; ++x) {
        const uint8_t* p = shot.at(x, 330);
        red += p[0] > 200 && p[1] < 100 && p[2] < 80;
    }
    EXPECT_GT(red, 40);
    // With a DejaVu face on the host, the click counter is drawn in yellow.
    if (fs::exists(game / "debug_font.font")) {
        int yellow = 0;
        for (int y = 18; y < 40; ++y)
            for (int x = 18; x < 140; ++x) {
                const uint8_t* p = shot.at(x, y);
                yellow += p[0] > 200 && p[1] > 180 && p[2] < 120;
            }
        EXPECT_GT(yellow, 20);
    }
}

}  // namespace
