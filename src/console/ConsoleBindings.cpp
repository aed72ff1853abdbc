// What scripts see of the debug console.
#include <SDL.h>

#include "console/Console.h"
#include "layers/SwfLayerScript.h"
#include "script/Binding.h"

// Registers Console with the script binding layer as derived from RenderLayerSWF.
PH_SCRIPT_CLASS_DERIVED(Console, "Console", RenderLayerSWF)

namespace {

int print(Console& console) {
    // The method's own value comes first, so the text is argument 2.
    console.print(script::argString(2));
    return 0;
}

int setVisible(Console& console) {
    console.setVisible(script::argBool(2));
    return 0;
}

int isVisible(Console& console) {
    script::pushBool(console.isVisible());
    return 1;
}

int clear(Console& console) {
    console.clear();
    return 0;
}

// The script owns the console; the newest one hears _ALERT.
int createConsole(lua_State*) {
    // Builds the console inside memory the script allocated. The destructor entry in consoleClass
    // ends its life when the script value is collected.
    new (script::newObject<Console>()) Console;
    return 1;
}

// Toggles SDL text input directly, whether or not a console exists.
int setTextInputEnabled(lua_State*) {
    if (script::argBool(1))
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    return 0;
}

const script::Class<Console> consoleClass{
    script::method<&print>("print"),
    script::method<&setVisible>("setVisible"),
    script::method<&isVisible>("isVisible"),
    script::method<&clear>("clear"),
    script::destructor<Console>(),
};

const script::Functions consoleFunctions{
    {"_create_console", createConsole},
    {"set_text_input_enabled", setTextInputEnabled},
};

}  // namespace
