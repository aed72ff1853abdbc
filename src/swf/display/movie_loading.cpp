/*
 * Screens script-supplied movie urls and loads a movie in place of a clip. load_movie_into checks
 * the url with is_safe_movie_url, appends it to the player's working directory, creates the
 * definition, and has the target sprite replace itself with an instance of it. An empty url
 * instead removes the target from its sprite parent, or clears the target's own children when it
 * has none.
 */
#include "swf/display/movie_loading.h"

#include <cstring>

#include "swf/base/log.h"
#include "swf/load/create_movie.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

// Null for a clip with no parent or with a parent that is not a sprite, so callers may use
// sprite-only calls on the result.
sprite_instance* parent_of(character* ch) {
  character* p = ch->get_parent();
  return p && p->is(AS_SPRITE) ? static_cast<sprite_instance*>(p) : nullptr;
}

}  // namespace

bool is_safe_movie_url(const base_string& url) {
  const char* u = url.c_str();
  if (!*u || u[0] == '/' || u[0] == '\\') return false;
  // Any colon anywhere is refused, which covers drive letters and url schemes alike.
  if (std::strchr(u, ':')) return false;                  // drives and schemes
  for (const char* p = u; *p; ++p) {
    // A ".." is refused only as a whole path part: "a/../b" and ".." fail, while "a..b" and "..x"
    // pass.
    bool at_part_start = p == u || p[-1] == '/' || p[-1] == '\\';
    if (at_part_start && p[0] == '.' && p[1] == '.' && (p[2] == 0 || p[2] == '/' || p[2] == '\\')) return false;
  }
  return true;
}

bool load_movie_into(character* target, const base_string& url) {
  if (!target) return false;
  // Removal below may drop the target's last other reference.
  gc_ptr<character> hold(target);
  if (url.empty()) {
    if (sprite_instance* parent = parent_of(target)) parent->remove_display_object(target);
    else target->remove_all_display_objects();
    // The empty url counts as success even when the target stood in no parent list.
    return true;
  }
  player* p = target->get_player();
  if (!is_safe_movie_url(url) || !p) {
    log_error("can't create movie from %s\n", url.c_str());
    return false;
  }
  // No separator is inserted, so the working directory must end with one for the url to land
  // inside it.
  base_string path = p->get_workdir();
  path += url;
  gc_ptr<movie_def_impl> movie = create_movie(path.c_str(), p->get_workdir().c_str());
  if (!movie || !movie->has_header()) {
    log_error("can't create movie from %s\n", url.c_str());
    return false;
  }
  // A non-sprite target fails here, after the movie was already created.
  if (!target->is(AS_SPRITE)) return false;
  character* replaced = static_cast<sprite_instance*>(target)->replace_me(movie.get());
  // Only a sprite replacement is given the definition to hold.
  if (replaced && replaced->is(AS_SPRITE)) static_cast<sprite_instance*>(replaced)->hold_definition(movie.get());
  return replaced != nullptr;
}

}  // namespace swf
