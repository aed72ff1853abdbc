// Actions on clips and control flow: frames and play state, targets,
// properties, clip copies and removal, dragging, URLs and movie loading,
// registers, branches and trace.
#include <cstring>

#include "swf/action/interpreter_internal.h"
#include "swf/load/create_movie.h"
#include "swf/display/movie_loading.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

// Turns a property reference into its value. resolve_target applies it to path operands itself, so
// handlers pass paths raw.
as_value prop_value(const as_value& v) { return v.get_property_value(); }

// Indexed by the property number on the stack: 0 is _x, 13 is _name, 21 is _ymouse. Scripts
// address properties by position, so the order must not change.
const char* const k_property_names[] = {
    "_x",        "_y",           "_xscale",     "_yscale",       "_currentframe",
    "_totalframes", "_alpha",    "_visible",    "_width",        "_height",
    "_rotation", "_target",      "_framesloaded", "_name",       "_droptarget",
    "_url",      "_highquality", "_focusrect",  "_soundbuftime", "@@ mystery quality member",
    "_xmouse",   "_ymouse",
};
// Valid property numbers run from 0 to PROPERTY_COUNT - 1.
constexpr int PROPERTY_COUNT = int(sizeof(k_property_names) / sizeof(k_property_names[0]));

// Checked down-casts: a missing object or one of another kind gives null rather than a wrongly
// typed pointer.
character* as_character(as_object* obj) {
  return obj && obj->is(AS_CHARACTER) ? static_cast<character*>(obj) : nullptr;
}

sprite_instance* as_sprite(as_object* obj) {
  return obj && obj->is(AS_SPRITE) ? static_cast<sprite_instance*>(obj) : nullptr;
}

// A path value resolved from the current target; an empty text is the
// target itself.
as_object* resolve_target(action_context& cx, const as_value& path) {
  return cx.env->find_target(prop_value(path));
}

void op_next_frame(action_context& cx, const operands&) {
  // Steps relative to the current frame; the resulting number is passed to goto_frame without a
  // range check here.
  if (character* ch = cx.target_char()) ch->goto_frame(ch->get_current_frame() + 1);
}
void op_prev_frame(action_context& cx, const operands&) {
  if (character* ch = cx.target_char()) ch->goto_frame(ch->get_current_frame() - 1);
}
void op_play(action_context& cx, const operands&) {
  if (character* ch = cx.target_char()) ch->set_play_state(PLAY, false);
}
void op_stop(action_context& cx, const operands&) {
  if (character* ch = cx.target_char()) ch->set_play_state(STOP, false);
}
void op_goto_frame(action_context& cx, const operands& ops) {
  // The 16-bit frame number in the operands is passed as it stands.
  if (character* ch = cx.target_char()) ch->goto_frame(ops.u16(0));
}
void op_goto_label(action_context& cx, const operands& ops) {
  int at = 0;
  base_string label = ops.text(&at);
  if (character* ch = cx.target_char()) ch->goto_labeled_frame(label);
}

// The frame number is used as it stands (0-based); a text is a label
// first and a number second.
void op_goto_frame2(action_context& cx, const operands& ops) {
  // The operand is popped before the target is checked, so one value is consumed even when nothing
  // happens. Undefined does nothing. Text such as "5" that names no label goes to frame 5. Text
  // that is neither a label nor a number returns early and leaves the play state as it was.
  as_value frame = prop_value(cx.env->top(0));
  pop_n(cx, 1);
  character* ch = cx.target_char();
  if (!ch || frame.is_undefined()) return;
  if (frame.is_string()) {
    if (!ch->goto_labeled_frame(frame.to_base_string())) {
      // Through as_value's integer conversion, which limits huge and
      // non-finite numbers instead of overflowing.
      double n;
      if (!string_to_number(&n, frame.to_string())) return;
      ch->goto_frame(as_value(n).to_int());
    }
  } else {
    ch->goto_frame(frame.to_int());
  }
  // A nonzero first operand byte starts playing after the jump; zero stops.
  ch->set_play_state(ops.u8(0) ? PLAY : STOP, false);
}

void set_target(action_context& cx, const as_value& value) {
  // Empty text restores the target the actions started with. Any other value is looked up, and if
  // it finds nothing, or something that is not a character, the current target stays.
  if (value.is_string() && value.to_base_string().empty()) {
    cx.env->set_target(cx.original_target.get());
    return;
  }
  SWF_TRACE_ACTION("-------------- ActionSetTarget2: %s", value.to_string());
  as_object* found = cx.env->find_target(value);
  if (found && found->is(AS_CHARACTER)) cx.env->set_target(found);
  else SWF_TRACE_ACTION("can't set target %s\n", value.to_string());
}
void op_set_target(action_context& cx, const operands& ops) {
  int at = 0;
  set_target(cx, as_value(ops.text(&at)));
}
void op_set_target2(action_context& cx, const operands&) {
  // The path is copied out before the pop, since the stack slot is gone afterwards.
  as_value v = prop_value(cx.env->top(0));
  pop_n(cx, 1);
  set_target(cx, v);
}

void op_get_property(action_context& cx, const operands&) {
  // The stack holds a path under a property number. An out-of-range number or an unresolved path
  // still pops both and pushes undefined, so the stack shrinks by exactly one in every case.
  as_value path = cx.env->top(1);
  int index = prop_value(cx.env->top(0)).to_int();
  as_value result;
  if (index < 0 || index >= PROPERTY_COUNT) {
    log_error("error: invalid property query, property number %d\n", index);
  } else if (as_object* obj = resolve_target(cx, path)) {
    // The property is read by its name from the table, so number 13 behaves like reading member
    // _name.
    obj->get_member(base_stringi(k_property_names[index]), &result);
    result = prop_value(result);
  }
  pop_n(cx, 2);
  cx.env->push(result);
}

void op_set_property(action_context& cx, const operands&) {
  // Operands from deepest: path, property number, value. All three are popped whatever happens; an
  // invalid number is logged, while an unresolved path is passed over silently.
  as_value path = cx.env->top(2);
  int index = prop_value(cx.env->top(1)).to_int();
  as_value v = prop_value(cx.env->top(0));
  if (index < 0 || index >= PROPERTY_COUNT) {
    log_error("error: invalid set_property, property number %d\n", index);
  } else if (as_object* obj = resolve_target(cx, path)) {
    obj->set_member(base_stringi(k_property_names[index]), v);
  }
  pop_n(cx, 3);
}

void op_clone_sprite(action_context& cx, const operands&) {
  // Operands from deepest: source path, new name, depth. Only a sprite source is copied, but all
  // three values are popped either way.
  as_value source = cx.env->top(2);
  base_string name = prop_value(cx.env->top(1)).to_base_string();
  int depth = prop_value(cx.env->top(0)).to_int();
  if (sprite_instance* sprite = as_sprite(resolve_target(cx, source)))
    sprite->clone_display_object(name, depth);
  pop_n(cx, 3);
}

void op_remove_sprite(action_context& cx, const operands&) {
  character* ch = as_character(resolve_target(cx, cx.env->top(0)));
  pop_n(cx, 1);
  if (!ch) return;
  // hold keeps a gc_ptr to ch across remove_display_object for the rest of the function.
  gc_ptr<character> hold(ch);
  if (sprite_instance* parent = as_sprite(ch->get_parent())) parent->remove_display_object(ch);
}

void op_trace(action_context& cx, const operands&) {
  as_value v = prop_value(cx.env->top(0));
  as_trace(v.to_string());
  pop_n(cx, 1);
}

void op_start_drag(action_context& cx, const operands&) {
  // Bottom to top, the stack holds x0, y0, x1, y1 (only when constrain is true), then constrain,
  // lock, target. So top(6) feeds bounds[0] and top(3) feeds bounds[3].
  as_value target = cx.env->top(0);
  bool lock = prop_value(cx.env->top(1)).to_bool();
  bool constrain = prop_value(cx.env->top(2)).to_bool();
  float bounds[4] = {0, 0, 0, 0};
  if (constrain) {
    for (int i = 0; i < 4; ++i) bounds[i] = float(prop_value(cx.env->top(6 - i)).to_number());
  }
  // Pops 7 or 3 values depending on the constrain flag. This happens before the target is checked,
  // so a bad target still consumes its operands.
  pop_n(cx, constrain ? 7 : 3);
  character* ch = as_character(resolve_target(cx, target));
  if (!ch) {
    log_error("error: start_drag of invalid target '%s'.\n", prop_value(target).to_string());
    return;
  }
  root* r = ch->get_root();
  if (!r) return;
  drag_state& d = r->get_drag_state();
  d.m_character = ch;
  d.m_lock_center = lock;
  d.m_bound = constrain;
  // Bounds are multiplied by 20 when stored, so a bound of 10 is kept as 200.
  d.m_bound_x0 = bounds[0] * 20;
  d.m_bound_y0 = bounds[1] * 20;
  d.m_bound_x1 = bounds[2] * 20;
  d.m_bound_y1 = bounds[3] * 20;
}

void op_end_drag(action_context& cx, const operands&) {
  // Clears the drag on the current target's root, whichever character was being dragged.
  character* ch = cx.target_char();
  root* r = ch ? ch->get_root() : nullptr;
  if (r) r->get_drag_state().m_character = nullptr;
}

bool ends_with_nocase(const base_string& s, const char* suffix) {
  int n = int(std::strlen(suffix));
  // Text shorter than the suffix never matches. Otherwise only its last strlen(suffix) bytes are
  // compared.
  if (s.size() < n) return false;
  return to_base_stringi(base_string(s.c_str() + s.size() - n)) == suffix;
}

// Loads url into the clip the target names (an empty url unloads it).
void load_file(action_context& cx, const base_string& url, const as_value& target_value) {
  // Only an empty url or one ending in .swf leads to load_movie_into. A .3ds url only logs, and
  // any other url does nothing.
  character* target = as_character(cx.env->find_target(target_value));
  if (!target) {
    SWF_TRACE_ACTION("load_file: target %s is't found\n", target_value.to_string());
    return;
  }
  // Movies load the way loadMovie loads them: only names inside the
  // game's files, and the clip keeps its new definition.
  if (url.empty() || ends_with_nocase(url, ".swf")) {
    load_movie_into(target, url);
  } else if (ends_with_nocase(url, ".3ds")) {
    log_error("the player is not linked to lib3ds -- can't load 3DS file\n");
  }
}

void get_url(action_context& cx, const base_string& url, const as_value& target) {
  static const char k_fscommand[] = "FSCommand:";
  // A url starting with "FSCommand:" is never loaded. The text after the prefix goes to the
  // fscommand callback with the target text, so "FSCommand:quit" passes "quit". With no callback
  // set, the command is dropped.
  if (std::strncmp(url.c_str(), k_fscommand, sizeof k_fscommand - 1) == 0) {
    fscommand_callback fn = get_fscommand_callback();
    character* ch = cx.target_char();
    if (fn) fn(ch ? ch->get_root_movie() : nullptr, url.c_str() + sizeof k_fscommand - 1, target.to_string());
    return;
  }
  load_file(cx, url, target);
}
void op_get_url(action_context& cx, const operands& ops) {
  int at = 0;
  // Two zero-terminated texts in a row: url, then target.
  base_string url = ops.text(&at);
  base_string target = ops.text(&at);
  get_url(cx, url, as_value(target));
}
void op_get_url2(action_context& cx, const operands&) {
  // The stack holds the url under the target; both are popped before the request is made.
  base_string url = prop_value(cx.env->top(1)).to_base_string();
  as_value target = prop_value(cx.env->top(0));
  pop_n(cx, 2);
  get_url(cx, url, target);
}

void op_store_register(action_context& cx, const operands& ops) {
  // The value is copied and left on the stack, unlike most actions. Register rules match Push type
  // 4: local registers inside function2, otherwise global 0 to 3 only.
  int reg = ops.u8(0);
  as_value v = cx.env->top(0);
  if (cx.is_function2) {
    cx.env->local_register(reg) = v;
    SWF_TRACE_ACTION("-------------- local register[%d] = '%s'\n", reg, v.to_string());
  } else if (reg > 3) {
    log_error("store_register[%d] -- register out of bounds!", reg);
  } else {
    cx.env->global_register(reg) = v;
    SWF_TRACE_ACTION("-------------- global register[%d] = '%s'\n", reg, v.to_string());
  }
}

// Consumes the frame operand and does nothing else, so the actions after it always run.
void op_wait_for_frame2(action_context& cx, const operands&) { pop_n(cx, 1); }

// The signed offset counts from the next action, so -10 moves back 10 bytes from the action that
// would follow.
void op_jump(action_context& cx, const operands& ops) { cx.next_pc += ops.s16(0); }

void op_if(action_context& cx, const operands& ops) {
  bool taken = prop_value(cx.env->top(0)).to_bool();
  pop_n(cx, 1);
  if (!taken) {
    SWF_TRACE_ACTION("-------------- no branch\n");
    return;
  }
  SWF_TRACE_ACTION("-------------- branch is done\n");
  // Counts from the next action like op_jump. A destination past cx.end logs and stops the whole
  // section instead of jumping.
  int dest = cx.next_pc + ops.s16(0);
  if (dest > cx.end) {
    log_error("branch to offset %d -- this section only runs to %d\n", dest, cx.end);
    cx.stop = true;
    return;
  }
  cx.next_pc = dest;
}

void op_call(action_context& cx, const operands&) {
  // Runs the actions of the given frame on the current target; the operand is popped first.
  as_value frame = prop_value(cx.env->top(0));
  pop_n(cx, 1);
  if (character* ch = cx.target_char()) ch->call_frame_actions(frame);
}

}  // namespace

// Slots not listed keep whatever handler they held before.
void register_timeline_actions(action_handler* t) {
  t[0x04] = op_next_frame;
  t[0x05] = op_prev_frame;
  t[0x06] = op_play;
  t[0x07] = op_stop;
  t[0x20] = op_set_target2;
  t[0x22] = op_get_property;
  t[0x23] = op_set_property;
  t[0x24] = op_clone_sprite;
  t[0x25] = op_remove_sprite;
  t[0x26] = op_trace;
  t[0x27] = op_start_drag;
  t[0x28] = op_end_drag;
  t[0x45] = unfinished_action;   // TargetPath
  t[0x81] = op_goto_frame;
  t[0x83] = op_get_url;
  t[0x87] = op_store_register;
  t[0x8B] = op_set_target;
  t[0x8C] = op_goto_label;
  t[0x8D] = op_wait_for_frame2;
  t[0x99] = op_jump;
  t[0x9A] = op_get_url2;
  t[0x9D] = op_if;
  t[0x9E] = op_call;
  t[0x9F] = op_goto_frame2;
}

}  // namespace swf
