// What the MovieClip methods share with the other classes: the offset of
// script depths and the resolution of target paths.
#pragma once
#include "swf/display/movie_loading.h"
#include "swf/base/base_string.h"

namespace swf {

class as_object;
class as_value;
class character;
class movie_definition_sub;
class sprite_instance;
struct fn_call;

// Script depth d is display-list depth d + SCRIPT_DEPTH_OFFSET.
constexpr int SCRIPT_DEPTH_OFFSET = 16384;

// A clip value or a target path ("/a/b", "_root.a", "_parent", ...)
// resolved from the calling code's target (the environment's find_target),
// or from the called clip when the call has no target; null when it names
// no object.
as_object* resolve_target(const fn_call& fn, const as_value& target);

// The movie behind a clip: its loaded movie, or the one its sprite
// definition belongs to.
movie_definition_sub* movie_of(sprite_instance* clip);

// Copies the members of init (when it is an object) onto ch.
void copy_init_object(const as_value& init, character* ch);


}  // namespace swf
