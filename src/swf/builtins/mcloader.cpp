// MovieClipLoader: loads movies into clips through the player's file opener
// and tells its listeners how the load went.
#include "swf/base/log.h"
#include "swf/builtins/builtin_util.h"
#include "swf/builtins/classes.h"
#include "swf/builtins/movieclip.h"
#include "swf/load/create_movie.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"

namespace swf {

namespace {

using namespace builtins;

class as_mcloader : public as_object {
 public:
  // One queued load: the parsed movie and the clip it replaces. The clip is held weakly, so a clip
  // removed before the next advance is skipped.
  struct pending {
    gc_ptr<movie_def_impl> movie;
    weak_ptr<character>    target;
  };

  explicit as_mcloader(player* owner) : as_object(owner) {}
  bool is(int type_id) const override { return type_id == AS_MCLOADER || as_object::is(type_id); }

  void collect_refs(array<as_object*>* out) const override {
    as_object::collect_refs(out);
    m_listeners.collect(out);
  }

  void send(event_id::id_code id, const array<as_value>& args) {
    // Every listener gets the event together with args, which must stay valid during the call.
    m_listeners.notify(event_id(id, 0, &args));
  }

  // Every queued load puts its movie in place of its target, then reports
  // init, progress and completion; the loader leaves the advance once its
  // queue is empty.
  void advance(float) override {
    // Keeps the loader alive while listener callbacks run, since they could drop the last other
    // reference.
    gc_ptr<as_mcloader> hold(this);
    array<pending> loads;
    // The queue is swapped out first. A loadClip call made inside a listener callback therefore
    // adds to a fresh m_pending and is handled on a later advance, instead of changing the array
    // being walked.
    loads.swap(m_pending);
    for (pending& load : loads) {
      gc_ptr<character> target = load.target.get();
      if (!target || !target->is(AS_SPRITE)) continue;
      gc_ptr<character> loaded = static_cast<sprite_instance*>(target.get())->replace_me(load.movie.get());
      if (!loaded) continue;
      // The new clip keeps the movie definition it was made from.
      if (loaded->is(AS_SPRITE)) static_cast<sprite_instance*>(loaded.get())->hold_definition(load.movie.get());
      array<as_value> args;
      args.push_back(as_value(loaded.get()));
      send(event_id::ON_LOAD_INIT, args);
      int bytes = load.movie->get_loaded_bytes();
      // Progress gets (clip, bytes, bytes): a 5000-byte movie reports 5000 of 5000, since the
      // loaded and total counts are the same.
      args.push_back(as_value(bytes));
      args.push_back(as_value(bytes));
      send(event_id::ON_LOAD_PROGRESS, args);
      // Back to the single clip argument for onLoadComplete.
      args.resize(1);
      send(event_id::ON_LOAD_COMPLETE, args);
    }
    // Loads queued during this pass keep the loader registered for the next advance.
    if (m_pending.empty()) {
      if (root* r = m_root.get()) r->get_advance_listeners().remove(this);
    }
  }

  listener       m_listeners;
  array<pending> m_pending;
  weak_ptr<root> m_root;
};

as_mcloader* this_loader(const fn_call& fn) {
  return fn.this_ptr && fn.this_ptr->is(AS_MCLOADER) ? static_cast<as_mcloader*>(fn.this_ptr) : nullptr;
}

character* target_clip(const fn_call& fn, int i) {
  as_object* obj = resolve_target(fn, arg(fn, i));
  // The argument is resolved as a target path or clip; anything that is not a character gives
  // null.
  return obj && obj->is(AS_CHARACTER) ? static_cast<character*>(obj) : nullptr;
}

void loader_add_listener(const fn_call& fn) {
  as_mcloader* l = this_loader(fn);
  if (l && fn.nargs > 0) l->m_listeners.add(arg(fn, 0).to_object());
  // The result is true whenever this is a loader, even when no listener argument was given.
  fn.result->set_bool(l != nullptr);
}

void loader_remove_listener(const fn_call& fn) {
  as_mcloader* l = this_loader(fn);
  if (l && fn.nargs > 0) l->m_listeners.remove(arg(fn, 0).to_object());
  fn.result->set_bool(l != nullptr);
}

void loader_load_clip(const fn_call& fn) {
  fn.result->set_bool(false);
  as_mcloader* l = this_loader(fn);
  // Exactly two arguments (url, target) are needed; any other count returns false with no event.
  if (!l || fn.nargs != 2) return;
  gc_ptr<as_mcloader> hold(l);
  gc_ptr<character> target = target_clip(fn, 1);
  base_string url = arg(fn, 0).to_base_string();
  player* p = fn.get_player();
  gc_ptr<movie_def_impl> movie;
  // The url is opened relative to the player's working directory, and only when is_safe_movie_url
  // accepts it. A file without a header counts as not found.
  if (p && is_safe_movie_url(url)) {
    base_string path = p->get_workdir();
    path += url;
    movie = create_movie(path.c_str(), p->get_workdir().c_str());
    if (movie && !movie->has_header()) movie = nullptr;
  }
  array<as_value> args;
  args.push_back(target ? as_value(target.get()) : as_value());
  // A failed load sends onLoadError(target or undefined, "URLNotFound") and returns false.
  if (!movie) {
    log_error("can't create movie from %s\n", url.c_str());
    args.push_back(as_value("URLNotFound"));
    l->send(event_id::ON_LOAD_ERROR, args);
    return;
  }
  root* r = target ? target->get_root() : get_root(p);
  // A movie that was found but has no target clip returns false without any event.
  if (!target || !r) return;
  as_mcloader::pending load;
  load.movie = movie;
  load.target = target.get();
  l->m_pending.push_back(load);
  // m_root keeps the root of the latest load, and that root's advance listeners drive advance.
  l->m_root = r;
  // onLoadStart gets only the target; the replacement happens on a later advance.
  l->send(event_id::ON_LOAD_START, args);
  r->get_advance_listeners().add(l);
  fn.result->set_bool(true);
}

void loader_unload_clip(const fn_call& fn) {
  if (character* target = target_clip(fn, 0)) load_movie_into(target, base_string());
}

void loader_get_progress(const fn_call& fn) {
  character* target = target_clip(fn, 0);
  // Both counts come from the movie of the clip's definition; a missing clip gives 0 for each.
  movie_definition_sub* def = target ? target->get_movie_definition() : nullptr;
  movie_def_impl* movie = def ? def->get_movie() : nullptr;
  int bytes = movie ? movie->get_loaded_bytes() : 0;
  gc_ptr<as_object> out = new as_object(fn.get_player());
  out->set_member(base_stringi("bytesLoaded"), as_value(bytes));
  out->set_member(base_stringi("bytesTotal"), as_value(bytes));
  fn.result->set_as_object(out.get());
}

void loader_ctor(const fn_call& fn) {
  player* p = fn.get_player();
  gc_ptr<as_mcloader> l = new as_mcloader(p);
  // The methods are own members of each new loader, not prototype members.
  add_builtin_function(p, l.get(), "addListener", loader_add_listener);
  add_builtin_function(p, l.get(), "removeListener", loader_remove_listener);
  add_builtin_function(p, l.get(), "loadClip", loader_load_clip);
  add_builtin_function(p, l.get(), "unloadClip", loader_unload_clip);
  add_builtin_function(p, l.get(), "getProgress", loader_get_progress);
  fn.result->set_as_object(l.get());
}

}  // namespace

void install_loader_class(player* p) {
  add_builtin_function(p, p ? p->get_global() : nullptr, "MovieClipLoader", loader_ctor);
}

}  // namespace swf
