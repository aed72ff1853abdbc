#include <SDL.h>

#include <cstring>

#include "core/Text.h"
#include "input/ScriptCall.h"
#include "input/ScriptListeners.h"

namespace input {

namespace {

// With one of these held a key press is a shortcut, not typing.
constexpr uint16_t kShortcutModifiers = KMOD_CTRL | KMOD_ALT | KMOD_GUI;

bool hotkeyMatches(const KeyListener::Hotkey& hotkey, const SDL_Keysym& keysym) {
    if (hotkey.key != keysym.sym)
        return false;
    if (hotkey.modifiers == 0)
        return keysym.mod == 0;
    return (hotkey.modifiers & keysym.mod) != 0;
}

}  // namespace

void KeyListener::addHotkey(int32_t key, int32_t modifiers, const char* code) {
    m_hotkeys.push_back({key, modifiers, code ? code : ""});
}

void KeyListener::onEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN)
        keyDown(event);
    else if (event.type == SDL_TEXTINPUT)
        textInput(event);
}

// Hot-key code may add hot keys or collect this listener: the list is
// walked by index and the listener checked after every run.
void KeyListener::keyDown(const SDL_Event& event) {
    const SDL_Keysym keysym = event.key.keysym;
    Watch watch(*this);
    for (size_t i = 0; i < m_hotkeys.size(); ++i) {
        if (!hotkeyMatches(m_hotkeys[i], keysym))
            continue;
        const std::string code = m_hotkeys[i].code;
        runCode(code);
        if (watch.gone())
            return;
    }
    // The first number is the keysym's word after the modifiers, which
    // SDL 2 leaves unset (not always zeroed): always 0.
    if (!(keysym.mod & kShortcutModifiers))
        callGlobal("on_key", 0.0, double(keysym.scancode));
}

// The first UTF-16 unit of what was typed, and its first UTF-8 byte read
// as a signed byte ("é": 233 and -61).
void KeyListener::textInput(const SDL_Event& event) {
    const std::string text(event.text.text, strnlen(event.text.text, sizeof event.text.text));
    const std::u16string wide = utf8ToWide(text);
    const double unit = wide.empty() ? 0.0 : double(wide[0]);
    const double firstByte = double(static_cast<signed char>(event.text.text[0]));
    callGlobal("on_key", unit, firstByte);
}

}  // namespace input
