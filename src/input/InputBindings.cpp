// What scripts see of the input hub and its listeners.
#include "input/InputScript.h"

#include <string>

#include "script/ScriptFunction.h"

namespace input {

namespace {

// --- the hub ---------------------------------------------------------------

int inputUpdate(lua_State*) {
    update();
    return 0;
}

int lockMouseFn(lua_State*) {
    // The first script argument, read as a boolean, turns dropping of pointer events on or off.
    lockMouse(script::argBool(1));
    return 0;
}

// A global function recorded for gestures; nothing on this platform
// produces gestures, so it is only kept.
constexpr size_t kMaxGestureName = 135;
std::string gestureName;
script::Function<void>& gestureHandler() {
    static auto* handler = new script::Function<void>;   // outlives the script host
    return *handler;
}

int setGestureHandler(lua_State*) {
    const char* given = script::argString(1);
    // A null argument counts as an empty name, and longer names are cut to kMaxGestureName
    // characters: a 200-character name keeps its first 135.
    std::string name = std::string(given ? given : "").substr(0, kMaxGestureName);
    // Naming the current handler again leaves the binding untouched.
    if (name == gestureName)
        return 0;
    gestureName = name;
    // The old binding is dropped first, so an empty name just clears the handler.
    gestureHandler().reset();
    if (!name.empty())
        gestureHandler().bind(name.c_str());
    return 0;
}

// --- listeners ---------------------------------------------------------------

template <class T> int createListener(lua_State*) {
    // Constructs the listener in place, in the storage that script::newObject returns; the 1 tells
    // the script host how many results there are.
    new (script::newObject<T>()) T;
    return 1;
}

int addHotkey(KeyListener& listener) {
    // Script argument 1 is the listener itself, so the hotkey's own values start at argument 2.
    listener.addHotkey(script::argInt(2), script::argInt(3), script::argString(4));
    return 0;
}

int setHandler(MouseListener& listener) {
    listener.setCode(script::argInt(2), script::argString(3));
    return 0;
}

int setWheelHandler(MouseListener& listener) {
    const int direction = script::argInt(2);
    // Only directions 1 and -1 pick a wheel code; any other value is ignored.
    if (direction == 1)
        listener.setCode(MouseListener::kWheelAwayCode, script::argString(3));
    else if (direction == -1)
        listener.setCode(MouseListener::kWheelTowardsCode, script::argString(3));
    return 0;
}

// Each listener class registers its destructor, so listeners created from scripts are destroyed
// through these classes.
const script::Class<FocusListener> focusClass{script::destructor<FocusListener>()};
const script::Class<KeyListener> keyClass{
    script::method<&addHotkey>("addHotkey"),
    script::destructor<KeyListener>(),
};
const script::Class<MouseListener> mouseClass{
    script::method<&setHandler>("setHandler"),
    script::method<&setWheelHandler>("setWheelHandler"),
    script::destructor<MouseListener>(),
};

// The global names scripts call; the three starting with an underscore create one listener object
// each.
const script::Functions inputFunctions{
    {"input_update", inputUpdate},
    {"lock_mouse", lockMouseFn},
    {"set_gesture_handler", setGestureHandler},
    {"_create_focus_listener", createListener<FocusListener>},
    {"_create_hotkey_listener", createListener<KeyListener>},
    {"_create_mouse_listener", createListener<MouseListener>},
};

}  // namespace

// Empty until a script sets a non-empty name.
const std::string& gestureHandlerName() { return gestureName; }

}  // namespace input
