/*
 * Runs the script code stored per slot for mouse presses, releases and wheel turns: setCode fills
 * the seven slots, and onEvent, reached through the hub's chain, picks one slot per event.
 */
#include <SDL.h>

#include "input/ScriptCall.h"
#include "input/ScriptListeners.h"

namespace input {

void MouseListener::setCode(int index, const char* code) {
    if (index >= 0 && index < int(m_code.size()))
        m_code[size_t(index)] = code ? code : "";
}

// A copy runs: the code may replace itself or collect this listener.
void MouseListener::run(int index) {
    const std::string code = m_code[size_t(index)];
    runCode(code);
}

void MouseListener::onEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button < kReleaseCode)
            run(event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        run(kReleaseCode);
        break;
    case SDL_MOUSEWHEEL:
        // A wheel event whose y is 0 runs the towards slot.
        run(event.wheel.y > 0 ? kWheelAwayCode : kWheelTowardsCode);
        break;
    default:
        break;
    }
}

}  // namespace input
