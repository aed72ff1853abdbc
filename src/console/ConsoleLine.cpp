// The console's edit line: typing, keys, execution, completion and the
// history file.
#include <algorithm>
#include <cstring>

#include "config/CVar.h"
#include "config/Config.h"
#include "console/Console.h"
#include "console/ConsoleCVars.h"
#include "core/FileWriter.h"
#include "core/Text.h"
#include "lexer/Lexer.h"
#include "platform/Host.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"
#include "swf/display/edit_text_character.h"
#include "vfs/VFS.h"

namespace {

// refreshInput keeps the cursor about three quarters of the way along this window.
constexpr int kShownInputUnits = 200;   // of a longer line, the part around the cursor

// The last '\n' among the first `length` bytes, or null.
const char* lastNewline(const char* bytes, size_t length) {
    // Scans backward, so only the bytes after the found newline are left unread.
    while (length > 0)
        if (bytes[--length] == '\n')
            return bytes + length;
    return nullptr;
}

// A line is one line of text: control characters (a pasted newline, bytes
// of a damaged history file) become spaces.
std::u16string oneLine(std::u16string text) {
    for (char16_t& c : text)
        if (c < 32)
            c = u' ';
    return text;
}

// The test uses unsigned bytes, so UTF-8 bytes at 128 and above stay intact.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return text;
}

// Pieces between tabs, newlines and spaces; an empty line is one empty piece.
std::vector<std::string> splitPieces(const std::string& line) {
    std::vector<std::string> pieces;
    size_t i = 0;
    while (i < line.size()) {
        // The added line[i] test stops strchr from matching a NUL byte against its terminator, so
        // an embedded NUL stays inside a piece. The line "  a\tb " gives "a" and "b".
        while (i < line.size() && strchr(" \t\n", line[i]) && line[i])
            ++i;
        const size_t start = i;
        while (i < line.size() && !(strchr(" \t\n", line[i]) && line[i]))
            ++i;
        if (i > start)
            pieces.push_back(line.substr(start, i - start));
    }
    // Guarantees that pieces[0] exists for execute's lookup.
    if (pieces.empty())
        pieces.emplace_back();
    return pieces;
}

// ASCII letters lower-cased; the text ends at the first byte above 127.
std::string lowered(const char* text) {
    std::string out;
    // "Äb" yields an empty string because the first byte is above 127.
    for (const char* c = text; *c && static_cast<unsigned char>(*c) < 128; ++c)
        out += char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    return out;
}

bool matches(const char* name, const std::string& needle) {
    const std::string lower = lowered(name);
    // The needle is also lowered, so "WIN" matches d_windowWidth anywhere in the name.
    return needle.empty() ? lower.empty() : lower.find(needle) != std::string::npos;
}

// print() of code typed into the console: its arguments as tostring()
// gives them, separated by tabs, as output lines.
int printToConsole(lua_State* L) {
    const int n = lua_gettop(L);
    std::string text;
    // tostring stays at the stack top and is copied for each call. print(1, nil) gives "1\tnil".
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* piece = lua_tostring(L, -1);
        if (i > 1)
            text += '\t';
        text += piece ? piece : "";
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Prints to the registered console, which may not be the one that ran the code.
    if (Console* console = Console::instance())
        console->print(text.c_str());
    return 0;
}

}  // namespace

std::string Console::editLine() const { return wideToUtf8(m_line); }

// --- typing -------------------------------------------------------------------------

void Console::insert(const std::u16string& text) {
    // The min call keeps the subtraction from wrapping. With a 65530-unit line, a 10-unit paste
    // inserts 6 units, cut before control characters are replaced.
    const size_t room = kMaxLineUnits - std::min(kMaxLineUnits, m_line.size());
    const std::u16string piece = oneLine(text.substr(0, room));
    m_line.insert(size_t(m_cursor), piece);
    m_cursor += int(piece.size());
    refreshInput();
}

void Console::typeText(const std::string& utf8) {
    std::u16string typed;
    // Compares each UTF-16 unit with the hotkey code and drops those that match.
    for (char16_t c : utf8ToWide(utf8))
        if (int(c) != cvars::v_ConsoleHotkey->value.i)
            typed += c;
    insert(typed);
}

void Console::setLine(const std::u16string& line) {
    // Truncated like an insert, with the cursor placed at the end.
    m_line = oneLine(line.substr(0, kMaxLineUnits));
    m_cursor = int(m_line.size());
    refreshInput();
}

void Console::paste() {
    if (!SDL_HasClipboardText())
        return;
    char* text = SDL_GetClipboardText();
    if (text)
        insert(utf8ToWide(text));
    // SDL requires this free; it runs even when the clipboard call returned null.
    SDL_free(text);
}

// The field shows a long line around the cursor only.
void Console::refreshInput() {
    if (!m_input)
        return;
    size_t start = 0;
    if (m_line.size() > size_t(kShownInputUnits))
        start = size_t(std::clamp(m_cursor - kShownInputUnits * 3 / 4, 0, int(m_line.size()) - kShownInputUnits));
    m_input->set_text(wideToUtf8(m_line.substr(start, kShownInputUnits)).c_str());
    m_input->m_caret = m_cursor - int(start);
}

std::string Console::inputText() const { return m_input ? m_input->get_text().c_str() : ""; }

// --- keys ---------------------------------------------------------------------------

void Console::onEvent(const SDL_Event& event) {
    RenderLayerSWF::onEvent(event);
    if (!m_ready || !isVisible())
        return;
    if (event.type == SDL_TEXTINPUT)
        typeText(std::string(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
    else if (event.type == SDL_KEYDOWN)
        keyDown(event.key.keysym);
}

void Console::keyDown(const SDL_Keysym& key) {
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    // Taken before the switch; only Delete, End and Right read it, and none of them changes the
    // line first.
    const int length = int(m_line.size());
    switch (key.sym) {
    case SDLK_BACKSPACE:
        if (m_cursor > 0) {
            m_line.erase(size_t(--m_cursor), 1);
            refreshInput();
        }
        break;
    case SDLK_TAB: complete(); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (m_listOpen) {
            const std::vector<std::string>& entries = m_historyList ? m_history : m_completions;
            const int sel = selection();
            // The kept selection may be 0 on an empty list, so it is range-checked before use.
            if (sel >= 0 && sel < int(entries.size()))
                setLine(utf8ToWide(entries[size_t(sel)]));
            closeList();
        } else {
            execute();   // may destroy this console: nothing after it
        }
        break;
    case SDLK_ESCAPE: closeList(); break;
    case SDLK_v:
        if (ctrl)
            paste();
        break;
    case SDLK_INSERT:
        if (shift)
            paste();
        break;
    case SDLK_DELETE:
        // Ctrl+Delete empties the whole line.
        if (ctrl)
            setLine(u"");
        else if (m_cursor < length) {
            m_line.erase(size_t(m_cursor), 1);
            refreshInput();
        }
        break;
    case SDLK_HOME:
        if (ctrl)
            showOutputFrom(0);
        else {
            m_cursor = 0;
            refreshInput();
        }
        break;
    case SDLK_END:
        if (ctrl)
            showOutputFrom(int(m_output.size()));
        else {
            m_cursor = length;
            refreshInput();
        }
        break;
    case SDLK_PAGEUP:
        if (m_listOpen)
            pageList(-kShownListEntries);
        else
            scrollOutput(-kShownOutputLines);
        break;
    case SDLK_PAGEDOWN:
        if (m_listOpen)
            pageList(kShownListEntries);
        else
            scrollOutput(kShownOutputLines);
        break;
    case SDLK_LEFT:
        if (m_cursor > 0) {
            --m_cursor;
            refreshInput();
        }
        break;
    case SDLK_RIGHT:
        if (m_cursor < length) {
            ++m_cursor;
            refreshInput();
        }
        break;
    case SDLK_UP:
        if (m_listOpen)
            moveSelection(-1);
        else if (!m_history.empty()) {
            // m_historyPos starts one past the newest entry, so the first Up shows the newest:
            // with 3 entries, position 3 becomes 2.
            m_historyPos = std::max(0, m_historyPos - 1);
            setLine(utf8ToWide(m_history[size_t(m_historyPos)]));
        }
        break;
    case SDLK_DOWN:
        if (m_listOpen)
            moveSelection(1);
        else if (ctrl)
            openList(true);
        else if (!m_history.empty()) {
            // Down stops at the newest entry and does not return to an empty line.
            m_historyPos = std::min(int(m_history.size()) - 1, m_historyPos + 1);
            setLine(utf8ToWide(m_history[size_t(m_historyPos)]));
        }
        break;
    default: break;
    }
}

// --- execution ----------------------------------------------------------------------

bool Console::execute() {
    if (!m_ready)
        return true;
    const std::string line = editLine();
    // The line is recorded and cleared before it runs, so code that runs can overwrite the edit
    // line itself.
    addHistory(line);
    setLine(u"");
    const std::vector<std::string> pieces = splitPieces(line);
    CVar* var = findCVar(pieces[0].c_str());
    if (!var) {
        Watch watch(*this);
        runScript(line);
        // After the script, only the watch is read. When this console is gone, no member may be
        // touched.
        return !watch.gone();
    }
    if (pieces.size() == 1) {
        // A lone CVar name replaces the edit line with "name value", ready to edit and run again.
        setLine(utf8ToWide(std::string(var->name) + " " + valueText(*var)));
        return true;
    }
    idLexer lexer(line.c_str(), int(line.size()), "console");
    // The whole line goes through the configuration parser, which looks the name up again and
    // reports bad values to the developer log.
    parseConfig(lexer);
    return true;
}

// While the line runs, print() writes into the console; errors reach it
// through _ALERT as every script error does.
void Console::runScript(const std::string& line) {
    lua_State* L = script::currentState();
    if (!L)
        return;
    lua_getglobal(L, "print");
    // The current print is kept in the registry so that it can be restored after the line runs.
    const int saved = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, printToConsole);
    lua_setglobal(L, "print");
    script::execBuffer(line.c_str(), line.size(), "console");
    // Code that set print itself keeps its choice.
    lua_getglobal(L, "print");
    const bool ours = lua_tocfunction(L, -1) == printToConsole;
    lua_pop(L, 1);
    if (ours) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, saved);
        lua_setglobal(L, "print");
    }
    // The reference is released whether or not print was restored.
    luaL_unref(L, LUA_REGISTRYINDEX, saved);
}

// --- completion ---------------------------------------------------------------------

void Console::complete() {
    if (!m_ready)
        return;
    const std::string needle = lowered(editLine().c_str());
    m_completions.clear();
    // CVars come first, in the registry's sorted index order, then script globals in the order the
    // script host gives them.
    for (int i = 0; i < cvarCount(); ++i)
        if (matches(cvarAt(i)->name, needle))
            m_completions.emplace_back(cvarAt(i)->name);
    for (const char* name = script::firstGlobalName(); name; name = script::nextGlobalName())
        if (matches(name, needle))
            m_completions.emplace_back(name);
    // With no match, the list is hidden and its field emptied rather than left showing old
    // entries.
    if (m_completions.empty()) {
        closeList();
        if (m_completionField)
            m_completionField->set_text("");
        return;
    }
    openList(false);
}

// --- history ------------------------------------------------------------------------

// The newest kMaxHistory lines of the file, each at most kMaxLineUnits bytes.
void Console::loadHistory() {
    // The file is read through the VFS but appended at a host path in addHistory.
    VFS::File* file = VFS::find(cvars::v_ConsoleHistory->text.c_str());
    if (!file)
        return;
    const char* bytes = file->data(0, 0);
    size_t end = bytes ? file->size() : 0;
    m_history.clear();
    // For "a\nb\n", the final newline is dropped, so the entries are "a" and "b" with no empty
    // third entry.
    if (end > 0 && bytes[end - 1] == '\n')
        --end;   // no entry after the last newline
    if (end > 0) {
        // Back over the newest lines only, so a huge file costs no more.
        size_t start = end;
        // Each newline found going backward starts one more line. For "a\nb\nc" and a limit of 2,
        // the second newline back sits at byte 1, so reading starts at byte 2 and gives "b" and
        // "c".
        for (size_t lines = 1;; ++lines) {
            const char* newline = lastNewline(bytes, start);
            if (!newline) {
                start = 0;
                break;
            }
            start = size_t(newline - bytes);
            if (lines == kMaxHistory) {
                ++start;
                break;
            }
        }
        // Empty lines between newlines become empty entries, and each entry is cut to
        // kMaxLineUnits bytes.
        for (size_t pos = start;;) {
            const void* newline = memchr(bytes + pos, '\n', end - pos);
            const size_t stop = newline ? size_t(static_cast<const char*>(newline) - bytes) : end;
            m_history.push_back(oneLine(std::string(bytes + pos, std::min(stop - pos, kMaxLineUnits))));
            if (!newline)
                break;
            pos = stop + 1;
        }
    }
    file->close();
    // Set one past the newest entry, so Up first shows the newest.
    m_historyPos = int(m_history.size());
}

void Console::addHistory(const std::string& line) {
    // A repeat of the newest entry is neither stored nor written to the file.
    if (!m_history.empty() && m_history.back() == line)
        return;
    if (cvars::v_ConsoleHistoryUnique->value.b &&
        std::find(m_history.begin(), m_history.end(), line) != m_history.end())
        return;
    m_history.push_back(line);
    // The oldest entry is dropped, so the list never grows past kMaxHistory.
    if (m_history.size() > kMaxHistory)
        m_history.erase(m_history.begin());
    m_historyPos = int(m_history.size());
    // Written before the line runs: a line that never returns is kept.
    core::FileWriter file;
    const std::string path = platform::hostPath(cvars::v_ConsoleHistory->text);
    // The file is opened for appending; each line is flushed at once so it survives a line that
    // never returns.
    if (file.open(path.c_str(), true)) {
        const std::string record = line + "\n";
        if (file.write(record.data(), record.size()) == record.size()) {
            file.flush();
            return;
        }
    }
    // Reported once per console; later failures stay silent.
    if (!m_historyWriteFailed) {
        m_historyWriteFailed = true;
        print(("console: cannot write the history file '" + cvars::v_ConsoleHistory->text + "'").c_str());
    }
}
