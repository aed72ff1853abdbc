// What the MovieClip methods share with the other classes: the offset of
// script depths and the resolution of target paths.
#pragma once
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

// Loads the movie at url through the player's file opener and puts it in
// place of target; the empty url unloads target. Urls that would reach
// outside the game's files (absolute, with a drive or scheme, or with a
// ".." part) are refused with the load error message.
bool load_movie_into(character* target, const base_string& url);
// Whether url may be handed to the file opener (see load_movie_into).
bool is_safe_movie_url(const base_string& url);

}  // namespace swf
