// The engine's text for edit-text fields, shared by script-layer elements
// and the mouse cursor's caption: a text sprite set up from the field and
// filled with the field's text through the string table.
#pragma once

#include <string>

namespace render {
class TextSprite;
}
namespace swf {
class edit_text_character;
}

namespace fieldtext {

// Box (the field's bounds in pixels, rounded up), text size, face,
// alignment and colour from the field. Returns the box in width, height.
void setUpSprite(render::TextSprite& sprite, swf::edit_text_character& field, int& width, int& height);

// The text shown for a field's raw text: string-table keys translated ("a~b":
// each part), the raw text when the table does not know it (the game hears
// of it through ids_fail or ids_warning). Empty: keep the previous text.
std::u16string shownText(const std::string& raw);

// Refreshes the sprite from the field's current text.
void refresh(render::TextSprite& sprite, swf::edit_text_character& field);

}  // namespace fieldtext
