// MovieClip methods of sprite instances: timeline control, depths, clips
// made and removed by scripts, geometry, dragging and loading. The drawing
// methods are in movieclip_drawing.cpp.
#include "swf/builtins/movieclip.h"

#include <cmath>
#include <cstring>

#include "swf/base/log.h"
#include "swf/builtins/builtin_util.h"
#include "swf/builtins/classes.h"
#include "swf/load/create_movie.h"
#include "swf/display/as3_clip.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/instance_factory.h"
#include "swf/display/movie_loading.h"
#include "swf/display/player_front.h"
#include "swf/display/render_calls.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/load/sprite_definition.h"
#include "swf/define/text.h"
#include "swf/vm/builtin_tables.h"

namespace swf {

// Defined with the drawing methods; it adds them to the MovieClip method table.
void fill_drawing_methods(member_hash& table);

namespace {

using namespace builtins;

// Positions and sizes are kept in twips, 20 to the pixel; script values given in pixels are
// multiplied by this.
constexpr float TWIPS = 20.0f;

void mc_play(const fn_call& fn) {
  if (sprite_instance* s = this_sprite(fn)) s->set_play_state(PLAY, false);
}

void mc_stop(const fn_call& fn) {
  if (sprite_instance* s = this_sprite(fn)) s->set_play_state(STOP, false);
}

// A 1-based frame number (a number, or a text that is wholly one) or a label.
void goto_frame_value(sprite_instance* s, const as_value& frame) {
  double n = 0;
  // A text that string_to_number accepts counts as a frame number: "5" goes to frame index 4,
  // while "intro" is looked up as a label.
  if (frame.is_string() && !string_to_number(&n, frame.to_string())) {
    s->goto_labeled_frame(frame.to_base_string());
    return;
  }
  if (!frame.is_string()) n = frame.to_number();
  // NaN and values outside the int range are ignored so that the int conversion is defined. For
  // example, 2.9 truncates to 2 and goes to index 1.
  if (n != n || n < -2147483647.0 || n > 2147483647.0) return;
  s->goto_frame(int(n) - 1);
}

// gotoAndPlay / gotoAndStop: the frame, then the play state.
void goto_and(const fn_call& fn, int state, const char* missing_arg_message) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  if (fn.nargs < 1) {
    log_error("%s", missing_arg_message);
    return;
  }
  goto_frame_value(s, arg(fn, 0));
  // The play state is applied after goto_frame_value returns, even when it ignored the frame.
  s->set_play_state(state, false);
}

void mc_goto_and_play(const fn_call& fn) { goto_and(fn, PLAY, "error: sprite_goto_and_play needs one arg\n"); }
void mc_goto_and_stop(const fn_call& fn) { goto_and(fn, STOP, "error: sprite_goto_and_stop needs one arg\n"); }

void mc_next_frame(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  // Advances only while get_current_frame is below get_frame_count; the clip is stopped either
  // way, as in prevFrame.
  if (s->get_current_frame() < s->get_frame_count()) s->goto_frame(s->get_current_frame() + 1);
  s->set_play_state(STOP, false);
}

void mc_prev_frame(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  // At frame index 0 it stays put.
  if (s->get_current_frame() > 0) s->goto_frame(s->get_current_frame() - 1);
  s->set_play_state(STOP, false);
}

// Movies load whole, so loaded and total bytes are the same count.
void mc_get_bytes(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  // The count comes from the movie of the clip's definition, or is 0 when there is none.
  movie_definition_sub* def = s ? movie_of(s) : nullptr;
  movie_def_impl* movie = def ? def->get_movie() : nullptr;
  fn.result->set_int(movie ? movie->get_loaded_bytes() : 0);
}

void mc_get_depth(const fn_call& fn) {
  // Script depths are display-list depths minus SCRIPT_DEPTH_OFFSET.
  if (sprite_instance* s = this_sprite(fn)) fn.result->set_int(s->get_depth() - SCRIPT_DEPTH_OFFSET);
}

void mc_get_next_highest_depth(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  // Starting one below the offset makes an empty list, or one with children only below the offset,
  // answer 0. A child at offset + 4 gives 5.
  int highest = SCRIPT_DEPTH_OFFSET - 1;
  const display_list& list = s->get_display_list();
  for (int i = 0; i < list.size(); ++i) {
    if (list.get(i)->get_depth() > highest) highest = list.get(i)->get_depth();
  }
  fn.result->set_int(highest - (SCRIPT_DEPTH_OFFSET - 1));
}

// Frame scripts work on ActionScript 1/2 clips too: they run after the
// frame's own actions.
void mc_add_frame_script(const fn_call& fn) { add_frame_scripts(this_sprite(fn), fn); }

sprite_instance* parent_clip(character* ch) {
  character* p = ch ? ch->get_parent() : nullptr;
  // Null for a clip without a parent, or whose parent is not a sprite.
  return p && p->is(AS_SPRITE) ? static_cast<sprite_instance*>(p) : nullptr;
}

void mc_swap_depths(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  if (fn.nargs < 1) {
    log_error("swapDepths needs one arg\n");
    return;
  }
  sprite_instance* parent = parent_clip(s);
  if (!parent) {
    log_error("can't do _root.swapDepths\n");
    return;
  }
  as_value target = arg(fn, 0);
  // Keeps s alive while depth changes move display-list entries.
  gc_ptr<sprite_instance> hold(s);
  if (target.is_number()) {
    double d = target.to_number();
    // Non-finite values and magnitudes over 1e9 are refused, so int(d) stays defined.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) {
      log_error("swapDepths has received invalid arg\n");
      return;
    }
    int depth = int(d) + SCRIPT_DEPTH_OFFSET;
    int old_depth = s->get_depth();
    if (depth == old_depth) return;
    gc_ptr<character> other = parent->get_display_list().get_character_at_depth(depth);
    // s moves first. Whatever occupied the new depth was read before the move, and it then takes
    // s's old depth.
    parent->change_child_depth(s, depth);
    if (other) parent->change_child_depth(other.get(), old_depth);
    return;
  }
  if (target.is_null()) {
    log_error("It is impossible to swap NULL character\n");
    return;
  }
  as_object* obj = target.to_object();
  if (!obj || !obj->is(AS_CHARACTER)) {
    log_error("swapDepths has received invalid arg\n");
    return;
  }
  gc_ptr<character> other = static_cast<character*>(obj);
  // Only siblings can swap, and a clip passed as its own target changes nothing.
  if (other->get_parent() != parent) {
    log_error("MovieClips should have the same parent\n");
    return;
  }
  if (other.get() == s) return;
  int mine = s->get_depth(), theirs = other->get_depth();
  parent->change_child_depth(s, theirs);
  parent->change_child_depth(other.get(), mine);
}

// A depth argument as a display-list depth; false for values no depth can be.
bool script_depth(const as_value& v, int* depth) {
  double d = v.to_number();
  if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
  *depth = int(d) + SCRIPT_DEPTH_OFFSET;
  return true;
}

void mc_duplicate(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  if (fn.nargs < 2) {
    log_error("duplicateMovieClip needs 2 or 3 args\n");
    return;
  }
  int depth = 0;
  if (!script_depth(arg(fn, 1), &depth)) return;
  // The arguments are (new name, depth[, init object]); clone_display_object makes the copy at the
  // given depth.
  sprite_instance* clone = s->clone_display_object(arg(fn, 0).to_base_string(), depth);
  if (!clone) return;
  // The init object's members are copied onto the clone.
  if (fn.nargs > 2) copy_init_object(arg(fn, 2), clone);
  fn.result->set_as_object(clone);
}

// A clip of a new empty sprite definition, which the clip itself keeps.
gc_ptr<sprite_instance> new_empty_clip(sprite_instance* parent_or_root, character* parent) {
  movie_definition_sub* def = movie_of(parent_or_root);
  // The empty definition belongs to the parent's movie, or to none when the parent has no movie
  // definition.
  gc_ptr<sprite_definition> empty = new sprite_definition(def ? def->get_movie() : nullptr);
  gc_ptr<sprite_instance> clip =
      new sprite_instance(parent_or_root->get_player(), empty.get(), parent_or_root->get_root(), parent, -1);
  clip->hold_definition(empty.get());
  return clip;
}

void mc_create_empty(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  // Exactly (name, depth) is needed.
  if (fn.nargs != 2) {
    log_error("createEmptyMovieClip needs 2 args\n");
    return;
  }
  int depth = 0;
  if (!script_depth(arg(fn, 1), &depth)) return;
  // The new clip is made under s and added to s's display list at the script depth, with identity
  // transforms.
  gc_ptr<sprite_instance> clip = new_empty_clip(s, s);
  clip->set_name(arg(fn, 0).to_base_string());
  s->add_display_object(clip.get(), depth, true, color_transform(), matrix(), 0, 0);
  fn.result->set_as_object(clip.get());
}

void mc_create_text_field(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  // Exactly (name, depth, x, y, width, height) is needed, and every failure returns null.
  if (fn.nargs != 6) {
    log_error("createTextField: the number of arguments must be 6\n");
    fn.result->set_null();
    return;
  }
  int depth = 0;
  if (!script_depth(arg(fn, 1), &depth)) {
    fn.result->set_null();
    return;
  }
  // Non-finite coordinates and sizes become 0 before they reach the rect or matrix.
  auto finite = [](double v) { return std::isfinite(v) ? float(v) : 0.0f; };
  float x = finite(arg_number(fn, 2)), y = finite(arg_number(fn, 3));
  float w = finite(arg_number(fn, 4)), h = finite(arg_number(fn, 5));
  gc_ptr<edit_text_character_def> def = new edit_text_character_def;
  // The bounds start at the origin, with the size in twips (a width of 100 becomes 2000); the
  // position goes into the matrix instead.
  def->m_rect.set(0, w * TWIPS, 0, h * TWIPS);
  def->m_color = rgba(0, 0, 0, 255);
  // The defaults are black text 12 pixels (240 twips) high.
  def->m_text_height = 12 * TWIPS;
  gc_ptr<character> text = create_character_instance(def.get(), s, -1);
  if (!text) {
    fn.result->set_null();
    return;
  }
  text->set_name(arg(fn, 0).to_base_string());
  matrix m;
  m.m[0][2] = x * TWIPS;
  // x = 10 becomes a 200-twip translation.
  m.m[1][2] = y * TWIPS;
  s->add_display_object(text.get(), depth, true, color_transform(), m, 0, 0);
  fn.result->set_as_object(text.get());
}

void mc_attach_movie(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  if (fn.nargs < 3) {
    log_error("attachMovie needs 3 or 4 args\n");
    return;
  }
  // The arguments are (export name, new name, depth[, init object]).
  int depth = 0;
  if (!script_depth(arg(fn, 2), &depth)) return;
  base_string export_name = arg(fn, 0).to_base_string();
  // The definition comes from s's exported resources; a missing export logs and leaves the result
  // undefined.
  character_def* def = s->find_exported_resource(export_name);
  if (!def) {
    log_error("can't find exported resource '%s'\n", export_name.c_str());
    return;
  }
  gc_ptr<character> ch = create_character_instance(def, s, -1);
  if (!ch) return;
  ch->set_name(arg(fn, 1).to_base_string());
  s->add_display_object(ch.get(), depth, true, color_transform(), matrix(), 0, 0);
  if (fn.nargs > 3) copy_init_object(arg(fn, 3), ch.get());
  fn.result->set_as_object(ch.get());
}

void mc_remove(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  sprite_instance* parent = parent_clip(s);
  // A clip without a sprite parent is not removed.
  if (parent) parent->remove_display_object(s);
}

// Bounds in root pixels: the bound in the parent's space through the
// parent's world matrix.
rect world_bound(character* ch) {
  matrix parent_world;
  if (character* p = ch->get_parent()) parent_world = p->get_world_matrix();
  // A parentless clip uses the identity matrix.
  return transform_rect(parent_world, ch->get_bound());
}

void mc_hit_test(const fn_call& fn) {
  fn.result->set_bool(false);
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  if (fn.nargs != 1) {
    log_error("hitTest(x,y,flag) is't implemented yet\n");
    return;
  }
  // Only the one-argument form (a target clip or path) is answered; other forms give false.
  as_object* target = resolve_target(fn, arg(fn, 0));
  if (!target || !target->is(AS_CHARACTER)) {
    log_error("hitTest: can't find target\n");
    return;
  }
  rect a = world_bound(s), b = world_bound(static_cast<character*>(target));
  float w = std::fmin(a.x_max, b.x_max) - std::fmax(a.x_min, b.x_min);
  float h = std::fmin(a.y_max, b.y_max) - std::fmax(a.y_min, b.y_min);
  // Bounds that only touch overlap by zero and give false: x ranges 0..100 and 100..200 give w =
  // 0.
  fn.result->set_bool(w > 0 && h > 0);
}

void mc_start_drag(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  root* r = s ? s->get_root() : nullptr;
  if (!r) return;
  drag_state ds;
  ds.m_character = s;
  // The clip's center locks to the pointer, and any earlier drag state is replaced.
  ds.m_lock_center = true;
  r->set_drag_state(ds);
}

void mc_stop_drag(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  root* r = s ? s->get_root() : nullptr;
  // Only the clip being dragged can end the drag.
  if (r && r->get_drag_state().m_character.get() == s) r->stop_drag();
}

void mc_load_movie(const fn_call& fn) {
  if (sprite_instance* s = this_sprite(fn)) load_movie_into(s, arg(fn, 0).to_base_string());
}

void mc_unload_movie(const fn_call& fn) {
  // An empty url unloads through the same path loadMovie uses.
  if (sprite_instance* s = this_sprite(fn)) load_movie_into(s, base_string());
}

// The point object's x and y (pixels) mapped through m.
void transform_point_object(const fn_call& fn, const matrix& m) {
  as_object* pt = arg(fn, 0).to_object();
  if (!pt) return;
  as_value x, y;
  pt->get_member(base_stringi("x"), &x);
  pt->get_member(base_stringi("y"), &y);
  // Pixels go to twips, through m, and back: x = 5 becomes 100 twips before the transform.
  point p = m.transform(point(float(x.to_number() * TWIPS), float(y.to_number() * TWIPS)));
  // The point object is changed in place, and the call's result is left unset.
  pt->set_member(base_stringi("x"), as_value(double(p.x) / TWIPS));
  pt->set_member(base_stringi("y"), as_value(double(p.y) / TWIPS));
}

void mc_local_to_global(const fn_call& fn) {
  if (sprite_instance* s = this_sprite(fn)) transform_point_object(fn, s->get_world_matrix());
}

void mc_global_to_local(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  matrix inv;
  inv.set_inverse(s->get_world_matrix());
  transform_point_object(fn, inv);
}

// getBounds([target space]): the clip's bound in its own space, or mapped
// into the given clip's space.
void mc_get_bounds(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  matrix inv_own;
  // get_bound is taken back through the inverse of the clip's own matrix, which gives the bound in
  // the clip's own space.
  inv_own.set_inverse(s->get_matrix());
  rect b = transform_rect(inv_own, s->get_bound());
  if (fn.nargs > 0) {
    as_object* space = resolve_target(fn, arg(fn, 0));
    if (space && space->is(AS_CHARACTER)) {
      matrix to_space;
      // The map goes through the clip's world matrix and then the inverse of the target's world
      // matrix. A target that resolves to no character leaves the own-space bound.
      to_space.set_inverse(static_cast<character*>(space)->get_world_matrix());
      to_space.concatenate(s->get_world_matrix());
      b = transform_rect(to_space, b);
    }
  }
  gc_ptr<as_object> out = new as_object(fn.get_player());
  out->set_member(base_stringi("xMin"), as_value(double(b.x_min) / TWIPS));
  out->set_member(base_stringi("xMax"), as_value(double(b.x_max) / TWIPS));
  out->set_member(base_stringi("yMin"), as_value(double(b.y_min) / TWIPS));
  out->set_member(base_stringi("yMax"), as_value(double(b.y_max) / TWIPS));
  fn.result->set_as_object(out.get());
}

void mc_set_mask(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  if (!s) return;
  as_object* mask = resolve_target(fn, arg(fn, 0));
  // An argument that is not a character clears the mask.
  s->set_mask(mask && mask->is(AS_CHARACTER) ? static_cast<character*>(mask) : nullptr);
}

void mc_set_fps(const fn_call& fn) {
  sprite_instance* s = this_sprite(fn);
  root* r = s ? s->get_root() : nullptr;
  double rate = arg_number(fn, 0);
  // Rates outside 1..240, and NaN, are ignored; a rate of 24 gives a frame time of 1/24, about
  // 0.0417 seconds.
  if (!r || !(rate >= 1 && rate <= 240)) return;
  r->set_frame_time(float(1.0 / rate));
  movie_definition_sub* def = r->get_movie_definition();
  // The movie's stored frame rate is updated to match.
  if (movie_def_impl* movie = def ? def->get_movie() : nullptr) movie->set_frame_rate(float(rate));
}

void mc_get_play_state(const fn_call& fn) {
  if (sprite_instance* s = this_sprite(fn)) fn.result->set_bool(s->get_play_state() == PLAY);
}

// new MovieClip(): an empty clip under the root, on no display list.
void movieclip_ctor(const fn_call& fn) {
  player* p = fn.get_player();
  sprite_instance* root_movie = nullptr;
  // The player's root movie is tried first, then the root movie of the environment's target; with
  // neither, the result stays undefined.
  if (root* r = p ? get_root(p) : nullptr) root_movie = r->get_root_movie();
  if (!root_movie) {
    as_object* target = fn.env ? fn.env->get_target() : nullptr;
    if (target && target->is(AS_SPRITE)) root_movie = static_cast<sprite_instance*>(target)->get_root_movie();
  }
  if (!root_movie) return;
  gc_ptr<sprite_instance> clip = new_empty_clip(root_movie, root_movie);
  fn.result->set_as_object(clip.get());
}

}  // namespace

// ---- shared helpers ----

movie_definition_sub* movie_of(sprite_instance* clip) {
  return clip ? clip->get_movie_definition() : nullptr;
}

void copy_init_object(const as_value& init, character* ch) {
  as_object* obj = init.to_object();
  // An object is never copied onto itself.
  if (obj && ch && obj != ch) obj->copy_to(ch);
}

as_object* resolve_target(const fn_call& fn, const as_value& target) {
  // The call's environment is used only when it has a target; otherwise this clip's environment is
  // used.
  as_environment* env = fn.env && fn.env->get_target() ? fn.env : nullptr;
  if (!env) {
    if (sprite_instance* s = this_sprite(fn)) env = s->get_environment();
  }
  // A property value is read through its getter before it is resolved.
  as_value v = target.get_property_value();
  if (!env) return v.to_object();
  return env->find_target(v);
}

void fill_movieclip_method_table() {
  member_hash& t = builtin_sprite_methods();
  // The table is filled once, and later calls return here.
  if (!t.empty()) return;
  add_method(t, "play", mc_play);
  add_method(t, "stop", mc_stop);
  add_method(t, "gotoAndPlay", mc_goto_and_play);
  add_method(t, "gotoAndStop", mc_goto_and_stop);
  add_method(t, "nextFrame", mc_next_frame);
  add_method(t, "prevFrame", mc_prev_frame);
  add_method(t, "getBytesLoaded", mc_get_bytes);
  // Loaded and total bytes share one function, as do getBounds and getRect below.
  add_method(t, "getBytesTotal", mc_get_bytes);
  add_method(t, "getDepth", mc_get_depth);
  add_method(t, "getNextHighestDepth", mc_get_next_highest_depth);
  add_method(t, "swapDepths", mc_swap_depths);
  add_method(t, "duplicateMovieClip", mc_duplicate);
  add_method(t, "createEmptyMovieClip", mc_create_empty);
  add_method(t, "createTextField", mc_create_text_field);
  add_method(t, "attachMovie", mc_attach_movie);
  add_method(t, "removeMovieClip", mc_remove);
  add_method(t, "addFrameScript", mc_add_frame_script);
  add_method(t, "hitTest", mc_hit_test);
  add_method(t, "startDrag", mc_start_drag);
  add_method(t, "stopDrag", mc_stop_drag);
  add_method(t, "loadMovie", mc_load_movie);
  add_method(t, "unloadMovie", mc_unload_movie);
  add_method(t, "localToGlobal", mc_local_to_global);
  add_method(t, "globalToLocal", mc_global_to_local);
  add_method(t, "getBounds", mc_get_bounds);
  add_method(t, "getRect", mc_get_bounds);
  add_method(t, "setMask", mc_set_mask);
  add_method(t, "setFPS", mc_set_fps);
  add_method(t, "getPlayState", mc_get_play_state);
  // The drawing methods go in last.
  fill_drawing_methods(t);
}

void install_movieclip_class(player* p) {
  add_builtin_function(p, p ? p->get_global() : nullptr, "MovieClip", movieclip_ctor);
}

// registerClass(export name, constructor): the class of instances made
// from that export (they take its prototype and run it on first advance).
void register_class_method(const fn_call& fn) {
  fn.result->set_bool(false);
  // Exactly (export name, constructor) is needed; otherwise the result is false.
  if (fn.nargs != 2) return;
  // The export is looked up from the environment's target, which must be a character.
  as_object* target = fn.env ? fn.env->get_target() : nullptr;
  if (!target || !target->is(AS_CHARACTER)) return;
  base_string name = arg(fn, 0).to_base_string();
  character_def* def = static_cast<character*>(target)->find_exported_resource(name);
  if (!def) {
    log_error("can't find exported resource '%s'\n", name.c_str());
    return;
  }
  as_function* ctor = arg(fn, 1).to_function();
  if (!ctor) return;
  // A later call for the same export replaces the class.
  def->m_script_class = ctor;
  // Only the definition may hold the class, and definitions are outside the
  // heap: the reachability pass must still see the constructor (its
  // prototype's methods serve every instance made later).
  if (player* p = fn.get_player()) p->add_root_object(ctor);
  if (player::get_verbose_action()) log_msg("registerClass '%s'\n", name.c_str());
  fn.result->set_bool(true);
}

}  // namespace swf
