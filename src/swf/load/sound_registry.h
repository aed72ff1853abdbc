// Sounds imported by name: ImportAssets2 of something that is neither a
// texture kind nor an atlas entry binds (movie URL, id) to an engine sound
// name, and StartSound for that id plays it. Process-wide, kept for the
// whole run.
#pragma once
#include "swf/base/base_string.h"

namespace swf {

void register_sound_name(const char* movie_url, int id, const char* sound_name);
bool find_sound_name(const char* movie_url, int id, base_string* sound_name);
void clear_sound_names();

}  // namespace swf
