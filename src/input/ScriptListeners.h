// The listeners scripts create (_create_focus_listener,
// _create_hotkey_listener, _create_mouse_listener). Each joins the hub's
// chain when constructed and leaves it when destroyed, which happens when
// its script value is collected.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/InputHub.h"

namespace input {

// Joins the chain for as long as it lives.
class ChainedListener : public Listener {
public:
    ChainedListener() { addListener(this); }
    ~ChainedListener() override { removeListener(this); }
};

// Window focus changes: pauses the game on focus loss (unless
// d_updateInactive) and calls the function named by s_FocusScriptHandler
// with true (gained) or false (lost).
class FocusListener : public ChainedListener {
public:
    void onEvent(const SDL_Event& event) override;
};

// Hot keys and on_key.
//   key down: every hot key of that key code whose modifiers match runs its
//             code (modifiers 0: only with no modifier at all, Num and Caps
//             Lock included; otherwise: any of the modifier bits held); then,
//             unless Ctrl, Alt or GUI is held, on_key(0, scan code).
//   text:     on_key(first UTF-16 unit, first byte as a signed number).
class KeyListener : public ChainedListener {
public:
    struct Hotkey {
        int32_t key;
        int32_t modifiers;
        std::string code;
    };

    void addHotkey(int32_t key, int32_t modifiers, const char* code);
    void onEvent(const SDL_Event& event) override;

private:
    void keyDown(const SDL_Event& event);
    void textInput(const SDL_Event& event);

    std::vector<Hotkey> m_hotkeys;
};

// Mouse buttons and the wheel run pieces of script code:
//   code 0..5: press of that button (4 also wheel away from the user,
//   5 also wheel towards); code 6: release of any button.
class MouseListener : public ChainedListener {
public:
    static constexpr int kReleaseCode = 6;
    static constexpr int kWheelAwayCode = 4;
    static constexpr int kWheelTowardsCode = 5;

    void setCode(int index, const char* code);   // ignored outside 0..6
    void onEvent(const SDL_Event& event) override;

private:
    void run(int index);

    std::array<std::string, 7> m_code;
};

}  // namespace input
