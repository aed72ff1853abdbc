// Edit-text fields made at run time inside a clip (the engine's side of
// createTextField): a definition of its own with the given box, and an
// instance at the given depth carrying the name.
#pragma once
#include "swf/base/base_string.h"
#include "swf/format/types.h"

namespace swf {

class edit_text_character;
class sprite_instance;

// box is in twips of the clip's space. A field already at that depth is
// replaced. Null without a clip.
edit_text_character* create_text_field(sprite_instance* parent, const base_string& name, int depth,
                                       const rect& box);

}  // namespace swf
