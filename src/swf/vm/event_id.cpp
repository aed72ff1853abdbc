/*
 * Turns event ids into the script method names they call and maps the bit positions of a
 * clip-event flag word to event ids; both are plain table lookups that answer null or INVALID
 * outside their tables.
 */
#include "swf/vm/event_id.h"

namespace swf {

const char* event_id::get_function_name() const {
  static const char* const names[EVENT_COUNT] = {
      "INVALID",     "onPress",     "onRelease",         "onRelease_Outside", "onRoll_Over",
      "onRoll_Out",  "onDrag_Over", "onDrag_Out",        nullptr,             "onKeyPress",
      "onInitialize", "onLoad",     "onUnload",          "onEnterFrame",      "onMouseDown",
      "onMouseUp",   "onMouseMove", "onKeyDown",         "onKeyUp",           "onData",
      "onConstruct", "onSetFocus",  "onKillFocus",       "onLoadComplete",    "onLoadError",
      "onLoadInit",  "onLoadProgress", "onLoadStart",    "onSoundComplete",
  };
  // The table has a null slot at PRESS_DRAG, so that id also yields null.
  if (id == INVALID || id >= EVENT_COUNT) return nullptr;
  return names[id];
}

event_id::id_code clip_event_from_bit(int bit) {
  static const event_id::id_code map[] = {
      event_id::LOAD,       event_id::ENTER_FRAME, event_id::UNLOAD,      event_id::MOUSE_MOVE,
      event_id::MOUSE_DOWN, event_id::MOUSE_UP,    event_id::KEY_DOWN,    event_id::KEY_UP,
      event_id::DATA,       event_id::INITIALIZE,  event_id::PRESS,       event_id::RELEASE,
      event_id::RELEASE_OUTSIDE, event_id::ROLL_OVER, event_id::ROLL_OUT, event_id::DRAG_OVER,
      event_id::DRAG_OUT,   event_id::KEY_PRESS,   event_id::CONSTRUCT,
  };
  // The table covers bits 0 to 18; bit 1, for example, gives ENTER_FRAME, and any bit from 19 up
  // gives INVALID.
  if (bit < 0 || bit >= int(sizeof(map) / sizeof(map[0]))) return event_id::INVALID;
  return map[bit];
}

}  // namespace swf
