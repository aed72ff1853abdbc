// Process-wide switches and callbacks of the SWF player's loader.
#pragma once

#include "swf/base/trace_flags.h"

namespace swf {

class base_file;
class character;

// The player never opens files itself: every movie comes through this.
// The callback returns a new stream (the player deletes it) or null.
using file_opener_callback = base_file* (*)(const char* path);
void register_file_opener_callback(file_opener_callback fn);
file_opener_callback get_file_opener_callback();

// Optional ".gsc" cache files beside movies (off by default).
void set_use_cache_files(bool on);
bool get_use_cache_files();

// Full fidelity draws what the authoring player draws where the engine's
// own rendering simplifies: blend modes, decoded JPEG bitmaps, a background
// colour set inside a sprite, fills whose outline does not quite close, and
// strokes with their width, joins and caps. Off by default, so a shipped
// game's pictures never change; movies loaded while it is on keep their
// JPEG bitmaps decoded.
void set_full_fidelity(bool on);
bool get_full_fidelity();

// Plays an engine sound by name (StartSound of an imported sound).
using sound_play_callback = void (*)(const char* name);
void register_sound_play_callback(sound_play_callback fn);
sound_play_callback get_sound_play_callback();

// FSCommand requests of GetURL ("FSCommand:" URLs): the clip that asked,
// the command and its arguments. The engine registers none.
using fscommand_callback = void (*)(character* movie, const char* command, const char* args);
void register_fscommand_callback(fscommand_callback fn);
fscommand_callback get_fscommand_callback();

}  // namespace swf
