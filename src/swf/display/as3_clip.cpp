/*
 * Binds ActionScript 3 classes to timeline clips and supplies the MovieClip timeline methods that
 * their code calls. as3_construct_clip finds the SymbolClass name for the clip's character, using
 * id 0 for the root. It then installs the MovieClip methods on the global prototype through
 * ensure_movieclip_methods, searches the movie's ABC blocks for the class, splices the class
 * prototype chain onto the clip, and runs the class initialiser with the clip as this. Every
 * native method reaches its clip through this_clip. For a receiver that is not a sprite that gives
 * null, so the call does nothing.
 */
#include "swf/display/as3_clip.h"

#include "swf/abc/abc_runtime.h"
#include "swf/abc/as_3_function.h"
#include "swf/base/log.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"

namespace swf {
namespace {

// Null unless this is a sprite, so the natives below quietly ignore other receivers.
sprite_instance* this_clip(const fn_call& fn) {
  return fn.this_ptr && fn.this_ptr->is(AS_SPRITE) ? static_cast<sprite_instance*>(fn.this_ptr) : nullptr;
}

// A frame argument: a label, or a 1-based frame number.
void goto_frame_value(sprite_instance* clip, const as_value& frame) {
  // A string that parses as a number is treated as a frame number: "3" goes to frame index 2. A
  // string that does not parse, such as "intro", is treated as a label.
  as_value v = frame.get_property_value();
  if (v.is_string()) {
    double n;
    if (!string_to_number(&n, v.to_string())) {
      clip->goto_labeled_frame(v.to_base_string());
      return;
    }
  }
  double n = v.to_number();
  // The range test runs before the int conversion. NaN, zero, negative and huge values are
  // ignored, and fractions truncate, so 2.7 goes to index 1.
  if (n >= 1 && n <= 2147483647.0) clip->goto_frame(int(n) - 1);
}

void clip_goto_and_stop(const fn_call& fn) {
  if (sprite_instance* clip = this_clip(fn); clip && fn.nargs > 0) {
    // The play state changes before the jump, and only on this clip, not recursively.
    clip->set_play_state(STOP, false);
    goto_frame_value(clip, fn.arg(0));
  }
}

void clip_goto_and_play(const fn_call& fn) {
  if (sprite_instance* clip = this_clip(fn); clip && fn.nargs > 0) {
    clip->set_play_state(PLAY, false);
    goto_frame_value(clip, fn.arg(0));
  }
}

void clip_stop(const fn_call& fn) {
  if (sprite_instance* clip = this_clip(fn)) clip->set_play_state(STOP, false);
}

void clip_play(const fn_call& fn) {
  if (sprite_instance* clip = this_clip(fn)) clip->set_play_state(PLAY, false);
}

void clip_next_frame(const fn_call& fn) {
  if (sprite_instance* clip = this_clip(fn)) {
    clip->set_play_state(STOP, false);
    // The index is relative to the current frame and is passed to goto_frame as it is.
    clip->goto_frame(clip->get_current_frame() + 1);
  }
}

void clip_prev_frame(const fn_call& fn) {
  if (sprite_instance* clip = this_clip(fn)) {
    clip->set_play_state(STOP, false);
    clip->goto_frame(clip->get_current_frame() - 1);
  }
}

// addFrameScript(frame, function, ...): 0-based frames, in pairs.
void clip_add_frame_script(const fn_call& fn) { add_frame_scripts(this_clip(fn), fn); }

// addEventListener(type, listener): looks up flash.MouseEvent and nothing
// more; events are not delivered to AS3 listeners.
void clip_add_event_listener(const fn_call& fn) {
  player* p = fn.get_player();
  // No player or no global simply ends the lookup.
  as_object* global = p ? p->get_global() : nullptr;
  as_value flash, mouse_event;
  if (global && global->get_member(base_stringi("flash"), &flash) && flash.to_object())
    flash.to_object()->get_member(base_stringi("MouseEvent"), &mouse_event);
}

// The timeline methods AS3 code calls on its clips, put on the global
// MovieClip's prototype (made when the global has no MovieClip yet) unless
// that prototype already has them.
void ensure_movieclip_methods(player* p) {
  as_object* global = p->get_global();
  if (!global) return;
  as_value ctor;
  // Only an own MovieClip property of the global counts. A MovieClip value that is not an object
  // is replaced as well.
  if (!global->get_own_member(base_stringi("MovieClip"), &ctor) || !ctor.to_object()) {
    // A native function with no function pointer, given a fresh empty object as its prototype.
    as_object* made = new as_c_function(p, nullptr);
    made->builtin_member(base_stringi("prototype"), as_value(new as_object(p)));
    global->builtin_member(base_stringi("MovieClip"), as_value(made));
    ctor.set_as_object(made);
  }
  as_value proto_value;
  ctor.to_object()->get_member(base_stringi("prototype"), &proto_value);
  as_object* proto = proto_value.to_object();
  if (!proto) return;
  const struct {
    const char* name;
    as_c_function_ptr fn;
  } methods[] = {
      {"addFrameScript", clip_add_frame_script}, {"gotoAndStop", clip_goto_and_stop},
      {"gotoAndPlay", clip_goto_and_play},       {"stop", clip_stop},
      {"play", clip_play},                       {"nextFrame", clip_next_frame},
      {"prevFrame", clip_prev_frame},            {"addEventListener", clip_add_event_listener},
  };
  for (const auto& m : methods) {
    base_stringi name(m.name);
    // get_member searches the prototype chain too. A name that is already reachable, including a
    // script-defined one, is kept, and only missing names get the native.
    if (!proto->get_member(name, nullptr)) proto->builtin_member(name, as_value(new as_c_function(p, m.fn)));
  }
}

}  // namespace

void add_frame_scripts(sprite_instance* clip, const fn_call& fn) {
  if (!clip) return;
  // Arguments are taken in pairs, and an odd trailing argument is ignored. With 5 arguments the
  // pairs are (0,1) and (2,3), and argument 4 is dropped.
  for (int i = 0; i + 1 < fn.nargs; i += 2) {
    double frame = fn.arg(i).get_property_value().to_number();
    // The negated test also rejects NaN. On a 5-frame clip, frame 5 is skipped and 2.5 becomes
    // frame 2.
    if (!(frame >= 0 && frame < clip->get_frame_count())) continue;
    clip->add_frame_script(int(frame), fn.arg(i + 1).get_property_value());
  }
}

void as3_construct_clip(sprite_instance* clip) {
  movie_definition_sub* def = clip ? clip->get_movie_definition() : nullptr;
  movie_def_impl* movie = def ? def->get_movie() : nullptr;
  player* p = clip ? clip->get_player() : nullptr;
  if (!movie || !p || !movie->is_as3() || movie->get_abc_count() == 0) return;
  // The root clip's definition is the movie itself, so it looks up id 0. Nested clips use their
  // own character id.
  int id = def == movie ? 0 : clip->get_id();
  base_string name;
  if (!movie->get_symbol_class(id, &name)) return;
  ensure_movieclip_methods(p);
  as_class* cls = nullptr;
  // The first ABC block that defines the name wins.
  for (int i = 0; i < movie->get_abc_count() && !cls; ++i)
    cls = abc_find_class(p, movie->get_abc(i), name.c_str());
  if (!cls) {
    log_error("error: class '%s' for character %d not found in the movie's ABC blocks\n", name.c_str(), id);
    return;
  }
  // The clip is the class instance: it takes the class's prototype, whose
  // chain ends in what the clip had (MovieClip's prototype) unless a base
  // class already links there.
  as_object* proto = cls->get_prototype();
  as_object* old = clip->get_proto();
  if (proto && proto != old) {
    as_object* last = proto;
    // The walk is capped at 256 links so a cyclic chain cannot loop forever. If the cap is
    // reached, last still has a prototype and nothing gets linked.
    for (int depth = 0; last->get_proto() && depth < 256; ++depth) last = last->get_proto();
    // Links only when the chain end is neither the old prototype already nor missing an old
    // prototype. This avoids making the old prototype point at itself.
    if (!last->get_proto() && last != old && old) last->set_proto(old);
    clip->set_proto(proto);
  }
  SWF_TRACE_PARSE("  constructing class '%s' for character %d\n", name.c_str(), id);
  cls->run_initialiser(clip, clip->get_environment(), 0, -1);
}

}  // namespace swf
