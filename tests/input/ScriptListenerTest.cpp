// The listeners scripts create, driven by queued platform events.
#include "InputFixture.h"

namespace {

using ScriptListeners = InputTest;

// on_key calls and hot-key runs are written to the global `log`. Each run
// collects the key listener of the run before.
const char* kKeyGame = R"lua(
keys = nil
collectgarbage("collect")
log = ""
function on_key(a, b) log = log .. "key(" .. a .. "," .. b .. ")" end
keys = _create_hotkey_listener()
)lua";

// kKeyGame runs again for each case, so the previous case's listener is collected and log starts
// empty. Hot key 0 runs only with no modifiers at all, Num and Caps Lock included; KMOD_CTRL runs
// for either Ctrl and tolerates Num Lock but not Shift; a left-side modifier does not match the
// right one.
TEST_F(ScriptListeners, HotkeyModifierRules) {
    struct Case {
        const char* hotkeyModifiers;   // as the script writes them
        uint16_t eventModifiers;
        bool runs;
    };
    const Case cases[] = {
        {"0", KMOD_NONE, true},
        {"0", KMOD_NUM, false},   // Num and Caps Lock are part of the word
        {"0", KMOD_CAPS, false},
        {"0", KMOD_LSHIFT, false},
        {"KMOD_CTRL", KMOD_LCTRL, true},
        {"KMOD_CTRL", KMOD_RCTRL, true},
        {"KMOD_CTRL", KMOD_LCTRL | KMOD_NUM, true},
        {"KMOD_CTRL", KMOD_NONE, false},
        {"KMOD_CTRL", KMOD_LSHIFT, false},
        {"KMOD_LALT", KMOD_RALT, false},
    };
    for (const Case& c : cases) {
        run(kKeyGame);
        // Builds, for example, keys:addHotkey(SDLK_a, KMOD_CTRL, 'log = log .. "hot"').
        run(std::string("keys:addHotkey(SDLK_a, ") + c.hotkeyModifiers + ", 'log = log .. \"hot\"')");
        run("keys:addHotkey(SDLK_b, 0, 'log = log .. \"other\"')");
        push(key(SDL_KEYDOWN, SDLK_a, c.eventModifiers));
        input::update();
        EXPECT_EQ(value("log").find("hot") != std::string::npos, c.runs)
            << c.hotkeyModifiers << " / " << c.eventModifiers << ": " << value("log");
        // The hot key on SDLK_b never runs for an a press: the key code must match too.
        EXPECT_EQ(value("log").find("other"), std::string::npos);
    }
}

// Every matching hot key runs, in the order added, before on_key; Ctrl, Alt
// and GUI make the press a shortcut that on_key does not hear about.
TEST_F(ScriptListeners, OnKeyAfterHotkeysUnlessAShortcut) {
    struct Case {
        uint16_t modifiers;
        const char* log;
    };
    // Each case logs "12" once: with no modifiers the pair added with 0 runs, and with a modifier
    // the pair added with the full modifier word does. on_key gets 0 and the scancode, 4 for
    // SDL_SCANCODE_A.
    const Case cases[] = {
        {KMOD_NONE, "12key(0,4)"},
        {KMOD_LSHIFT, "12key(0,4)"},
        {KMOD_CAPS, "12key(0,4)"},
        {KMOD_LCTRL, "12"},
        {KMOD_RALT, "12"},
        {KMOD_LGUI, "12"},
    };
    for (const Case& c : cases) {
        run(kKeyGame);
        run("keys:addHotkey(SDLK_a, 0, 'log = log .. 1') keys:addHotkey(SDLK_a, 0, 'log = log .. 2')");
        run("keys:addHotkey(SDLK_a, KMOD_SHIFT + KMOD_CTRL + KMOD_ALT + KMOD_GUI + KMOD_CAPS, 'log = log .. 1')");
        run("keys:addHotkey(SDLK_a, KMOD_SHIFT + KMOD_CTRL + KMOD_ALT + KMOD_GUI + KMOD_CAPS, 'log = log .. 2')");
        push(key(SDL_KEYDOWN, SDLK_a, c.modifiers, SDL_SCANCODE_A));
        // The key-up adds nothing to the log.
        push(key(SDL_KEYUP, SDLK_a, c.modifiers, SDL_SCANCODE_A));   // ignored
        input::update();
        EXPECT_EQ(value("log"), c.log) << c.modifiers;
    }
}

TEST_F(ScriptListeners, TypedTextReachesOnKey) {
    struct Case {
        const char* utf8;
        const char* log;
    };
    // on_key gets the first UTF-16 unit and the first byte as a signed char: for é, U+00E9 is 233
    // and byte 0xC3 = 195 is -61; for the emoji, the first surrogate is 0xD83D = 55357 and byte
    // 0xF0 is -16; empty text gives 0 and 0.
    const Case cases[] = {
        {"a", "key(97,97)"},
        {"\xc3\xa9", "key(233,-61)"},               // é
        {"\xe2\x82\xac", "key(8364,-30)"},          // €
        {"\xf0\x9f\x98\x80", "key(55357,-16)"},     // U+1F600: the first surrogate
        {"", "key(0,0)"},
    };
    for (const Case& c : cases) {
        run(kKeyGame);
        push(text(c.utf8));
        input::update();
        EXPECT_EQ(value("log"), c.log) << c.utf8;
    }
}

TEST_F(ScriptListeners, MouseCodesByButtonAndWheel) {
    run(R"lua(
log = ""
mouse = _create_mouse_listener()
for i = 0, 6 do mouse:setHandler(i, "log = log .. 'c" .. i .. "'") end
mouse:setHandler(7, "log = log .. 'never'")
mouse:setHandler(-1, "log = log .. 'never'")
)lua");
    struct Case {
        SDL_Event event;
        const char* log;
    };
    // Presses of left to X2 give codes 1 to 5, a press of button 6 gives none, every release gives
    // 6, a positive wheel gives 4 and a zero or negative wheel gives 5; motion gives none. The
    // handlers set for 7 and -1 never run.
    const Case cases[] = {
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), "c1"},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), "c2"},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), "c3"},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), "c4"},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2), "c5"},
        {button(SDL_MOUSEBUTTONDOWN, 6), ""},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), "c6"},
        {button(SDL_MOUSEBUTTONUP, 9), "c6"},
        {wheel(2), "c4"},
        {wheel(0), "c5"},
        {wheel(-1), "c5"},
        {motion(5, 5, SDL_BUTTON_LMASK), ""},
    };
    for (const Case& c : cases) {
        run("log = ''");
        push(c.event);
        input::update();
        EXPECT_EQ(value("log"), c.log) << "type " << c.event.type << " button " << int(c.event.button.button);
    }
    // The later X1 press logs "up", not "c4": setWheelHandler(1) replaces the handler for code 4
    // and -1 the one for code 5, the codes X1 and X2 use too. Neither 0 nor 2 sets a handler that
    // these events reach.
    run("log = '' mouse:setWheelHandler(1, 'log = log .. \"up\"') mouse:setWheelHandler(-1, 'log = log .. \"down\"')");
    run("mouse:setWheelHandler(0, 'log = log .. \"never\"') mouse:setWheelHandler(2, 'log = log .. \"never\"')");
    push(wheel(1));
    push(wheel(-1));
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1));
    input::update();
    EXPECT_EQ(value("log"), "updownup");
}

TEST_F(ScriptListeners, FocusChangesPauseAndCallTheHandler) {
    struct Case {
        const char* updateInactive;
        const char* handlerName;
        bool pausedWhileAway;
    };
    const Case cases[] = {
        {"false", "on_change_focus", true},
        {"true", "on_change_focus", false},
        {"false", "my_focus", true},
    };
    // d_updateInactive false pauses the root while focus is away, true does not;
    // s_FocusScriptHandler names the script function that is called. The MOVED window event adds
    // nothing to the log.
    for (const Case& c : cases) {
        setFromText(*cvars::d_updateInactive, c.updateInactive);
        setFromText(*cvars::s_FocusScriptHandler, c.handlerName);
        run(std::string("log = '' function ") + c.handlerName + "(on) log = log .. tostring(on) .. ' ' end");
        run("focus = _create_focus_listener()");
        push(window(SDL_WINDOWEVENT_FOCUS_LOST));
        input::update();
        EXPECT_EQ(root->isPaused(), c.pausedWhileAway) << c.handlerName;
        push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
        push(window(SDL_WINDOWEVENT_MOVED));
        input::update();
        EXPECT_FALSE(root->isPaused());
        EXPECT_EQ(value("log"), "false true ") << c.handlerName;
        // Drops the handler and collects the focus listener, so the next case's listener is the
        // only one.
        run(std::string(c.handlerName) + " = nil focus = nil collectgarbage('collect')");
    }
    // Puts both cvars back to the values the first case uses, for later tests.
    setFromText(*cvars::d_updateInactive, "false");
    setFromText(*cvars::s_FocusScriptHandler, "on_change_focus");
}

// A listener leaves the chain once its script value is collected, also in
// the middle of a dispatch, which then stops.
TEST_F(ScriptListeners, CollectedListenersLeaveTheChain) {
    // first's handler collects second in the middle of the dispatch: second's handler does not run
    // and the chain shrinks to one.
    run(R"lua(
log = ""
first = _create_mouse_listener()
second = _create_mouse_listener()
first:setHandler(1, "log = log .. 'first' second = nil collectgarbage('collect')")
second:setHandler(1, "log = log .. 'second'")
)lua");
    EXPECT_EQ(input::listenerCount(), 2);
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    input::update();
    EXPECT_EQ(input::listenerCount(), 1);
    EXPECT_EQ(value("log"), "first");
    run("first = nil collectgarbage('collect')");
    EXPECT_EQ(input::listenerCount(), 0);
}

// a's handler adds a focus listener in the middle of the dispatch, so b does not hear the press
// and the count goes from 2 to 3.
TEST_F(ScriptListeners, ListenerCreatedByCodeStopsTheEvent) {
    run(R"lua(
log = ""
keep = {}
a = _create_mouse_listener()
b = _create_mouse_listener()
a:setHandler(1, "log = log .. 'a' keep[#keep + 1] = _create_focus_listener()")
b:setHandler(1, "log = log .. 'b'")
)lua");
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    input::update();
    EXPECT_EQ(value("log"), "a");
    EXPECT_EQ(input::listenerCount(), 3);
}

// Hot-key code that collects its own listener: the next matching hot key
// and on_key are not run, and nothing touches the destroyed listener.
TEST_F(ScriptListeners, HotkeyCodeCollectingItsListener) {
    // The second key press finds no listener left, so the log stays "gone".
    run(kKeyGame);
    run("keys:addHotkey(SDLK_a, 0, 'log = log .. \"gone\" keys = nil collectgarbage(\"collect\") collectgarbage(\"collect\")')");
    run("keys:addHotkey(SDLK_a, 0, 'log = log .. \"never\"')");
    push(key(SDL_KEYDOWN, SDLK_a, 0));
    push(key(SDL_KEYDOWN, SDLK_a, 0));
    input::update();
    EXPECT_EQ(value("log"), "gone");
    EXPECT_EQ(input::listenerCount(), 0);
}

TEST_F(ScriptListeners, ScriptSurface) {
    struct Case {
        const char* expr;
        const char* value;
    };
    // KMOD_CTRL is the two Ctrl bits 64 | 128 = 192; value returns each result as text.
    const Case cases[] = {
        {"KMOD_CTRL", "192"},         {"KMOD_SHIFT", "3"},           {"KMOD_ALT", "768"},
        {"KMOD_GUI", "3072"},         {"KMOD_NUM", "4096"},          {"SDLK_F1", "1073741882"},
        {"SDLK_a", "97"},             {"SDLK_z", "122"},             {"SDLK_KP_ENTER", "1073741912"},
        {"SDL_SCANCODE_LEFT", "80"},  {"SDL_SCANCODE_BACKSPACE", "42"},
        {"type(input_update)", "function"},
        {"type(_create_focus_listener())", "userdata"},
        {"type(_create_hotkey_listener().addHotkey)", "function"},
        {"type(_create_mouse_listener().setWheelHandler)", "function"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.expr), c.value) << c.expr;
}

// Long names are cut to 135 characters, and an empty name is stored as empty.
TEST_F(ScriptListeners, GestureHandlerNameIsRecorded) {
    run("set_gesture_handler('on_gesture')");
    EXPECT_EQ(input::gestureHandlerName(), "on_gesture");
    run("set_gesture_handler(string.rep('g', 200))");
    EXPECT_EQ(input::gestureHandlerName(), std::string(135, 'g'));
    run("set_gesture_handler('')");
    EXPECT_EQ(input::gestureHandlerName(), "");
}

}  // namespace
