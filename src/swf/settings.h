// Process-wide switches and callbacks of the SWF player's loader.
#pragma once

namespace swf {

class base_file;
class character;

// Trace switches: parse tracing logs every tag as it is read, action
// tracing lists action blocks.
void set_verbose_parse(bool on);
bool get_verbose_parse();
void set_verbose_action(bool on);
bool get_verbose_action();

// The player never opens files itself: every movie comes through this.
// The callback returns a new stream (the player deletes it) or null.
using file_opener_callback = base_file* (*)(const char* path);
void register_file_opener_callback(file_opener_callback fn);
file_opener_callback get_file_opener_callback();

// Optional ".gsc" cache files beside movies (off by default).
void set_use_cache_files(bool on);
bool get_use_cache_files();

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

// Parse tracing, with the arguments only evaluated when it is on.
#define SWF_TRACE_PARSE(...) \
  do { if (::swf::get_verbose_parse()) ::swf::log_msg(__VA_ARGS__); } while (0)
#define SWF_TRACE_ACTION(...) \
  do { if (::swf::get_verbose_action()) ::swf::log_msg(__VA_ARGS__); } while (0)
