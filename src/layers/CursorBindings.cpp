// What scripts see of the mouse cursor.
#include "layers/MouseCursor.h"
#include "layers/SwfLayerScript.h"
#include "platform/Desktop.h"

// Gives MouseCursor the script name MouseCursor, with RenderLayerSWF as its script base class.
PH_SCRIPT_CLASS_DERIVED(MouseCursor, "MouseCursor", RenderLayerSWF)

namespace {

int createMouseCursor(lua_State*) {
    // Builds the cursor in place in the memory of a new script object, which is left on the stack
    // as the one result; cursorClass registers its destructor.
    new (script::newObject<MouseCursor>()) MouseCursor;
    return 1;
}

// The side of a hardware pointer image as the desktop draws them.
int getCursorSize(lua_State*) {
    script::pushNumber(platform::pointerImageSide());
    return 1;
}

int setHardware(MouseCursor& c) {
    // Argument 1 is the cursor the method is called on, so these bindings read their values from
    // argument 2 on.
    c.setHardware(script::argBool(2));
    return 0;
}

int isHardware(MouseCursor& c) {
    script::pushBool(c.isHardware());
    return 1;
}

int getPos(MouseCursor& c) {
    script::pushCopy(c.pos());
    return 1;
}

int setPos(MouseCursor& c) {
    // The script numbers are read as integers and passed on as floats.
    c.setPos(float(script::argInt(2)), float(script::argInt(3)));
    return 0;
}

int setCursorVisible(MouseCursor& c) {
    c.setCursorVisible(script::argBool(2));
    return 0;
}

int setCursorFrame(MouseCursor& c) {
    // Hands setCursorFrame's boolean result back to the script.
    script::pushBool(c.setCursorFrame(script::argString(2)));
    return 1;
}

int addHardwareCursor(MouseCursor& c) {
    c.addHardwareCursor(script::argString(2), script::argString(3), script::argInt(4), script::argInt(5));
    return 0;
}

int setConnCharacter(MouseCursor& c) {
    // A value that is not a character handle passes a null character.
    SwfCharacterHandle* handle = script::toObject<SwfCharacterHandle>(2);
    c.setConnCharacter(handle ? handle->character.get() : nullptr);
    return 0;
}

int getConnCharacter(MouseCursor& c) {
    pushSwfCharacter(c.connCharacter());
    return 1;
}

int getConnectedName(MouseCursor& c) {
    script::pushString(c.connectedName().c_str());
    return 1;
}

int setCursorItemDelta(MouseCursor& c) {
    c.setItemDelta(script::argInt(2), script::argInt(3));
    return 0;
}

int setCursorText(MouseCursor& c) {
    c.setCursorText(script::argString(2), script::argBool(3));
    return 0;
}

int sendPosEvent(MouseCursor& c) {
    c.sendPosEvent(script::argInt(2), script::argInt(3), script::argBool(4));
    return 0;
}

// The method table; sendPosEvent is exposed under the name _sendPosEvent.
const script::Class<MouseCursor> cursorClass{
    script::method<&setHardware>("setHardware"),
    script::method<&isHardware>("isHardware"),
    script::method<&getPos>("getPos"),
    script::method<&setPos>("setPos"),
    script::method<&setCursorVisible>("setCursorVisible"),
    script::method<&setCursorFrame>("setCursorFrame"),
    script::method<&addHardwareCursor>("addHardwareCursor"),
    script::method<&setConnCharacter>("setConnCharacter"),
    script::method<&getConnCharacter>("getConnCharacter"),
    script::method<&getConnectedName>("getConnectedName"),
    script::method<&setCursorItemDelta>("setCursorItemDelta"),
    script::method<&setCursorText>("setCursorText"),
    script::method<&sendPosEvent>("_sendPosEvent"),
    script::destructor<MouseCursor>(),
};

// Global functions for scripts: _create_mouse_cursor, and get_cursor_size, which reads the pointer
// image side from the platform.
const script::Functions cursorFunctions{
    {"_create_mouse_cursor", createMouseCursor},
    {"get_cursor_size", getCursorSize},
};

}  // namespace
