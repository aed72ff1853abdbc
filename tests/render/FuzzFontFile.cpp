// Fuzz target: ".font" descriptions of any bytes; glyphs must stay inside
// the texture they describe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/fonts/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    render::BitmapFont font("fuzz");
    std::string texture, problem;
    render::parseFont(font, "fuzz.font", reinterpret_cast<const char*>(data), size, &texture, &problem);
    for (const auto& [code, g] : font.glyphs)
        if (g.u < 0 || g.v < 0 || g.u + g.du > 1.0001f || g.v + g.dv > 1.0001f || g.width < 0 || g.height < 0)
            abort();
    std::u16string text;
    for (size_t i = 0; i + 1 < size && i < 512; i += 2)
        text += char16_t(data[i] | data[i + 1] << 8);
    render::measureText(&font, text);
    render::lineHeight(&font);
    return 0;
}
