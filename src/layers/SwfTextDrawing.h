// Dynamic text fields of SWF movies drawn with the engine's bitmap fonts:
// the callback the application root registers with the SWF player.
#pragma once

#include <string>
#include <vector>

namespace render {
class BitmapFont;
}
namespace swf {
class edit_text_character;
}

constexpr size_t kMaxSwfTextLines = 20;

// Called by the player for every edit-text instance it displays.
void drawSwfText(swf::edit_text_character* field);

// The lines of a field's text: pieces between "\n" when multiline, else
// words filled greedily into boxWidth. At most kMaxSwfTextLines.
std::vector<std::u16string> splitSwfTextLines(const render::BitmapFont* font, const std::u16string& text,
                                              bool multiline, int boxWidth);
