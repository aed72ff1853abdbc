// The debug console: an in-game command line drawn over the game. It is a
// SWF layer showing the movie "console" (content of the game), into which
// it puts three text fields made at run time:
//   console_input          the edit line, inside the clip "console" over
//                          its child "input_area" (else the clip's bottom
//                          line);
//   console_output         the last 16 printed lines, inside "console" over
//                          its child "output_area" (else the rest of it);
//   auto_complete_output   a list of 9 entries (completions or the
//                          history), over the clip "auto_complete".
// A typed line that starts with a CVar name shows it ("name") or sets it
// ("name value", configuration syntax); any other line runs as script code,
// whose print() and errors show in the output. Executed lines are appended
// to the history file (v_ConsoleHistory) before they run, so a line that
// never returns is kept. Tab completes over CVar names and script globals.
//
// Made by the script (_create_console), which owns it: it lives until its
// script value is collected and then leaves the layer manager. Without the
// movie, its clips or the font v_ConsoleFont it stays inert.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "core/Kest.h"
#include "layers/RenderLayerSWF.h"
#include "swf/base/ref_counted.h"

namespace swf {
class character;
class edit_text_character;
}  // namespace swf

class Console : public RenderLayerSWF, public Kest::Singleton<Console> {
public:
    static constexpr int kShownOutputLines = 16;
    static constexpr int kShownListEntries = 9;
    static constexpr size_t kMaxLineUnits = 65536;    // edit line and history entries
    static constexpr size_t kMaxHistory = 4096;       // entries kept (the newest)
    static constexpr size_t kMaxOutputLines = 4096;   // lines kept (the newest)

    Console();
    ~Console() override;

    // The script value holds the console: the layer manager only forgets it.
    bool managerMayDelete() const override { return false; }

    bool ready() const { return m_ready; }
    // One output entry per call; the output then shows the last 16.
    void print(const char* text);
    void clear();
    // Showing also closes the list, gives the edit line the keyboard focus
    // and starts text input; hiding stops text input.
    void setVisible(bool visible) override;
    void update(float dt) override;
    void onEvent(const SDL_Event& event) override;

    // --- what the keys do (only while visible) ---------------------------------
    void typeText(const std::string& utf8);   // at the cursor; the hotkey character is dropped
    // Runs the edit line. False when the code run destroyed this console.
    bool execute();
    void complete();                          // Tab
    void keyDown(const SDL_Keysym& key);

    // --- state ------------------------------------------------------------------
    std::string editLine() const;             // UTF-8
    int cursor() const { return m_cursor; }
    const std::vector<std::string>& history() const { return m_history; }
    int historyPosition() const { return m_historyPos; }
    const std::vector<std::string>& outputLines() const { return m_output; }
    int outputScroll() const { return m_outputScroll; }
    const std::vector<std::string>& completions() const { return m_completions; }
    bool listOpen() const { return m_listOpen; }
    bool historyListShown() const { return m_listOpen && m_historyList; }
    int selection() const;
    // The texts the three fields hold.
    std::string inputText() const;
    std::string outputText() const;
    std::string listText() const;

private:
    void setUp();
    void loadHistory();
    void addHistory(const std::string& line);
    void runScript(const std::string& line);
    void insert(const std::u16string& text);
    void setLine(const std::u16string& line);
    void scrollOutput(int lines);
    void showOutputFrom(int first);
    void openList(bool history);
    void closeList();
    void moveSelection(int delta);
    void pageList(int delta);
    void setSelection(int index);
    int listSize() const;
    void refreshInput();
    void refreshList();
    void paste();

    swf::gc_ptr<swf::edit_text_character> m_input;
    swf::gc_ptr<swf::edit_text_character> m_outputField;
    swf::gc_ptr<swf::edit_text_character> m_completionField;
    swf::gc_ptr<swf::character> m_completionClip;
    std::vector<std::string> m_output;
    int m_outputScroll = 0;
    std::vector<std::string> m_history;
    int m_historyPos = 0;
    std::vector<std::string> m_completions;
    int m_listScroll = 0;
    int m_completionSel = 0;
    bool m_historyList = false;
    bool m_listOpen = false;
    bool m_ready = false;
    bool m_historyWriteFailed = false;
    std::u16string m_line;
    int m_cursor = 0;
};
