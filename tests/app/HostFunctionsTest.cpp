// The engine's host script functions called from Lua: the save-directory
// check file, copies out of the content, the user folders, the desktop
// opener and the "u<code>" text comparison.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <SDL.h>

#include "../script/LuaEval.h"
#include "GameFiles.h"
#include "platform/Desktop.h"
#include "script/ScriptHost.h"
#include "script/StringTable.h"
#include "vfs/VFS.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder and a running script host; the folder's "content"
// subfolder is mounted as the game's files.
class HostFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ph-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ASSERT_TRUE(script::init());
    }
    void TearDown() override {
        script::shutdown();
        VFS::shutdown();
        StringTable::clear();
        fs::remove_all(root);
    }
    // A Lua string literal of a path.
    static std::string quoted(const fs::path& path) { return "[[" + path.string() + "]]"; }

    void mountContent(const std::string& stringTable = "") {
        gamefiles::write(root / "content" / "intro.ogv", "VIDEO-BYTES");
        gamefiles::write(root / "content" / "readme", "plain");
        VFS::registerArchiveTypes();
        ASSERT_TRUE(VFS::mount("filesystem", (root / "content").c_str()));
        if (!stringTable.empty())
            StringTable::loadFromMemory(stringTable.data(), stringTable.size());
    }

    fs::path root;
};

TEST_F(HostFunctions, CheckFileRoundTrip) {
    const fs::path saves = root / "saves";
    gamefiles::write(saves / "slot1.sav", "12345");
    gamefiles::write(saves / "profile", "ab");
    fs::create_directories(saves / "screens");   // directories are not recorded
    luatest::run("save_check_info(" + quoted(saves) + ")");
    EXPECT_EQ(gamefiles::read(saves / "check"), "profile 2\nslot1.sav 5\n");
    EXPECT_EQ(luatest::text("check_path(" + quoted(saves) + ")"), "true");

    gamefiles::write(saves / "new_file", "xyz");   // files the check does not name do not matter
    EXPECT_EQ(luatest::text("check_path(" + quoted(saves) + ")"), "true");

    gamefiles::write(saves / "slot1.sav", "1234");
    EXPECT_EQ(luatest::text("check_path(" + quoted(saves) + ")"), "false");
    luatest::run("save_check_info(" + quoted(saves) + ")");
    EXPECT_EQ(luatest::text("check_path(" + quoted(saves) + ")"), "true");

    fs::remove(saves / "profile");   // a file that is gone counts as size 0
    EXPECT_EQ(luatest::text("check_path(" + quoted(saves) + ")"), "false");
}

TEST_F(HostFunctions, CheckFileFailures) {
    struct Case {
        const char* name;
        const char* check;   // nullptr: no check file at all
        bool expected;
    };
    const Case cases[] = {
        {"missing check file", nullptr, false},
        {"empty check file", "", false},
        {"name without size", "data\n", false},
        {"negative size", "data -4\n", false},
        {"size past 32 bits", "data 4294967296\n", false},
        {"size with letters", "data 4x\n", false},
        {"right size", "data 4\n", true},
        {"right size, Windows line end", "data 4\r\n", true},
        {"wrong size", "data 5\n", false},
        {"wrong size before a good line", "data 3\ndata 4\n", false},
        {"gone file recorded as empty", "data 4\nghost 0\n", true},
        {"gone file recorded with bytes", "data 4\nghost 1\n", false},
        {"name with spaces", "my data 2\ndata 4\n", true},
    };
    for (const Case& c : cases) {
        const fs::path dir = root / "dir";
        fs::remove_all(dir);
        gamefiles::write(dir / "data", "four");
        gamefiles::write(dir / "my data", "ab");
        if (c.check)
            gamefiles::write(dir / "check", c.check);
        EXPECT_EQ(luatest::text("check_path(" + quoted(dir) + ")"), c.expected ? "true" : "false") << c.name;
    }
    EXPECT_EQ(luatest::text("check_path(" + quoted(root / "no such dir") + ")"), "false");
    EXPECT_EQ(luatest::text("check_path()"), "false");
}

TEST_F(HostFunctions, CopyFileCases) {
    mountContent(gamefiles::utf16le("header\nids_intro\nIntro film\n"));
    const fs::path out = root / "out";
    // A key the table knows names the copy, with the file's extension.
    luatest::run("copy_file('intro.ogv', " + quoted(out / "a" / "b") + ", 'ids_intro')");
    EXPECT_EQ(gamefiles::read(out / "a" / "b" / "Intro film.ogv"), "VIDEO-BYTES");
    // A key without an entry is used as it is; a file without extension adds none.
    luatest::run("copy_file('readme', " + quoted(out) + ", 'ids_unknown')");
    EXPECT_EQ(gamefiles::read(out / "ids_unknown"), "plain");
    // Without a key the copy keeps the file's name.
    luatest::run("copy_file('intro.ogv', " + quoted(out) + ")");
    EXPECT_EQ(gamefiles::read(out / "intro.ogv"), "VIDEO-BYTES");

    // An existing target is replaced, and no temporary file stays behind.
    gamefiles::write(out / "readme", "an older and longer text");
    luatest::run("copy_file('readme', " + quoted(out) + ")");
    EXPECT_EQ(gamefiles::read(out / "readme"), "plain");
    EXPECT_FALSE(fs::exists(out / "readme.part"));

    // A missing source writes nothing, not even the folder.
    luatest::run("copy_file('missing.ogv', " + quoted(root / "never") + ")");
    EXPECT_FALSE(fs::exists(root / "never"));

    // Targets that cannot be written: a folder in the target's place, and a
    // folder path that runs through a file. Nothing breaks, nothing is lost.
    fs::create_directories(out / "blocked" / "readme");
    gamefiles::write(out / "blocked" / "readme" / "inside", "kept");
    luatest::run("copy_file('readme', " + quoted(out / "blocked") + ")");
    EXPECT_EQ(gamefiles::read(out / "blocked" / "readme" / "inside"), "kept");
    EXPECT_FALSE(fs::exists(out / "blocked" / "readme.part"));
    luatest::run("copy_file('readme', " + quoted(out / "readme" / "sub") + ")");
    EXPECT_EQ(gamefiles::read(out / "readme"), "plain");
}

TEST_F(HostFunctions, DirectoriesAndExistence) {
    mountContent();
    const fs::path made = root / "made";
    luatest::run("mkdir_s(" + quoted(made / "x" / "y") + ")");
    EXPECT_TRUE(fs::is_directory(made / "x" / "y"));
    luatest::run("mkdir__(" + quoted(made / "single") + ")");
    EXPECT_TRUE(fs::is_directory(made / "single"));
    gamefiles::write(made / "x" / "file", "1");
    // "." and ".." count, as the host lists them.
    EXPECT_EQ(luatest::text("getFilesCount(" + quoted(made / "x") + ")"), "4");
    EXPECT_EQ(luatest::text("getFilesCount(" + quoted(root / "nothing") + ")"), "0");
    EXPECT_EQ(luatest::text("__is_file_exists(" + quoted(made / "x") + ", true)"), "true");
    EXPECT_EQ(luatest::text("__is_file_exists('intro.ogv', false)"), "true");
    EXPECT_EQ(luatest::text("__is_file_exists('intro.ogv', true)"), "false");   // not on the host here
    luatest::run("rmdir__(" + quoted(made) + ")");
    EXPECT_FALSE(fs::exists(made));
    // Engine paths with '\' separators reach the same host folders.
    const std::string enginePath = (root / "eng").string() + "\\\\a\\\\b";
    luatest::run("mkdir_s('" + enginePath + "')");
    EXPECT_TRUE(fs::is_directory(root / "eng" / "a" / "b"));
}

TEST_F(HostFunctions, WideStringsCompareWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"u65u66", "u97u98", true},          // A B / a b
        {"u1055u1088", "u1087u1088", true},  // П р / п р
        {"u1025", "u1105", true},            // Ё / ё
        {"u196", "u228", true},              // Ä / ä
        {"u256u313", "u257u314", true},      // Ā Ĺ / ā ĺ
        {"u65", "u65u65", false},
        {"u65", "u66", false},
        {"u215", "u247", false},             // × and ÷ are no letter pair
        {"", "", true},
        {"u65x9", "u97", true},              // non-digits end a number
    };
    for (const Case& c : cases)
        EXPECT_EQ(luatest::text(std::string("is_wstrings_equal('") + c.a + "', '" + c.b + "')"),
                  c.equal ? "true" : "false")
            << c.a << " / " << c.b;
    // Texts are compared in buffers of 99 units: up to 99 they are compared
    // whole; a longer one becomes the empty text.
    auto groups = [](int count, int differentAt) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += i == differentAt ? "u66" : "u65";
        return text;
    };
    const Case capped[] = {
        {"99 equal", "99 equal", true},
        {"99 differing last", "99 equal", false},
        {"100 equal", "120 differing", true},   // both empty
        {"100 equal", "", true},
        {"100 equal", "99 equal", false},
    };
    auto text = [&](const std::string& name) {
        if (name.empty())
            return std::string();
        const int count = std::stoi(name);
        return groups(count, name.find("differing") != std::string::npos ? count - 1 : -1);
    };
    for (const Case& c : capped)
        EXPECT_EQ(luatest::text("is_wstrings_equal('" + text(c.a) + "', '" + text(c.b) + "')"),
                  c.equal ? "true" : "false")
            << c.a << " / " << c.b;
}

// Environment variables set for one test and put back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = getenv(name)) {
            m_had = true;
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

TEST_F(HostFunctions, SpecialFoldersFollowTheXdgUserDirectories) {
    const fs::path home = root / "home";
    ScopedEnv homeVar("HOME", home.string());
    ScopedEnv dataVar("XDG_DATA_HOME", (root / "data").string());
    ScopedEnv configVar("XDG_CONFIG_HOME", (root / "config").string());
    gamefiles::write(root / "config" / "user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(luatest::text("get_special_folder(DATA_PATH_APP)"), (root / "data").string());
    EXPECT_EQ(luatest::text("get_special_folder(DATA_PATH_DOC)"), (home / "Papers").string());
    // An id the host does not know answers what the last call answered.
    EXPECT_EQ(luatest::text("get_special_folder(7)"), (home / "Papers").string());
    // Without the variables: the XDG defaults below the home folder.
    unsetenv("XDG_DATA_HOME");
    gamefiles::write(root / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    EXPECT_EQ(luatest::text("get_special_folder(26)"), (home / ".local/share").string());
    EXPECT_EQ(luatest::text("get_special_folder(5)"), home.string());
    EXPECT_EQ(luatest::text("DATA_PATH_APP .. ',' .. DATA_PATH_DOC"), "26,5");
}

TEST_F(HostFunctions, EnvironmentAnswersAsTheGameExpects) {
    EXPECT_EQ(luatest::text("get_platform()"), "WIN");
    EXPECT_EQ(luatest::text("get_interface_type()"), "mouse");
    EXPECT_EQ(luatest::text("get_slash()"), "\\");
}

// The opener is a fake on PATH that writes down its arguments, so the test
// sees exactly what was started.
TEST_F(HostFunctions, OpenLinkStartsOnlyTheOpenerWithTheTargetAsOneArgument) {
    const fs::path bin = root / "bin";
    const fs::path seen = root / "seen.txt";
    gamefiles::write(bin / "xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + seen.string() + ".tmp'\nmv '" + seen.string() +
                  ".tmp' '" + seen.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    const std::string marker = (root / "injected").string();
    const std::string target = "http://example.com/a b?x=1&y=2; touch " + marker + " | touch " + marker +
                               " $(touch " + marker + ") `touch " + marker + "` > " + marker;
    luatest::run("open_link([[" + target + "]])");
    for (int i = 0; i < 500 && !fs::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(gamefiles::read(seen), "1\n" + target + "\n");
    EXPECT_FALSE(fs::exists(marker));
    // Nothing to open, nothing started.
    fs::remove(seen);
    luatest::run("open_link('') open_link()");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(seen));
}

// The offscreen video driver keeps a clipboard of its own.
TEST_F(HostFunctions, ClipboardTakesUtf8AndTheEightBitCodePage) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    luatest::run("copy_to_clipboard('first')");
    EXPECT_EQ(platform::clipboardText(), "first");
    luatest::run("copy_to_clipboard('caf\\195\\169')");   // over text already there
    EXPECT_EQ(platform::clipboardText(), "caf\xC3\xA9");
    luatest::run("copy_to_clipboard('caf\\233')");          // Windows-1252 e acute
    EXPECT_EQ(platform::clipboardText(), "caf\xC3\xA9");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
