/*
 * Keeps a process-wide map from a (movie URL, id) pair to a sound name. A null URL or name is
 * stored as the empty string.
 */
#include "swf/load/sound_registry.h"

#include <map>
#include <string>
#include <utility>

namespace swf {
namespace {

std::map<std::pair<std::string, int>, std::string>& registry() {
  static std::map<std::pair<std::string, int>, std::string> names;
  return names;
}

}  // namespace

void register_sound_name(const char* movie_url, int id, const char* sound_name) {
  // Registering the same URL and id again replaces the earlier name.
  registry()[{movie_url ? movie_url : "", id}] = sound_name ? sound_name : "";
}

bool find_sound_name(const char* movie_url, int id, base_string* sound_name) {
  auto it = registry().find({movie_url ? movie_url : "", id});
  if (it == registry().end()) return false;
  if (sound_name) *sound_name = it->second.c_str();
  return true;
}

void clear_sound_names() { registry().clear(); }

}  // namespace swf
