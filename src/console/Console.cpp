// The console layer: its fields, the output log and the lists.
#include "console/Console.h"

#include <algorithm>
#include <cstdio>

#include "console/ConsoleCVars.h"
#include "core/Text.h"
#include "layers/LayerManager.h"
#include "render/fonts/BitmapFont.h"
#include "script/ScriptHost.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/display/text_field.h"

namespace {

// Depth of the output field in the panel and of the list field in its own clip; the edit line goes
// one above, at kFieldDepth + 1.
constexpr int kFieldDepth = 16000;   // above anything the movie places
// Scales a font line height in pixels to movie units: a 12-pixel line becomes 240.
constexpr float kTwips = 20.0f;

// Script errors and _ALERT go to the newest console; without a working one
// they stay on the standard error stream.
void writeToConsole(const char* text) {
    // Falls back to the standard error stream both when no console exists and when its setUp
    // failed, because ready() stays false in that case.
    Console* console = Console::instance();
    if (console && console->ready()) {
        console->print(text);
        return;
    }
    fprintf(stderr, "%s\n", text ? text : "");
}

// The box of a named child of clip (in the clip's space), else the union
// of all its children.
swf::rect areaOf(swf::character* clip, const char* childName, bool* found) {
    // Without children, the returned box is default-built and found stays false.
    swf::rect box;
    bool any = false;
    *found = false;
    // Children are walked by index until get_character returns null. A name match returns that
    // child's box at once, even after earlier boxes were merged. Boxes x 0..100, y 0..50 and x
    // 20..200, y 10..80 with no match merge to x 0..200, y 0..80.
    for (int i = 0; swf::character* child = clip->get_character(i); ++i) {
        const swf::rect b = child->get_bound();
        if (child->get_name() == childName) {
            *found = true;
            return b;
        }
        if (!any) {
            box = b;
            any = true;
        } else {
            box = swf::rect(std::min(box.x_min, b.x_min), std::max(box.x_max, b.x_max),
                            std::min(box.y_min, b.y_min), std::max(box.y_max, b.y_max));
        }
    }
    return box;
}

swf::edit_text_character* makeField(swf::character* clip, const char* name, int depth, const swf::rect& box,
                                    bool multiline) {
    // Only a sprite is passed as the field's parent; any other clip gives a null parent.
    swf::sprite_instance* parent = clip->is(swf::AS_SPRITE) ? static_cast<swf::sprite_instance*>(clip) : nullptr;
    swf::edit_text_character* field = swf::create_text_field(parent, name, depth, box);
    if (!field)
        return nullptr;
    // Uses the font setUp looked up by the same name, so the glyphs match the line height measured
    // there.
    field->m_font_name = cvars::v_ConsoleFont->text.c_str();
    field->m_color = swf::rgba(255, 255, 255, 255);
    field->m_multiline = multiline;   // lines break only where the text says
    field->m_alignment = swf::edit_text_character_def::ALIGN_LEFT;
    field->m_vertical_alignment = 1;
    return field;
}

}  // namespace

// The script writer is installed first and checks ready(), so output goes to stderr until setUp
// succeeds. History is loaded only into a working console.
Console::Console() : RenderLayerSWF("console"), Kest::Singleton<Console>(this) {
    script::setConsoleWriter(writeToConsole);
    if (init())
        setUp();
    if (m_ready)
        loadHistory();
}

Console::~Console() {
    // The writer is cleared only when this console is the registered instance, so destroying an
    // older console leaves the newer one's output in place.
    if (Console::instance() == this)
        script::setConsoleWriter(nullptr);
    // The script owns the console: when it goes, no layer entry may keep it.
    if (LayerManager* manager = LayerManager::instance())
        manager->forgetLayer(this);
    // Text input is started only by showing a ready console, so only that case is undone here.
    if (m_ready && isVisible())
        SDL_StopTextInput();
}

// Each early return leaves m_ready false, and every public method then does nothing.
void Console::setUp() {
    const render::BitmapFont* font = render::findFont(cvars::v_ConsoleFont->text.c_str());
    swf::sprite_instance* movie = root() ? root()->get_root_movie() : nullptr;
    if (!font || !movie)
        return;
    swf::character* panel = movie->get_character_by_name("console", true, nullptr);
    swf::character* list = movie->get_character_by_name("auto_complete", true, nullptr);
    if (!panel || !list || !panel->is(swf::AS_SPRITE) || !list->is(swf::AS_SPRITE))
        return;
    // Calls the base class directly, because Console::setVisible returns early while m_ready is
    // still false.
    RenderLayerSWF::setVisible(false);

    // At least one pixel tall: a 12-pixel font gives 240.
    const float line = float(std::max(1, render::lineHeight(font))) * kTwips;
    bool hasOutput = false, hasInput = false, hasList = false;
    swf::rect outputBox = areaOf(panel, "output_area", &hasOutput);
    swf::rect inputBox = areaOf(panel, "input_area", &hasInput);
    // Without input_area, the edit line takes the bottom line of the output box. For output y
    // 0..2000 it spans 1760..2000, and it never starts above the box's top.
    if (!hasInput) {
        inputBox = outputBox;
        inputBox.y_min = std::max(outputBox.y_min, outputBox.y_max - line);
    }
    // With neither child found, both boxes come from the union of the panel's children, and the
    // output ends where the input begins: 0..1760.
    if (!hasOutput)
        outputBox.y_max = inputBox.y_min;
    const swf::rect listBox = areaOf(list, "list_area", &hasList);

    m_outputField = makeField(panel, "console_output", kFieldDepth, outputBox, true);
    m_input = makeField(panel, "console_input", kFieldDepth + 1, inputBox, false);
    m_completionField = makeField(list, "auto_complete_output", kFieldDepth, listBox, true);
    // A partial failure leaves some fields made but the console inert.
    if (!m_outputField || !m_input || !m_completionField)
        return;
    m_input->m_has_caret = true;
    m_completionClip = list;
    // The list stays hidden until openList shows it.
    m_completionClip->set_visible(false);
    m_ready = true;
}

void Console::print(const char* text) {
    if (!m_ready || !text)
        return;
    // One entry per print, whatever it holds: a report of several lines
    // scrolls as one entry.
    m_output.emplace_back(text);
    // Drops the oldest entries: with 4097 entries, the first one is erased.
    if (m_output.size() > kMaxOutputLines)
        m_output.erase(m_output.begin(), m_output.end() - ptrdiff_t(kMaxOutputLines));
    // A negative start for fewer than 16 entries is clamped to 0 by showOutputFrom.
    showOutputFrom(int(m_output.size()) - kShownOutputLines);
}

void Console::clear() {
    if (!m_ready)
        return;
    m_output.clear();
    showOutputFrom(0);
}

// The list is closed before focus moves, so a reopened console starts on the edit line.
void Console::setVisible(bool visible) {
    if (!m_ready)
        return;
    RenderLayerSWF::setVisible(visible);
    if (visible) {
        closeList();
        if (root())
            root()->set_focus(m_input.get());
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

// The edit line keeps the keyboard focus, so typed text goes there.
void Console::update(float dt) {
    // Focus is reasserted every frame, and the caret is drawn only while the console is visible.
    RenderLayerSWF::update(dt);
    if (!m_ready || !root())
        return;
    root()->set_focus(m_input.get());
    m_input->m_has_caret = isVisible();
}

// --- output -----------------------------------------------------------------------

void Console::scrollOutput(int lines) { showOutputFrom(m_outputScroll + lines); }

void Console::showOutputFrom(int first) {
    const int count = int(m_output.size());
    // Clamps to the last full page. With 20 entries and first 100, the scroll becomes 4 and
    // entries 4..19 are shown. With 5 entries, 5 - 16 is negative, so the scroll becomes 0.
    m_outputScroll = std::max(0, std::min(first, count - kShownOutputLines));
    std::string text;
    for (int i = m_outputScroll; i < count && i < m_outputScroll + kShownOutputLines; ++i) {
        if (i > m_outputScroll)
            text += '\n';
        text += m_output[size_t(i)];
    }
    if (m_outputField)
        m_outputField->set_text(text.c_str());
}

std::string Console::outputText() const { return m_outputField ? m_outputField->get_text().c_str() : ""; }

// --- the list (completions or history) -----------------------------------------------

int Console::listSize() const { return int(m_historyList ? m_history.size() : m_completions.size()); }

int Console::selection() const { return m_historyList ? m_historyPos : m_completionSel; }

void Console::setSelection(int index) {
    // On an empty list, min gives -1 and max raises it to 0. The scroll then follows the
    // selection: selection 12 at scroll 0 moves the scroll to 4, which shows entries 4..12.
    const int clamped = std::max(0, std::min(index, listSize() - 1));
    (m_historyList ? m_historyPos : m_completionSel) = clamped;
    if (clamped < m_listScroll)
        m_listScroll = clamped;
    else if (clamped >= m_listScroll + kShownListEntries)
        m_listScroll = clamped - kShownListEntries + 1;
    refreshList();
}

void Console::moveSelection(int delta) { setSelection(selection() + delta); }

// Paging stops where the last page is full: at entries - 9 (0 for a list
// shorter than a page). Up and Down still reach the last entries.
void Console::pageList(int delta) {
    // With 30 entries the last page starts at 21, so paging down from 15 stops at 21 rather than
    // 24.
    const int lastPageStart = std::max(0, listSize() - kShownListEntries);
    setSelection(std::max(0, std::min(selection() + delta, lastPageStart)));
}

void Console::openList(bool history) {
    m_historyList = history;
    m_listOpen = true;
    m_listScroll = 0;
    // The history list keeps m_historyPos and opens on the current history entry; completions
    // restart at their first entry.
    if (!history)
        m_completionSel = 0;
    if (m_completionClip)
        m_completionClip->set_visible(true);
    // Re-clamps the kept selection, scrolls to it and fills the field.
    setSelection(selection());
}

void Console::closeList() {
    // The field keeps its text while hidden; refreshList rewrites it on the next open.
    m_listOpen = false;
    if (m_completionClip)
        m_completionClip->set_visible(false);
}

void Console::refreshList() {
    std::string text;
    // The list shows whichever list was last opened; selection() follows the same flag.
    const std::vector<std::string>& entries = m_historyList ? m_history : m_completions;
    const int sel = selection();
    for (int i = m_listScroll; i < int(entries.size()) && i < m_listScroll + kShownListEntries; ++i) {
        if (i > m_listScroll)
            text += '\n';
        // The selected entry is marked by this prefix in the field's text.
        if (i == sel)
            text += ">>>   ";
        text += entries[size_t(i)];
    }
    if (m_completionField)
        m_completionField->set_text(text.c_str());
}

std::string Console::listText() const { return m_completionField ? m_completionField->get_text().c_str() : ""; }
