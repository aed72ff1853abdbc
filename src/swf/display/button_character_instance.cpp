/*
 * Runs a button on the stage. It builds one child instance per button record on first use, draws
 * the children whose record matches the current mouse state, and turns mouse and key events into
 * the definition's condition action blocks. create_record_characters is reached from advance,
 * display, hit testing and frame-0 tag execution, and does its work only once. m_record_character
 * lines up slot for slot with m_def->m_button_records, and a slot stays null when its record could
 * not be instanced. Action blocks run through get_action_runner in the parent's environment, with
 * the parent as target.
 */
#include "swf/display/button_character_instance.h"

#include "swf/format/action_buffer.h"
#include "swf/display/instance_factory.h"
#include "swf/display/render_calls.h"
#include "swf/display/sprite_instance.h"
#include "swf/define/movie_definition.h"

namespace swf {

int button_key_to_key_code(int button_key) {
  // Codes 1 to 18 index this table, and a 0 entry means the code names no key. Codes 19 to 31 also
  // give 0, while 32 and above pass through unchanged, so 65 returns 65.
  static const int special[19] = {0, 37, 39, 36, 35, 45, 46, 0, 8, 0, 0, 0, 0, 13, 38, 40, 34, 33, 9};
  if (button_key >= 32) return button_key;
  if (button_key > 0 && button_key <= 18) return special[button_key];
  return 0;
}

button_character_instance::button_character_instance(player* owner,
                                                     button_character_definition* def,
                                                     character* parent, int id)
    : character(owner, parent, id), m_def(def) {}

button_character_instance::~button_character_instance() = default;

// The record instances need a parent that can be found through weak
// references, so they are made on first use rather than in the constructor.
void button_character_instance::create_record_characters() {
  if (m_created || !m_def) return;
  // The flag is set before the work, so an aborted build is never retried. A re-entrant call from
  // a child's frame tags returns at once.
  m_created = true;
  int nesting = 0;
  // Counts this button and every ancestor. A button inside a child of the root counts 3.
  for (character* p = this; p; p = p->get_parent()) ++nesting;
  if (nesting >= sprite_instance::MAX_NESTING) return;   // a button inside itself
  character* parent = get_parent();
  movie_definition_sub* movie = parent ? parent->get_movie_definition() : nullptr;
  // Sized to the record count so that indices match the records. Skipped records leave null slots.
  m_record_character.resize(m_def->m_button_records.size());
  for (int i = 0; i < m_def->m_button_records.size(); ++i) {
    const button_record& rec = m_def->m_button_records[i];
    character_def* cdef = movie ? movie->get_character_def(rec.m_character_id) : nullptr;
    if (!cdef || cdef == m_def.get()) continue;   // a button may not contain itself
    gc_ptr<character> ch = create_character_instance(cdef, this, rec.m_character_id);
    if (!ch) continue;
    ch->set_matrix(rec.m_button_matrix);
    ch->set_cxform(rec.m_button_cxform);
    ch->set_depth(rec.m_button_layer);
    m_record_character[i] = ch;
    // The child runs its frame-0 tags right away, so its first frame's content exists before it is
    // shown or hit-tested.
    ch->execute_frame_tags(0, false);
  }
}

void button_character_instance::execute_frame_tags(int frame, bool state_only) {
  // Only frame 0 matters: it triggers the one-time build, and state_only plays no part.
  if (frame == 0) create_record_characters();
}

character* button_character_instance::get_record_character(int i) const {
  return i >= 0 && i < m_record_character.size() ? m_record_character[i].get() : nullptr;
}

void button_character_instance::collect_refs(array<as_object*>* out) const {
  character::collect_refs(out);
  for (const auto& ch : m_record_character) {
    // Reports each record instance so the collector keeps it alive while the button is alive.
    if (ch) out->push_back(ch.get());
  }
}

bool button_character_instance::record_shown(const button_record& rec) const {
  switch (m_mouse_state) {
    case DOWN: return rec.m_down;
    case OVER: return rec.m_over;
    // UP and any unknown state show the up records.
    default: return rec.m_up;
  }
}

void button_character_instance::advance(float delta_seconds) {
  create_record_characters();
  // Iterates over a copy, so a child's advance that changes m_record_character cannot disturb the
  // loop.
  array<gc_ptr<character>> records = m_record_character;
  for (auto& ch : records) {
    if (ch) ch->advance(delta_seconds);
  }
  this_alive();
}

character* button_character_instance::get_topmost_mouse_entity(float x, float y) {
  if (!get_visible() || !m_def) return nullptr;
  create_record_characters();
  matrix inv;
  // The stage point is brought into the button's own space, where the children's matrices apply.
  inv.set_inverse(m_matrix);
  point p = inv.transform(point(x, y));
  for (int i = 0; i < m_record_character.size(); ++i) {
    character* ch = m_record_character[i].get();
    if (!ch || !m_def->m_button_records[i].m_hit_test) continue;
    // Hit areas count whether or not they are visible.
    bool was_visible = ch->get_visible();
    // Hit areas are made hittable even when hidden, and their visibility is restored right after
    // the test.
    ch->set_visible(true);
    character* hit = ch->get_topmost_mouse_entity(p.x, p.y);
    ch->set_visible(was_visible);
    // The button itself is reported, not the child that was hit.
    if (hit) return this;
  }
  return nullptr;
}

bool button_character_instance::has_keypress_event() {
  if (!m_def) return false;
  for (const button_action& a : m_def->m_button_actions) {
    // Bits 9 to 15 hold the key code. Any nonzero code counts here, even a code that
    // button_key_to_key_code maps to 0, such as 7.
    if ((a.m_conditions >> 9) & 0x7F) return true;
  }
  return false;
}

void button_character_instance::restart_state_characters() {
  array<gc_ptr<character>> records = m_record_character;
  for (auto& ch : records) {
    if (!ch) continue;
    // Each record child restarts from its first frame and plays recursively.
    ch->goto_frame(0);
    ch->set_play_state(PLAY, true);
  }
}

void button_character_instance::run_condition_actions(int condition_mask) {
  if (!m_def) return;
  character* parent = get_parent();
  action_runner_fn run = get_action_runner();
  if (!parent || !run) return;
  as_environment* env = parent->get_environment();
  for (const button_action& a : m_def->m_button_actions) {
    // The mask is bitwise. A block runs when any of its condition bits is in the mask.
    if ((a.m_conditions & condition_mask) && a.m_buf) run(a.m_buf.get(), env, parent);
  }
}

void button_character_instance::run_key_press_actions(int key_code) {
  if (!m_def) return;
  character* parent = get_parent();
  action_runner_fn run = get_action_runner();
  if (!parent || !run) return;
  as_environment* env = parent->get_environment();
  for (const button_action& a : m_def->m_button_actions) {
    int key = button_key_to_key_code((a.m_conditions >> 9) & 0x7F);
    // A key of 0 never matches, so codes that name no key never run their block.
    if (key != 0 && key == key_code && a.m_buf) run(a.m_buf.get(), env, parent);
  }
}

bool button_character_instance::on_event(const event_id& id) {
  // Holds a reference so the button stays alive while handlers and actions run, even if they
  // remove it.
  gc_ptr<button_character_instance> hold(this);
  as_object::on_event(id);
  int condition = 0;
  switch (id.id) {
    case event_id::KEY_PRESS:
      run_key_press_actions(id.key_code);
      return true;
    case event_id::PRESS:
    case event_id::DRAG_OVER:
      m_mouse_state = DOWN;
      // DRAG_OVER reaches the hook as PRESS.
      call_event_hook(event_id(event_id::PRESS));
      condition = id.id == event_id::PRESS ? button_action::OVER_UP_TO_OVER_DOWN
                                           : button_action::OUT_DOWN_TO_OVER_DOWN;
      break;
    case event_id::RELEASE_OUTSIDE:
    case event_id::ROLL_OUT:
      m_mouse_state = UP;
      call_event_hook(id);
      condition = id.id == event_id::ROLL_OUT ? button_action::OVER_UP_TO_IDLE
                                              : button_action::OUT_DOWN_TO_IDLE;
      break;
    case event_id::RELEASE:
    case event_id::ROLL_OVER:
    case event_id::DRAG_OUT:
      m_mouse_state = OVER;
      restart_state_characters();
      call_event_hook(id);
      // RELEASE runs the over-down to over-up block, ROLL_OVER runs idle to over-up, and DRAG_OUT
      // runs over-down to out-down.
      condition = id.id == event_id::RELEASE   ? button_action::OVER_DOWN_TO_OVER_UP
                  : id.id == event_id::ROLL_OVER ? button_action::IDLE_TO_OVER_UP
                                                 : button_action::OVER_DOWN_TO_OUT_DOWN;
      break;
    default:
      return false;
  }
  run_condition_actions(condition);
  return true;
}

void button_character_instance::display() {
  if (!is_drawable()) return;
  create_record_characters();
  for (int i = 0; i < m_record_character.size(); ++i) {
    character* ch = m_record_character[i].get();
    if (ch && record_shown(m_def->m_button_records[i])) ch->display();
  }
  call_display_hook();
}

rect button_character_instance::get_bound() const {
  bool any = false;
  rect b;
  for (int i = 0; i < m_record_character.size(); ++i) {
    character* ch = m_record_character[i].get();
    if (!ch || !record_shown(m_def->m_button_records[i])) continue;
    rect r = ch->get_bound();
    // The first shown child sets the box, and later ones widen it. Children spanning x 0 to 10 and
    // 5 to 20 give 0 to 20.
    if (!any) b = r;
    else b.set(b.x_min < r.x_min ? b.x_min : r.x_min, b.x_max > r.x_max ? b.x_max : r.x_max,
               b.y_min < r.y_min ? b.y_min : r.y_min, b.y_max > r.y_max ? b.y_max : r.y_max);
    any = true;
  }
  // With no shown child the empty rect is returned untransformed. Otherwise the union is taken
  // into the parent's space.
  return any ? transform_rect(m_matrix, b) : rect();
}

}  // namespace swf
