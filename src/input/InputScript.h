// Script names of the input classes. Every script-created listener has
// input::Listener as its script base class.
#pragma once

#include <string>

#include "input/ScriptListeners.h"
#include "script/Binding.h"

PH_SCRIPT_CLASS(input::Listener, "input::Listener")
PH_SCRIPT_CLASS_DERIVED(input::FocusListener, "FocusListener", input::Listener)
PH_SCRIPT_CLASS_DERIVED(input::KeyListener, "KeyListener", input::Listener)
PH_SCRIPT_CLASS_DERIVED(input::MouseListener, "MouseListener", input::Listener)

namespace input {
// The function name recorded by set_gesture_handler ("" for none).
const std::string& gestureHandlerName();
}  // namespace input
