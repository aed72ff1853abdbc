// The input hub: polls the platform's events when scripts ask for it
// (input_update, once per frame), maps pointer positions into the logical
// screen and hands every event to the chain of listeners.
//
// Use from the application root:
//     start-up, right after the layer manager:  input::resetState();
//     shutdown:                                   input::clearListeners();
// Listeners add and remove themselves; the hub never owns them.
#pragma once

#include <cstdint>

#include "input/Listener.h"

namespace input {

// At most this many pointer events (motion, buttons, wheel) per update();
// the rest stay queued for the next one.
constexpr int kPointerEventsPerUpdate = 5;

void addListener(Listener* listener);      // appended
void removeListener(Listener* listener);   // first entry; the last takes its place
int  listenerCount();
// Every listener in chain order; stops when a listener changes the number
// of listeners (those after it do not see this event).
void dispatch(const SDL_Event& event);
// Polls pending events: a quit request calls on_app_quit(), or without it
// sets the root's QUIT flag; window, key and text events are dispatched;
// pointer events are dropped while the mouse is locked, otherwise mapped to
// the logical screen, dispatched and then recorded in lastMouseButtons.
// Returns after kPointerEventsPerUpdate dispatched pointer events.
void update();

uint8_t lastMouseButtons();   // button state of the last dispatched pointer event
bool    mouseLocked();
void    lockMouse(bool locked);   // while locked, pointer events are dropped
void    resetState();             // lastMouseButtons back to 0

// What the hub and the focus listener ask of the application: end the
// frame loop, and mark the application inactive or active again. The root
// installs them for its lifetime; without them a quit request and a focus
// change only reach the scripts. The engine's general script functions read
// the frame timer and the pause flag through the same hooks (0, and not
// paused, without a root).
struct AppHooks {
    void (*requestQuit)() = nullptr;
    void (*setInactive)(bool inactive) = nullptr;
    uint32_t (*frameCount)() = nullptr;
    float (*frameTime)() = nullptr;   // the smoothed dt, seconds
    bool (*isPaused)() = nullptr;
};
void setAppHooks(const AppHooks& hooks);
const AppHooks& appHooks();
void    clearListeners();         // stops text input and empties the chain

}  // namespace input
