// Movies that scripts load into clips (loadMovie, MovieClipLoader, GetURL).
#pragma once

#include "swf/base/base_string.h"

namespace swf {

class character;

// Whether url may be handed to the file opener: names inside the game's
// files only, never absolute paths, drives, url schemes or ".." parts.
bool is_safe_movie_url(const base_string& url);

// Loads the movie at url through the player's file opener and puts it in
// place of target, which keeps the new definition alive; the empty url
// unloads target. Unsafe urls are refused with the load error message.
bool load_movie_into(character* target, const base_string& url);

}  // namespace swf
