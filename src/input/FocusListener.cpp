#include <SDL.h>

#include "input/InputCVars.h"
#include "input/ScriptCall.h"
#include "input/ScriptListeners.h"
#include "input/InputHub.h"
#include "render/Display.h"

namespace input {

void FocusListener::onEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT)
        return;
    const uint8_t id = event.window.event;
    if (id != SDL_WINDOWEVENT_FOCUS_GAINED && id != SDL_WINDOWEVENT_FOCUS_LOST)
        return;
    const bool gained = id == SDL_WINDOWEVENT_FOCUS_GAINED;
    // The name is read before anything runs: the handler may change it.
    const std::string handler = cvars::s_FocusScriptHandler->text;
    if (!cvars::d_updateInactive->value.b && appHooks().setInactive)
        appHooks().setInactive(!gained);
    callGlobal(handler.c_str(), gained);
    // What the window showed while it was covered may be gone.
    if (gained)
        render::present();
}

}  // namespace input
