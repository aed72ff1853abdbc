// The recorded input of a corpus test (its input.json): a list of events,
// mouse moves, presses and releases at stage pixels, key presses and
// releases, and "Wait" marks that separate the frames. The runner plays
// one frame, then hands the movie every event up to the next Wait, and so
// on; events after the last Wait come after the frame before them.
//
//   std::vector<swfcorpus::input_event> events;
//   std::string error;
//   if (!swfcorpus::read_input_script(text, &events, &error)) ...
#pragma once
#include <string>
#include <vector>

namespace swfcorpus {

struct input_event {
  enum kind_t { wait, mouse_move, mouse_down, mouse_up, key_down, key_up, other };
  kind_t kind = other;
  int x = 0, y = 0;     // stage pixels (mouse events)
  int key_code = 0;     // the player's key code (key events; 0 when unknown)
};

// Reads the JSON text of an input script. False, with a short reason, for
// text that is no JSON array of objects; events of kinds the player has no
// entry point for (text input, clipboard, focus) read as `other`.
bool read_input_script(const std::string& text, std::vector<input_event>* out, std::string* error);

// The key code the player's Key object uses for a recorded key: a letter
// or digit character is its upper-case code, named keys (Enter, Tab,
// ArrowLeft, ...) their codes; 0 for keys it does not know.
int key_code_of(const std::string& character, const std::string& named);

}  // namespace swfcorpus
