// What the engine does with a player beyond its script heap: load movies
// into roots, keep the current root, and hand it key events.
//
//   gc_ptr<root> r = load_file(p, "menu.swf");   // null when it cannot load
//   set_root(p, r.get());
//   r->set_display_viewport(0, 0, w, h);
//   each frame: r->notify_mouse_state(...); r->advance(dt);
//               r->begin_display(...); r->display(); r->end_display();
#pragma once
#include "swf/base/ref_counted.h"

namespace swf {

class as_object;
class player;
class root;
class sprite_instance;

// Loads the movie at path through the registered file opener (imports are
// also tried below the player's working directory) and makes a root for
// it; the root clip has run frame 0. Null when the movie cannot be loaded.
gc_ptr<root> load_file(player* p, const char* path);

void set_root(player* p, root* r);      // kept weakly
root* get_root(const player* p);
sprite_instance* get_root_movie(const player* p);

// The Key built-in registers how it records keys and tells its listeners.
using key_object_handler = bool (*)(as_object* key, int key_code, bool down);
void register_key_object_handler(key_object_handler fn);

// Under the engine mutex: hands the key to the global Key object (logged
// as an error while there is none), and for a key down sends key press
// with the key code to the current root's key-press listeners.
void notify_key_event(player* p, int key_code, bool down);

}  // namespace swf
