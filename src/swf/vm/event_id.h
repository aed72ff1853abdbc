// Event identifiers sent to script objects and characters, with the script
// method each one invokes (matched case-insensitively, like every member).
#pragma once
#include <cstdint>

#include "swf/base/array.h"

namespace swf {

class as_value;

struct event_id {
  enum id_code : uint8_t {
    INVALID = 0,
    PRESS,             // 1
    RELEASE,           // 2
    RELEASE_OUTSIDE,   // 3
    ROLL_OVER,         // 4
    ROLL_OUT,          // 5
    DRAG_OVER,         // 6
    DRAG_OUT,          // 7
    PRESS_DRAG,        // 8: every frame while held over the pressed entity; no method
    KEY_PRESS,         // 9
    INITIALIZE,        // 10
    LOAD,              // 11
    UNLOAD,            // 12
    ENTER_FRAME,       // 13
    MOUSE_DOWN,        // 14
    MOUSE_UP,          // 15
    MOUSE_MOVE,        // 16
    KEY_DOWN,          // 17
    KEY_UP,            // 18
    DATA,              // 19
    CONSTRUCT,         // 20
    SETFOCUS,          // 21
    KILLFOCUS,         // 22
    ON_LOAD_COMPLETE,  // 23
    ON_LOAD_ERROR,     // 24
    ON_LOAD_INIT,      // 25
    ON_LOAD_PROGRESS,  // 26
    ON_LOAD_START,     // 27
    ON_SOUND_COMPLETE, // 28
    EVENT_COUNT
  };

  uint8_t id = INVALID;
  uint8_t key_code = 0;
  const array<as_value>* args = nullptr;   // arguments for the script method, not owned

  event_id() = default;
  event_id(id_code i, uint8_t key = 0, const array<as_value>* a = nullptr)
      : id(i), key_code(key), args(a) {}

  bool operator==(const event_id& o) const { return id == o.id && key_code == o.key_code; }

  // The script method this event calls; null for press-and-drag and for
  // ids outside the table.
  const char* get_function_name() const;
  bool is_button_event() const { return id >= PRESS && id <= PRESS_DRAG; }
};

// Maps bit i of a PlaceObject2/3 clip-event flag word to its event id
// (INVALID for bits without one).
event_id::id_code clip_event_from_bit(int bit);

}  // namespace swf
