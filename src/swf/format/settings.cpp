/*
 * Keeps the loader's process-wide flags and callbacks in file-local variables behind plain setters
 * and getters; both flags start off, every callback starts null, and nothing guards concurrent
 * access.
 */
#include "swf/format/settings.h"

namespace swf {
namespace {
bool s_use_cache_files = false;
bool s_full_fidelity = false;
file_opener_callback s_opener = nullptr;
sound_play_callback s_sound = nullptr;
fscommand_callback s_fscommand = nullptr;
}  // namespace

// Registering replaces any earlier callback rather than chaining, and null clears it.
void register_file_opener_callback(file_opener_callback fn) { s_opener = fn; }
file_opener_callback get_file_opener_callback() { return s_opener; }
void set_use_cache_files(bool on) { s_use_cache_files = on; }
bool get_use_cache_files() { return s_use_cache_files; }
void set_full_fidelity(bool on) { s_full_fidelity = on; }
bool get_full_fidelity() { return s_full_fidelity; }
void register_sound_play_callback(sound_play_callback fn) { s_sound = fn; }
sound_play_callback get_sound_play_callback() { return s_sound; }
void register_fscommand_callback(fscommand_callback fn) { s_fscommand = fn; }
fscommand_callback get_fscommand_callback() { return s_fscommand; }

}  // namespace swf
