// The hub's state: the listener chain (not owned), the button state of the
// last pointer event and the mouse lock.
#include "input/InputHub.h"

#include <SDL.h>

#include <vector>

#include "input/PointerMapping.h"
#include "input/ScriptCall.h"

namespace input {

namespace {

struct State {
    std::vector<Listener*> listeners;
    uint8_t lastMouseButtons = 0;
    bool mouseLocked = false;
};

State& state() {
    static State s;
    return s;
}

bool isPointerEvent(uint32_t type) {
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

bool isPassedOn(uint32_t type) {
    return type == SDL_WINDOWEVENT || type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTEDITING ||
           type == SDL_TEXTINPUT;
}

AppHooks g_appHooks;

// A game may veto closing the window through on_app_quit; without it the
// frame loop ends.
void onQuitRequest() {
    if (callGlobal("on_app_quit"))
        return;
    if (appHooks().requestQuit)
        appHooks().requestQuit();
}

// Positions become logical-screen pixels. A wheel event carries scroll
// amounts, not a position, and keeps them.
void mapPosition(SDL_Event& event) {
    PointerSpace space = currentPointerSpace();
    if (event.type == SDL_MOUSEMOTION)
        mapPointer(space, event.motion.x, event.motion.y);
    else if (event.type != SDL_MOUSEWHEEL)
        mapPointer(space, event.button.x, event.button.y);
}

void dispatchPointer(SDL_Event& event) {
    mapPosition(event);
    dispatch(event);
    // Set after the dispatch: listeners see the state of the previous one.
    if (event.type == SDL_MOUSEMOTION)
        state().lastMouseButtons = uint8_t(event.motion.state);
    else if (event.type != SDL_MOUSEWHEEL)
        state().lastMouseButtons = event.button.state;
}

}  // namespace

void addListener(Listener* listener) {
    if (listener)
        state().listeners.push_back(listener);
}

void removeListener(Listener* listener) {
    std::vector<Listener*>& list = state().listeners;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == listener) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}

int listenerCount() { return int(state().listeners.size()); }

void dispatch(const SDL_Event& event) {
    std::vector<Listener*>& list = state().listeners;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        list[i]->onEvent(event);
        if (list.size() != count)
            return;
    }
}

// Dropped pointer events (mouse locked) do not count toward the limit:
// nothing was done with them.
void update() {
    int pointerEvents = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            onQuitRequest();
        } else if (isPassedOn(event.type)) {
            dispatch(event);
        } else if (isPointerEvent(event.type) && !state().mouseLocked) {
            dispatchPointer(event);
            if (++pointerEvents == kPointerEventsPerUpdate)
                return;
        }
    }
}

uint8_t lastMouseButtons() { return state().lastMouseButtons; }
bool mouseLocked() { return state().mouseLocked; }
void lockMouse(bool locked) { state().mouseLocked = locked; }
void resetState() { state().lastMouseButtons = 0; }

void clearListeners() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StopTextInput();
    state().listeners.clear();
}

void setAppHooks(const AppHooks& hooks) { g_appHooks = hooks; }
const AppHooks& appHooks() { return g_appHooks; }

}  // namespace input
