// Script functions of the fonts: draw_text, register_font, is_sym_allowed.
#include "render/Display.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/SymbolTable.h"
#include "render/fonts/TextDraw.h"
#include "render/fonts/TrueTypeRegistry.h"
#include "script/Binding.h"

namespace {

using namespace render;

// The four bytes of the integer, lowest byte red; 0 is white.
Rgba colourOf(int32_t value) {
    if (value == 0)
        return Rgba{};
    const uint32_t v = uint32_t(value);
    // For example, 0x11223344 gives red 0x44, green 0x33, blue 0x22 and alpha 0x11.
    return Rgba{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

int drawTextFn(lua_State*) {
    // Script arguments: 1 and 2 are the position, 3 the font name, 4 the text or string-table key,
    // and 5 the colour. An unknown font name draws nothing.
    const BitmapFont* font = findFont(script::argString(3));
    if (!font)
        return 0;
    drawText(font, script::argInt(1), script::argInt(2), displayText(script::argString(4)),
             colourOf(script::argInt(5)));
    return 0;
}

int registerFontFn(lua_State*) {
    if (TrueTypeRegistry* registry = trueTypeRegistry())
        registry->registerFont(script::argString(1));
    return 0;
}

int isSymAllowedFn(lua_State*) {
    // Pushes one boolean and returns 1, the number of results left for the script.
    script::pushBool(isSymbolAllowed(uint32_t(script::argInt(1))));
    return 1;
}

const script::Functions fontFunctions{
    {"draw_text", drawTextFn},
    {"register_font", registerFontFn},
    {"is_sym_allowed", isSymAllowedFn},
};

}  // namespace
