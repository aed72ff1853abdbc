// The mouse button state machine, run by the root once per advance: it
// turns the topmost entity and the button state into press, release, roll
// and drag events on the active entity.
#include "swf/display/root.h"

namespace swf {

namespace {

void send(character* ch, event_id::id_code id) {
  if (ch) ch->on_event(event_id(id));
}

}  // namespace

void root::generate_mouse_button_events() {
  mouse_button_state& ms = m_mouse_button_state;
  // These references keep both entities alive while the event handlers below run.
  gc_ptr<character> active = ms.m_active_entity.get();
  gc_ptr<character> topmost = ms.m_topmost_entity.get();

  // While the button stays down the active entity never changes; only drag-out, drag-over and
  // press-drag track whether the pointer is inside it.
  if (ms.m_mouse_button_state_last) {
    if (ms.m_mouse_inside_entity_last) {
      if (topmost != active) {
        send(active.get(), event_id::DRAG_OUT);
        ms.m_mouse_inside_entity_last = false;
      } else {
        send(active.get(), event_id::PRESS_DRAG);
      }
    } else if (topmost == active) {
      send(active.get(), event_id::DRAG_OVER);
      ms.m_mouse_inside_entity_last = true;
    }
    // Clearing the last state lets the button-up block below run in the same advance, so roll-out
    // and roll-over follow the release at once.
    if (!ms.m_mouse_button_state_current) {
      ms.m_mouse_button_state_last = false;
      send(active.get(), ms.m_mouse_inside_entity_last ? event_id::RELEASE
                                                       : event_id::RELEASE_OUTSIDE);
    }
  }

  if (!ms.m_mouse_button_state_last) {
    // Button up: the active entity follows the topmost one. Because `send` ignores null, moving
    // onto or off empty space sends only one of the two roll events.
    if (topmost != active) {
      send(active.get(), event_id::ROLL_OUT);
      active = topmost;
      ms.m_active_entity = active.get();
      send(active.get(), event_id::ROLL_OVER);
      ms.m_mouse_inside_entity_last = true;
    }
    if (ms.m_mouse_button_state_current) {
      // Focus is cleared before KILLFOCUS is sent, so the handler already sees no focus; the held
      // reference keeps the old focus alive.
      if (active.get() != m_focus.get()) {
        if (character* focus = m_focus.get()) {
          gc_ptr<character> hold(focus);
          m_focus = nullptr;
          focus->on_event(event_id(event_id::KILLFOCUS));
        }
        m_focus = nullptr;
      }
      if (active) {
        // Focus moves only when the SETFOCUS handler returns true, while PRESS is sent either way.
        if (active->on_event(event_id(event_id::SETFOCUS))) m_focus = active.get();
        active->on_event(event_id(event_id::PRESS));
      }
      ms.m_mouse_button_state_last = true;
      ms.m_mouse_inside_entity_last = true;
    }
  }
}

}  // namespace swf
