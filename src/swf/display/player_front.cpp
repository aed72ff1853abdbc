/*
 * Ties the engine front end to a player: load_file makes a root from a movie file, set_root and
 * get_root keep the player's current root, and notify_key_event passes key events first to the
 * global Key object through the handler the Key built-in registers, then key downs to the current
 * root. Every call takes a null player and then does nothing or returns null.
 */
#include "swf/display/player_front.h"

#include "swf/base/engine_mutex.h"
#include "swf/base/log.h"
#include "swf/load/create_movie.h"
#include "swf/display/root.h"
#include "swf/load/movie_def_impl.h"
#include "swf/vm/as_object.h"
#include "swf/vm/as_value.h"
#include "swf/vm/player.h"

namespace swf {

namespace {
// One handler shared by all players; null until the Key built-in registers it.
key_object_handler s_key_handler = nullptr;
}

gc_ptr<root> load_file(player* p, const char* path) {
  if (!p || !path) return nullptr;
  gc_ptr<movie_def_impl> def = create_movie(path, p->get_workdir().c_str());
  // A definition without a header is treated like a missing file.
  if (!def || !def->has_header()) return nullptr;
  gc_ptr<root> r = new root(p, def.get());
  // The root applies these vars before its first played frame.
  r->set_flash_vars(p->get_flash_vars());
  return r;
}

void set_root(player* p, root* r) {
  if (p) p->set_current_root(r);
}

root* get_root(const player* p) {
  return p ? static_cast<root*>(p->get_current_root()) : nullptr;
}

sprite_instance* get_root_movie(const player* p) {
  root* r = get_root(p);
  return r ? r->get_root_movie() : nullptr;
}

void register_key_object_handler(key_object_handler fn) { s_key_handler = fn; }

void notify_key_event(player* p, int key_code, bool down) {
  if (!p) return;
  Kest::ScopedLock lock(swf_engine_mutex());
  as_value key;
  as_object* global = p->get_global();
  as_object* key_object = global && global->get_member(base_stringi(base_string("Key")), &key) ? key.to_object() : nullptr;
  // The same error is logged when no handler is registered or the handler returns false.
  if (!key_object || !s_key_handler || !s_key_handler(key_object, key_code, down)) {
    log_error("swf::notify_key_event(): no Key built-in\n");
  }
  // Key ups reach only the Key object.
  if (!down) return;
  if (root* r = get_root(p)) r->notify_key_press(key_code);
}

}  // namespace swf
