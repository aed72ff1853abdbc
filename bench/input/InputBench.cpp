// Cost of handing one input event to a chain of 20 listeners: C++
// listeners alone, the same through SDL's queue and the poll loop, and
// script-created key listeners that call on_key.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <array>
#include <cstring>

#include "input/InputHub.h"
#include "script/ScriptHost.h"

namespace {

constexpr int kListeners = 20;

class Counter : public input::Listener {
public:
    void onEvent(const SDL_Event& event) override { seen += event.type; }
    uint64_t seen = 0;
};

struct Chain {
    Chain() {
        for (Counter& c : counters)
            input::addListener(&c);
    }
    ~Chain() { input::clearListeners(); }
    std::array<Counter, kListeners> counters;
};

SDL_Event motionEvent() {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 20;
    return e;
}

void Dispatch_NativeListeners(benchmark::State& state) {
    Chain chain;
    const SDL_Event event = motionEvent();
    for (auto _ : state)
        input::dispatch(event);
    benchmark::DoNotOptimize(chain.counters[0].seen);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Dispatch_NativeListeners);

// Five queued motion events per update: all of them are handed out.
void Update_QueuedPointerEvents(benchmark::State& state) {
    SDL_Init(SDL_INIT_EVENTS);
    Chain chain;
    SDL_Event event = motionEvent();
    for (auto _ : state) {
        for (int i = 0; i < input::kPointerEventsPerUpdate; ++i)
            SDL_PushEvent(&event);
        input::update();
    }
    state.SetItemsProcessed(state.iterations() * input::kPointerEventsPerUpdate);
    SDL_Quit();
}
BENCHMARK(Update_QueuedPointerEvents);

// Twenty key listeners, each with a hot key that does not match, and an
// on_key that does nothing: twenty script calls per key press.
void Dispatch_ScriptKeyListeners(benchmark::State& state) {
    script::init();
    script::execString(R"lua(
function on_key(code, scan) end
listeners = {}
for i = 1, 20 do
    listeners[i] = _create_hotkey_listener()
    listeners[i]:addHotkey(SDLK_F12, KMOD_CTRL, "")
end
)lua");
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_a;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    for (auto _ : state)
        input::dispatch(event);
    state.SetItemsProcessed(state.iterations());
    script::shutdown();
}
BENCHMARK(Dispatch_ScriptKeyListeners);

}  // namespace

BENCHMARK_MAIN();
