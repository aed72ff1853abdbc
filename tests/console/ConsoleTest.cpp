// The debug console driven by its key and text handlers: CVar lines, script
// lines with their output and errors, the history and its file, completion,
// scrolling, and bad input (huge, binary or unwritable history files, very
// long lines, code that errors or recurses without end).
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "config/CVar.h"
#include "script/Lua.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"

namespace {

using consoletest::ConsoleTest;

CVar* t_Pause = declareCVar("t_Pause", CVAR_BOOL, "false", 32, "");
CVar* t_pauseQuad = declareCVar("t_pauseQuad", CVAR_BOOL, "true", 32, "");
CVar* t_speed = declareCVar("t_speed", CVAR_FLOAT, "1", 32, "");

std::string globalText(const char* name) {
    script::getGlobal(name);
    const char* text = lua_tostring(script::currentState(), -1);
    std::string out = text ? text : "(nil)";
    script::setStackTop(0);
    return out;
}

TEST_F(ConsoleTest, MakesItsThreeFieldsHiddenUntilShown) {
    Console console;
    ASSERT_TRUE(console.ready());
    EXPECT_FALSE(console.isVisible());
    swf::sprite_instance* movie = console.root()->get_root_movie();
    swf::character* panel = movie->get_character_by_name("console", true, nullptr);
    swf::character* list = movie->get_character_by_name("auto_complete", true, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(list, nullptr);
    for (const char* name : {"console_input", "console_output"}) {
        swf::character* field = panel->get_character_by_name(name, false, nullptr);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->is(swf::AS_EDIT_TEXT));
    }
    EXPECT_NE(list->get_character_by_name("auto_complete_output", false, nullptr), nullptr);
    EXPECT_FALSE(list->get_visible());
    // The fields lie over the movie's areas: the edit line over input_area.
    auto* input = static_cast<swf::edit_text_character*>(panel->get_character_by_name("console_input", false, nullptr));
    EXPECT_EQ(input->get_def()->get_bound().y_min, 303 * 20);
    // The edit line is one line; the output and the list hold many.
    EXPECT_FALSE(input->m_multiline);
    auto* output = static_cast<swf::edit_text_character*>(panel->get_character_by_name("console_output", false, nullptr));
    EXPECT_TRUE(output->m_multiline);
    console.setVisible(true);
    EXPECT_TRUE(console.isVisible());
    console.update(0.01f);
    EXPECT_EQ(console.root()->get_focus(), input);
    EXPECT_TRUE(input->m_has_caret);
}

TEST_F(ConsoleTest, WithoutItsMovieOrFontItStaysInert) {
    render::deleteAllFonts();
    {
        Console noFont;
        EXPECT_FALSE(noFont.ready());
        noFont.print("nothing");
        noFont.setVisible(true);
        noFont.typeText("t_Pause 1");
        EXPECT_TRUE(noFont.execute());
        EXPECT_FALSE(t_Pause->value.b);
        EXPECT_TRUE(noFont.outputLines().empty());
    }
    render::addFont("debug_font");
    swflayer::movies().erase("console.swf");
    Console noMovie;
    EXPECT_FALSE(noMovie.ready());
    EXPECT_FALSE(noMovie.isVisible());
}

struct LineCase {
    const char* typed;
    const char* lineAfter;      // the edit line once executed
    const char* lastOutput;     // part of the last output line; "" for none
};

TEST_F(ConsoleTest, LinesShowOrSetCVarsOrRunAsScript) {
    Console& console = open();
    ASSERT_EQ(script::execString("game_print = print"), 0);
    const LineCase cases[] = {
        {"t_Pause", "t_Pause false", ""},
        {"t_Pause 1", "", ""},
        {"  t_Pause", "t_Pause true", ""},
        {"t_speed 2.5", "", ""},
        {"t_speed", "t_speed 2.500", ""},
        {"answer = 6 * 7", "", ""},
        {"print('answer', answer)", "", "answer\t42"},
        {"nosuchword", "", "'=' expected"},
        {"nosuchfunction()", "", "'nosuchfunction'"},
        {"error('boom')", "", "boom"},
        {"local function f() return f() + 1 end f()", "", "stack overflow"},
    };
    for (const LineCase& c : cases) {
        enter(c.typed);
        EXPECT_EQ(console.editLine(), c.lineAfter) << c.typed;
        EXPECT_EQ(console.inputText(), c.lineAfter) << c.typed;
        EXPECT_EQ(console.cursor(), int(std::string(c.lineAfter).size())) << c.typed;
        if (*c.lastOutput) {
            ASSERT_FALSE(console.outputLines().empty()) << c.typed;
            EXPECT_NE(console.outputText().find(c.lastOutput), std::string::npos) << c.typed << console.outputText();
        }
        console.typeText("");
        key(SDLK_DELETE, KMOD_LCTRL);   // Ctrl+Delete empties the line
    }
    EXPECT_TRUE(t_Pause->value.b);
    EXPECT_FLOAT_EQ(t_speed->value.f, 2.5f);
    // print() is the game's own again once the line has run.
    EXPECT_EQ(script::execString("assert(print == game_print)"), 0);
    setFromText(*t_Pause, "false");
    setFromText(*t_speed, "1");
}

TEST_F(ConsoleTest, TheHistoryKeepsDistinctLinesInItsFileAcrossRestarts) {
    Console* console = &open();
    for (const char* line : {"a = 1", "a = 1", "b = 2", "a = 1"})
        enter(line);
    EXPECT_EQ(console->history(), (std::vector<std::string>{"a = 1", "b = 2", "a = 1"}));
    EXPECT_EQ(history(), "a = 1\nb = 2\na = 1\n");

    console = &restart();
    EXPECT_EQ(console->history(), (std::vector<std::string>{"a = 1", "b = 2", "a = 1"}));
    key(SDLK_UP);
    EXPECT_EQ(console->editLine(), "a = 1");
    key(SDLK_UP);
    EXPECT_EQ(console->editLine(), "b = 2");
    key(SDLK_UP);
    key(SDLK_UP);   // not below the first entry
    EXPECT_EQ(console->editLine(), "a = 1");
    EXPECT_EQ(console->historyPosition(), 0);
    key(SDLK_DOWN);
    EXPECT_EQ(console->editLine(), "b = 2");
    key(SDLK_DOWN);
    key(SDLK_DOWN);   // not past the last
    EXPECT_EQ(console->editLine(), "a = 1");
    key(SDLK_RETURN);   // the same as the last entry: not added again
    EXPECT_EQ(history(), "a = 1\nb = 2\na = 1\n");

    setFromText(*findCVar("v_ConsoleHistoryUnique"), "true");
    enter("b = 2");
    enter("c = 3");
    EXPECT_EQ(history(), "a = 1\nb = 2\na = 1\nc = 3\n");
    setFromText(*findCVar("v_ConsoleHistoryUnique"), "false");

    // Ctrl+Down lists the history at the current position; Return takes it.
    key(SDLK_DOWN, KMOD_LCTRL);
    EXPECT_TRUE(console->historyListShown());
    EXPECT_EQ(console->selection(), 3);
    key(SDLK_UP);
    EXPECT_NE(console->listText().find(">>>   a = 1"), std::string::npos) << console->listText();
    key(SDLK_RETURN);
    EXPECT_FALSE(console->listOpen());
    EXPECT_EQ(console->editLine(), "a = 1");
}

TEST_F(ConsoleTest, TabCompletesOverCVarNamesAndScriptGlobals) {
    Console& console = open();
    EXPECT_EQ(script::execString("function t_pause_game() end"), 0);
    console.typeText("T_PAU");
    key(SDLK_TAB);
    ASSERT_TRUE(console.listOpen());
    EXPECT_EQ(console.completions(), (std::vector<std::string>{"t_Pause", "t_pauseQuad", "t_pause_game"}));
    EXPECT_EQ(console.listText(), ">>>   t_Pause\nt_pauseQuad\nt_pause_game");
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    key(SDLK_DOWN);   // clamped to the list
    EXPECT_EQ(console.listText(), "t_Pause\nt_pauseQuad\n>>>   t_pause_game");
    key(SDLK_RETURN);
    EXPECT_FALSE(console.listOpen());
    EXPECT_EQ(console.editLine(), "t_pause_game");

    key(SDLK_DELETE, KMOD_LCTRL);
    console.typeText("zzz no such name");
    key(SDLK_TAB);
    EXPECT_FALSE(console.listOpen());
    EXPECT_EQ(console.listText(), "");
    key(SDLK_DELETE, KMOD_LCTRL);
    key(SDLK_TAB);   // an empty line matches only empty names
    EXPECT_FALSE(console.listOpen());

    // Long lists show 9 entries around the selection; Escape closes them.
    console.typeText("_");
    key(SDLK_TAB);
    ASSERT_GT(console.completions().size(), 20u);
    key(SDLK_PAGEDOWN);
    key(SDLK_PAGEDOWN);
    EXPECT_EQ(console.selection(), 18);
    const std::string shown = console.listText();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 8);
    EXPECT_NE(shown.find(">>>   " + console.completions()[18]), std::string::npos);
    // Paging stops at the start of the last full page (entries - 9); Down
    // still walks on to the last entry, and paging back clamps at 0.
    const int entries = int(console.completions().size());
    for (int i = 0; i * 9 < entries + 9; ++i)
        key(SDLK_PAGEDOWN);
    EXPECT_EQ(console.selection(), entries - 9);
    for (int i = 0; i < 9; ++i)
        key(SDLK_DOWN);
    EXPECT_EQ(console.selection(), entries - 1);
    key(SDLK_PAGEDOWN);
    EXPECT_EQ(console.selection(), entries - 9);
    for (int i = 0; i * 9 < entries + 9; ++i)
        key(SDLK_PAGEUP);
    EXPECT_EQ(console.selection(), 0);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(console.listOpen());
}

// A list shorter than a page pages to its first entry.
TEST_F(ConsoleTest, PagingAShortListStaysOnItsFirstEntry) {
    Console& console = open();
    console.typeText("T_PAU");
    key(SDLK_TAB);
    ASSERT_GE(console.completions().size(), 2u);
    ASSERT_LT(console.completions().size(), 9u);
    key(SDLK_DOWN);
    EXPECT_EQ(console.selection(), 1);
    key(SDLK_PAGEDOWN);
    EXPECT_EQ(console.selection(), 0);
}

TEST_F(ConsoleTest, EditingKeysAndTheHotkeyCharacter) {
    Console& console = open();
    console.typeText("ab`cd");   // 96, the hotkey, is not inserted
    EXPECT_EQ(console.editLine(), "abcd");
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(console.editLine(), "acd");
    key(SDLK_DELETE);
    EXPECT_EQ(console.editLine(), "ad");
    key(SDLK_HOME);
    console.typeText("\xc3\xa9");   // é: one character
    key(SDLK_END);
    console.typeText("!");
    EXPECT_EQ(console.editLine(), "\xc3\xa9" "ad!");
    EXPECT_EQ(console.cursor(), 4);
    key(SDLK_RIGHT);
    EXPECT_EQ(console.cursor(), 4);
}

// 20 lines printed show lines 4 to 19; Ctrl+Home the first 16.
TEST_F(ConsoleTest, TheOutputShowsSixteenLinesAndScrolls) {
    Console& console = open();
    for (int i = 0; i < 20; ++i)
        console.print(("line " + std::to_string(i)).c_str());
    auto shown = [&](int first) {
        std::string text;
        for (int i = first; i < first + 16; ++i)
            text += (i > first ? "\n" : "") + ("line " + std::to_string(i));
        return text;
    };
    EXPECT_EQ(console.outputText(), shown(4));
    key(SDLK_HOME, KMOD_LCTRL);
    EXPECT_EQ(console.outputText(), shown(0));
    key(SDLK_PAGEDOWN);
    EXPECT_EQ(console.outputScroll(), 4);
    key(SDLK_PAGEUP);
    EXPECT_EQ(console.outputScroll(), 0);
    key(SDLK_END, KMOD_LCTRL);
    EXPECT_EQ(console.outputText(), shown(4));
    // One print is one entry, also when it holds several lines.
    const size_t before = console.outputLines().size();
    console.print("two\nlines");
    EXPECT_EQ(console.outputLines().size(), before + 1);
    EXPECT_EQ(console.outputLines().back(), "two\nlines");
    console.clear();
    EXPECT_EQ(console.outputText(), "");
}

TEST_F(ConsoleTest, ScriptErrorsAndAlertPrintIntoTheNewestConsole) {
    Console& console = open();
    EXPECT_NE(script::execString("this is not lua"), 0);
    ASSERT_FALSE(console.outputLines().empty());
    EXPECT_NE(console.outputLines().back().find("'='"), std::string::npos) << console.outputLines().back();
    EXPECT_EQ(script::execString("_ALERT('to the console')"), 0);
    EXPECT_EQ(console.outputLines().back(), "to the console");
}

// Code run from the console may drop the last reference to it.
TEST_F(ConsoleTest, ALineThatCollectsItsOwnConsoleEndsCleanly) {
    EXPECT_EQ(script::execString("con = _create_console() con:setVisible(true)"), 0);
    Console* console = Console::instance();
    ASSERT_NE(console, nullptr);
    console->typeText("con = nil collectgarbage() collectgarbage() gone = 'yes'");
    EXPECT_FALSE(console->execute());
    EXPECT_EQ(globalText("gone"), "yes");
    EXPECT_EQ(Console::instance(), nullptr);
    EXPECT_EQ(history(), "con = nil collectgarbage() collectgarbage() gone = 'yes'\n");
}

// --- bad input ---------------------------------------------------------------------

TEST_F(ConsoleTest, AHugeHistoryFileKeepsItsNewestLines) {
    {
        std::ofstream out(m_game / "console.log", std::ios::binary);
        for (int i = 0; i < 20000; ++i)
            out << "x = " << i << "\n";
        out << std::string(300000, 'y') << "\n";   // one line far longer than any edit line
        out << "last = 1\n";
    }
    mountGame();
    Console& console = open();
    ASSERT_EQ(console.history().size(), Console::kMaxHistory);
    EXPECT_EQ(console.history().back(), "last = 1");
    EXPECT_EQ(console.history()[Console::kMaxHistory - 2].size(), Console::kMaxLineUnits);
    EXPECT_EQ(console.history().front(), "x = " + std::to_string(20000 - int(Console::kMaxHistory) + 2));
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_EQ(console.editLine().size(), Console::kMaxLineUnits);
    EXPECT_EQ(console.inputText().size(), 200u);   // the field shows the part by the cursor
    enter("");   // runs the long line (a script error) and appends it, cut
    const std::string file = history();
    EXPECT_EQ(file.substr(file.size() - Console::kMaxLineUnits - 10),
              "last = 1\n" + std::string(Console::kMaxLineUnits, 'y') + "\n");
}

TEST_F(ConsoleTest, ABinaryHistoryFileLoadsAsLinesOfText) {
    const std::string bytes("a = 1\n\0\xff\xfe\x01\x02garbage\r\n\n\xc3(\n", 24);
    std::ofstream(m_game / "console.log", std::ios::binary) << bytes;
    mountGame();
    Console& console = open();
    ASSERT_EQ(console.history().size(), 4u);
    EXPECT_EQ(console.history()[0], "a = 1");
    EXPECT_EQ(console.history()[1].find('\0'), std::string::npos);
    key(SDLK_UP);
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_FALSE(console.editLine().empty());
    EXPECT_TRUE(console.execute());   // a syntax error, reported
    EXPECT_FALSE(console.outputLines().empty());
    EXPECT_EQ(history().substr(0, bytes.size()), bytes) << "the file is only appended to";
}

TEST_F(ConsoleTest, AnUnwritableHistoryFileIsReportedAndTheHistoryKept) {
    std::ofstream(m_game / "console.log") << "old = 1\n";
    chmod((m_game / "console.log").c_str(), 0444);
    mountGame();
    Console& console = open();
    enter("new = 2");
    enter("newer = 3");
    EXPECT_EQ(console.history(), (std::vector<std::string>{"old = 1", "new = 2", "newer = 3"}));
    EXPECT_EQ(globalText("newer"), "3");
    int reports = 0;
    for (const std::string& line : console.outputLines())
        reports += line == "console: cannot write the history file 'console.log'";
    if (geteuid() != 0) {   // root writes read-only files all the same
        EXPECT_EQ(reports, 1);
    }
    chmod((m_game / "console.log").c_str(), 0644);
}

TEST_F(ConsoleTest, ALineOfSeveralKilobytesRunsAndIsKept) {
    Console& console = open();
    const std::string value(8000, 'k');
    enter("long = '" + value + "'");
    EXPECT_EQ(globalText("long"), value);
    EXPECT_EQ(history(), "long = '" + value + "'\n");
    // A paste beyond the limit stops at it.
    console.typeText(std::string(Console::kMaxLineUnits + 100, 'p'));
    EXPECT_EQ(console.editLine().size(), Console::kMaxLineUnits);
}

}  // namespace
