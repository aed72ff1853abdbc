// Clip timeline: frames, goto, play ranges, loop counts, labels and the
// order of work in one advance.
#include "swf/display/sprite_instance.h"

#include <cstdio>
#include <cstdlib>

#include "swf/format/action_buffer.h"
#include "swf/display/as3_clip.h"
#include "swf/base/log.h"
#include "swf/load/execute_tags.h"
#include "swf/format/settings.h"
#include "swf/vm/as_globals.h"
#include "swf/define/shape.h"

namespace swf {

namespace {

// Null until set_action_runner installs a runner; while it is null, run_action_buffer does
// nothing, so queued blocks are thrown away.
action_runner_fn s_action_runner = nullptr;

}  // namespace

void set_action_runner(action_runner_fn fn) { s_action_runner = fn; }
action_runner_fn get_action_runner() { return s_action_runner; }

// Points the clip's script environment at the clip itself and sets one init-action flag per frame
// of the definition; a missing definition or a count below one leaves no flags.
sprite_instance::sprite_instance(player* owner, movie_definition_sub* def, root* r,
                                 character* parent, int id)
    : character(owner, parent, id), m_def(def), m_root(r), m_as_environment(owner) {
  m_as_environment.set_target(this);
  int frames = def ? def->get_frame_count() : 0;
  m_init_actions_executed.resize(frames > 0 ? frames : 0);
  for (bool& done : m_init_actions_executed) done = false;
  // The root clip of a whole movie (the main one or a loaded one) tells
  // its scripts the player's version.
  if (def && def->is(CLASS_MOVIE_DEF_IMPL)) set_member(base_stringi("$version"), as_value(k_version_text));
}

sprite_instance::~sprite_instance() = default;

// The text lives in m_text, so the returned pointer stays valid only until the next call.
const char* sprite_instance::to_string() {
  m_text = get_target_path();
  return m_text.c_str();
}

int sprite_instance::get_frame_count() const {
  movie_definition_sub* def = m_def.get();
  return def ? def->get_frame_count() : 0;
}

// Reports everything the clip keeps alive: its children, every registered frame-script function,
// the pending frame script and whatever the environment holds.
void sprite_instance::collect_refs(array<as_object*>* out) const {
  character::collect_refs(out);
  for (int i = 0; i < m_display_list.size(); ++i) out->push_back(m_display_list.get(i));
  for (const auto& e : m_frame_scripts)
    if (as_object* fn = e.second.to_object()) out->push_back(fn);
  if (as_object* fn = m_pending_frame_script.to_object()) out->push_back(fn);
  m_as_environment.collect_refs(out);
}

// Drops the frame scripts and the pending script as well, so the collector can free any closures
// they keep.
void sprite_instance::clear_refs() {
  character::clear_refs();
  m_as_environment.clear_refs();
  m_frame_scripts.clear();
  m_pending_frame_script = as_value();
}

// ---- play state, ranges, loops ----

void sprite_instance::setFramesForPlay(int start, int end, bool recursive) {
  // Stores the range first, because goto_frame moves the clip to start and always leaves it
  // stopped; advance_frame then uses m_loop_end and m_loop_start.
  m_loop_end = end;
  m_loop_start = start;
  goto_frame(start);
  if (!recursive) return;
  array<gc_ptr<character>> children;
  // Children are copied into a separate array of references first, so a child that edits this
  // clip's display list while it handles the call does not disturb the loop.
  m_display_list.snapshot(&children);
  for (auto& ch : children) ch->setFramesForPlay(start, end, recursive);
}

void sprite_instance::set_play_state(int state, bool recursive) {
  m_play_state = state;
  m_recursive_play = recursive;
  if (!recursive) return;
  array<gc_ptr<character>> children;
  m_display_list.snapshot(&children);
  for (auto& ch : children) ch->set_play_state(state, recursive);
}

void sprite_instance::set_loop_count(int count, bool recursive) {
  m_loop_count = count;
  if (!recursive) return;
  array<gc_ptr<character>> children;
  m_display_list.snapshot(&children);
  for (auto& ch : children) ch->set_loop_count(count, recursive);
}

// ---- labels ----

bool sprite_instance::goto_labeled_frame(const base_string& label) {
  // getLabeledFrame gives -1 for an unknown label, and in that case the clip neither moves nor
  // stops.
  int frame = getLabeledFrame(label);
  if (frame >= 0) {
    goto_frame(frame);
    return true;
  }
  if (get_verbose_action()) {
    log_error("error: movie_impl::goto_labeled_frame('%s') unknown label\n", label.c_str());
  }
  return false;
}

// Gives -1 when there is no definition or the label is unknown; otherwise it gives the 0-based
// frame that the definition wrote.
int sprite_instance::getLabeledFrame(const base_string& label) {
  movie_definition_sub* def = m_def.get();
  int frame = -1;
  if (def && def->get_labeled_frame(label, &frame)) return frame;
  return -1;
}

bool sprite_instance::getFrameLabel(int frame, base_string* label) {
  movie_definition_sub* def = m_def.get();
  // Only sprite definitions answer here; the definition of a whole movie always gives false.
  if (!def || !def->is(CLASS_SPRITE_DEFINITION)) return false;
  return def->get_frame_label(frame, label);
}

// ---- frames ----

void sprite_instance::execute_frame_tags(int frame, bool state_only) {
  // Holds references to the clip and its definition, because tags and init actions run scripts
  // that may remove them.
  gc_ptr<sprite_instance> hold(this);
  movie_definition_sub* def = m_def.get();
  if (!def || frame < 0 || frame >= def->get_frame_count()) return;
  gc_ptr<movie_definition_sub> def_hold(def);

  // Each frame's init actions run at most once per clip. Init-action tags go straight to the
  // action runner, and other tags in that list execute against the clip. The flag is set only when
  // the frame had init tags.
  if (frame < m_init_actions_executed.size() && !m_init_actions_executed[frame]) {
    const frame_tags* init = def->get_init_actions(frame);
    if (init && init->size() > 0) {
      for (execute_tag* tag : *init) {
        if (auto* ia = dynamic_cast<init_action*>(tag)) run_action_buffer(ia->m_buf.get());
        else tag->execute(this);
      }
      m_init_actions_executed[frame] = true;
    }
  }
  if (const frame_tags* tags = def->get_playlist(frame)) {
    for (int i = 0; i < tags->size(); ++i) execute_tag_forward((*tags)[i], state_only);
  }
  // Only a full entry makes the frame's script pending. A state-only pass over a frame that a
  // forward goto skips leaves it alone.
  if (!state_only) get_frame_script(frame, &m_pending_frame_script);
}

void sprite_instance::execute_frame_tags_reverse(int frame) {
  gc_ptr<sprite_instance> hold(this);
  movie_definition_sub* def = m_def.get();
  if (!def || frame < 0 || frame >= def->get_frame_count()) return;
  gc_ptr<movie_definition_sub> def_hold(def);
  // Undo the frame's edits last to first, so that a remove followed by a
  // new placement at the same depth comes back in the right order.
  if (const frame_tags* tags = def->get_playlist(frame)) {
    for (int i = tags->size() - 1; i >= 0; --i) execute_tag_reverse((*tags)[i], frame);
  }
}

void sprite_instance::goto_frame(int target) {
  movie_definition_sub* def = m_def.get();
  if (!def) return;
  int frame_count = def->get_frame_count();
  // Replay: in a one-frame clip, a goto to frame 0 while on frame 0 moves the current frame to -1.
  // The equality test below then passes, and frame 0 is entered again in full.
  if (target == m_current_frame && frame_count == 1) m_current_frame = target - 1;   // replay

  // An out-of-range target or the current frame does nothing except stop the clip.
  if (target < 0 || target >= frame_count || target == m_current_frame) {
    m_play_state = STOP;
    return;
  }
  // Backward, from 5 to 2, undoes frames 5, 4 and 3. Forward, from 2 to 5, runs frames 3 and 4
  // state-only and then enters 5 in full below.
  if (target < m_current_frame) {
    for (int f = m_current_frame; f > target; --f) execute_frame_tags_reverse(f);
  } else {
    for (int f = m_current_frame + 1; f < target; ++f) execute_frame_tags(f, true);
  }
  // Blocks that were still queued and had not run are discarded, so m_action_list afterwards holds
  // only what the target frame queues.
  m_action_list.clear();
  execute_frame_tags(target, false);
  m_current_frame = target;
  m_play_state = STOP;
  // The target frame's actions run at the start of the next advance.
  for (auto& buf : m_action_list) {
    if (m_goto_action_list.size() >= MAX_GOTO_ACTIONS) {
      if (!m_goto_overflow_logged)
        log_error("error: %s jumped to more than %d frame scripts before its next frame; the rest do not run\n",
                  get_target_path().c_str(), MAX_GOTO_ACTIONS);
      m_goto_overflow_logged = true;
      break;
    }
    m_goto_action_list.push_back(buf);
  }
  m_action_list.clear();
}

// A string that names a label picks that frame. Anything else is read as a 1-based number: 3 or
// "3" gives frame 2, and 2.7 gives frame 1. The upper limit keeps the int conversion in range.
void sprite_instance::call_frame_actions(const as_value& frame_or_label) {
  movie_definition_sub* def = m_def.get();
  if (!def) return;
  as_value wanted = frame_or_label.get_property_value();
  int frame = -1;
  if (wanted.is_string()) frame = getLabeledFrame(wanted.to_base_string());
  if (frame < 0) {
    double n = wanted.to_number();
    if (n >= 1 && n <= 2147483647.0) frame = int(n) - 1;
  }
  if (frame < 0 || frame >= def->get_frame_count()) {
    log_error("error: call_frame('%s') -- unknown frame\n", wanted.to_string());
    return;
  }
  // Runs only that frame's action tags. The blocks they queue are cut from the end of
  // m_action_list and run at once, so blocks queued earlier stay queued in their place.
  int first = m_action_list.size();
  if (const frame_tags* tags = def->get_playlist(frame)) {
    for (execute_tag* tag : *tags) {
      if (tag->is_action_tag()) execute_tag_forward(tag, false);
    }
  }
  array<gc_ptr<action_buffer>> run;
  for (int i = first; i < m_action_list.size(); ++i) run.push_back(m_action_list[i]);
  m_action_list.resize(first);
  for (auto& buf : run) run_action_buffer(buf.get());
}

// ---- actions ----

void sprite_instance::add_action_buffer(action_buffer* buf) {
  if (buf) m_action_list.push_back(gc_ptr<action_buffer>(buf));
}

void sprite_instance::run_action_buffer(action_buffer* buf) {
  if (buf && s_action_runner) s_action_runner(buf, &m_as_environment, this);
}

// Runs the queued blocks and then the pending frame script, in that order.
void sprite_instance::do_actions() {
  // Blocks queued while the list runs (call frame, for one) run in the
  // same pass. The cap only stops a runaway that queues forever.
  constexpr int MAX_BLOCKS = 100000;
  // The size is read again on every pass, so blocks appended during a run also run. The local
  // reference keeps a block alive if the list is reallocated or cleared underneath it.
  for (int i = 0; i < m_action_list.size() && i < MAX_BLOCKS; ++i) {
    gc_ptr<action_buffer> buf = m_action_list[i];
    run_action_buffer(buf.get());
  }
  m_action_list.clear();
  if (!m_pending_frame_script.is_undefined()) {
    as_value fn = m_pending_frame_script;
    // Cleared before the call, so a goto inside the script can make a new frame script pending,
    // and that one stays for the next pass.
    m_pending_frame_script.set_undefined();
    call_method(fn, &m_as_environment, as_value(this), 0, m_as_environment.get_top_index());
  }
}

// A value that is not a function removes the frame's script.
void sprite_instance::add_frame_script(int frame, const as_value& fn) {
  if (fn.is_function()) m_frame_scripts.set(frame, fn);
  else m_frame_scripts.erase(frame);
}

bool sprite_instance::get_frame_script(int frame, as_value* fn) const {
  return m_frame_scripts.get(frame, fn);
}

// ---- advance ----

void sprite_instance::advance(float delta_seconds) {
  // One advance runs in this order: setup on the first advance, drag, then the goto queue, the
  // frame step, ENTER_FRAME, this clip's actions, and last the children.
  movie_definition_sub* def = m_def.get();
  if (!def) return;
  gc_ptr<sprite_instance> hold(this);
  gc_ptr<movie_definition_sub> def_hold(def);

  // First advance: the registered class runs its constructor, and the starting frame's script is
  // picked up, because that frame was entered before the class could register it. Then LOAD fires.
  if (!m_on_event_load_called) {
    construct_script_class();
    // The frame the clip starts on was entered before its class could
    // register scripts for it.
    as3_construct_clip(this);
    if (m_pending_frame_script.is_undefined()) get_frame_script(m_current_frame, &m_pending_frame_script);
    on_event(event_id(event_id::LOAD));
  }
  follow_drag();

  array<gc_ptr<action_buffer>> goto_actions;
  // Swapping takes the whole queue, so gotos made while these blocks run queue for the next
  // advance instead of growing this loop.
  goto_actions.swap(m_goto_action_list);
  m_goto_overflow_logged = false;
  for (auto& buf : goto_actions) run_action_buffer(buf.get());

  if (m_play_state == PLAY) advance_frame();
  // Skipped on the first advance, since the flag is set only at its end.
  if (m_on_event_load_called) on_event(event_id(event_id::ENTER_FRAME));
  do_actions();

  array<gc_ptr<character>> children;
  m_display_list.snapshot(&children);
  // Children advance after this clip's scripts, so they see the edits those scripts made.
  for (auto& ch : children) ch->advance(delta_seconds);

  m_on_event_load_called = true;
  this_alive();
}

// A definition given a class by registerClass makes clips that take the
// class's prototype and run its constructor with the clip as this.
void sprite_instance::construct_script_class() {
  movie_definition_sub* def = m_def.get();
  // A registered class that is not a function is ignored.
  auto* ctor = def ? dynamic_cast<as_function*>(def->m_script_class.get()) : nullptr;
  if (!ctor) return;
  gc_ptr<as_function> hold(ctor);
  as_value proto;
  // The prototype is taken only when it resolves to an object. The constructor runs in any case,
  // with the clip as this.
  if (ctor->get_member(base_stringi("prototype"), &proto) && proto.get_property_value().to_object()) {
    set_proto(proto.get_property_value().to_object());
  }
  call_method(as_value(ctor), &m_as_environment, as_value(this), 0, m_as_environment.get_top_index());
}

// Nothing moves on the first advance, because the starting frame was already entered. After that,
// the clip steps one frame, wraps or stops at the end, and enters the frame only when it changed.
void sprite_instance::advance_frame() {
  int frame_count = get_frame_count();
  int previous = m_current_frame;
  if (m_on_event_load_called) ++m_current_frame;

  // A count of -1 is never decremented, so the clip loops without end. With 10 frames, no loop end
  // and a count of 2: from frame 9 it wraps to m_loop_start with 1 left. The next time the count
  // reaches 0, and the clip steps back to 9 and stops.
  if (m_current_frame >= frame_count || (m_loop_end != -1 && m_loop_end < m_current_frame)) {
    if (m_loop_count > 0) --m_loop_count;
    if (m_loop_count != 0) {
      m_current_frame = m_loop_start;
    } else {
      --m_current_frame;
      m_play_state = STOP;
    }
  }
  // Clamps into range; a clip with no frames ends on frame 0.
  if (m_current_frame >= frame_count) m_current_frame = frame_count - 1;
  if (m_current_frame < 0) m_current_frame = 0;

  if (m_current_frame != previous) {
    // Returning to frame 0 of a multi-frame clip first removes the children at depths that frame 0
    // does not place.
    if (m_current_frame == 0 && frame_count > 1) prune_display_list_for_frame_zero();
    execute_frame_tags(m_current_frame, false);
  }
}

void sprite_instance::prune_display_list_for_frame_zero() {
  movie_definition_sub* def = m_def.get();
  array<int> depths;
  if (const frame_tags* tags = def ? def->get_playlist(0) : nullptr) {
    for (execute_tag* tag : *tags) {
      // Keys of -1 mark tags that neither add nor replace; the depth is the key's upper 16 bits.
      uint32_t key = tag->get_depth_id_of_replace_or_add_tag();
      if (key != uint32_t(-1)) depths.push_back(int(key >> 16));
    }
  }
  // A frame 0 that places nothing empties the whole list.
  if (depths.empty()) m_display_list.clear();
  else m_display_list.remove_if_depth_not_in(depths);
}

}  // namespace swf
