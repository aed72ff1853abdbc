// The hub's poll loop and dispatch rules, with listeners written in C++.
#include <functional>
#include <vector>

#include "InputFixture.h"

namespace {

// One record per event a Probe receives; lastButtons is read from the hub during the dispatch, so
// it shows the state before the hub takes that event's buttons into account.
struct Seen {
    char who;
    uint32_t type;
    int x, y;
    uint8_t lastButtons;   // the hub's state while this event was handed out
};

// A listener that logs each event into a shared vector and, if action is set, runs it once from
// inside the dispatch so a test can change the chain mid-event.
class Probe : public input::Listener {
public:
    Probe(char name, std::vector<Seen>& log) : m_name(name), m_log(log) {}
    void onEvent(const SDL_Event& e) override {
        // The x and y fields hold a position only for motion and button events; the tests compare
        // x only for motions.
        int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
        int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
        m_log.push_back({m_name, e.type, x, y, input::lastMouseButtons()});
        if (action) {
            // The callable is moved out and action cleared before it runs, so it runs only once
            // even if it causes another event to reach this probe, and assigning to action from
            // inside it does not destroy the function that is running.
            std::function<void()> once = std::move(action);
            action = nullptr;
            once();
        }
    }
    std::function<void()> action;   // run once, at the next event

private:
    char m_name;
    std::vector<Seen>& m_log;
};

// Joins the who letters in log order, e.g. "abc" for a, b, c.
std::string order(const std::vector<Seen>& log) {
    std::string out;
    for (const Seen& s : log)
        out += s.who;
    return out;
}

using InputHub = InputTest;

// Which event types reach the listeners, and what each leaves in
// lastMouseButtons (set after the dispatch).
TEST_F(InputHub, EveryEventTypeIsDispatchedOrIgnoredAsListed) {
    struct Case {
        SDL_Event event;
        bool dispatched;
        uint8_t buttonsAfter;
    };
    // Motion with the left and right masks leaves 1 | 4 = 5; a press leaves 1 and a release 0,
    // whatever the button; the last three types reach no listener.
    const Case cases[] = {
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), true, 0},
        {key(SDL_KEYDOWN, SDLK_a, 0), true, 0},
        {key(SDL_KEYUP, SDLK_a, 0), true, 0},
        {ofType(SDL_TEXTEDITING), true, 0},
        {text("a"), true, 0},
        {motion(3, 4, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK), true, 5},
        {wheel(1), true, 5},   // the wheel leaves it alone
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), true, 1},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), true, 0},
        {ofType(SDL_KEYMAPCHANGED), false, 0},
        {ofType(SDL_JOYAXISMOTION), false, 0},
        {ofType(SDL_USEREVENT), false, 0},
    };
    std::vector<Seen> log;
    Probe probe('p', log);
    input::addListener(&probe);
    // Each case clears the log and queues a single event, so log holds at most that event.
    for (const Case& c : cases) {
        log.clear();
        push(c.event);
        input::update();
        // ASSERT ends the test on a wrong count, so log[0] is only read when it exists.
        ASSERT_EQ(log.size(), c.dispatched ? 1u : 0u) << "type " << c.event.type;
        if (c.dispatched) {
            EXPECT_EQ(log[0].type, c.event.type);
        }
        EXPECT_EQ(input::lastMouseButtons(), c.buttonsAfter) << "type " << c.event.type;
    }
    input::removeListener(&probe);
}

// Press, motion with the left mask, release: the listeners see 0, then 1 from the press, then 1
// from the motion's mask, and after the update the release has left 0.
TEST_F(InputHub, ListenersSeeTheButtonsOfThePreviousPointerEvent) {
    std::vector<Seen> log;
    Probe probe('p', log);
    input::addListener(&probe);
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    push(motion(1, 1, SDL_BUTTON_LMASK));
    push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    input::update();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].lastButtons, 0);
    EXPECT_EQ(log[1].lastButtons, 1);
    EXPECT_EQ(log[2].lastButtons, 1);
    EXPECT_EQ(input::lastMouseButtons(), 0);
    input::removeListener(&probe);
}

// With on_app_quit defined, the script handler is called and the QUIT flag stays clear; once it is
// nil, the flag is set.
TEST_F(InputHub, QuitCallsOnAppQuitOrEndsTheFrameLoop) {
    run("quits = 0 function on_app_quit() quits = quits + 1 end");
    push(ofType(SDL_QUIT));
    input::update();
    EXPECT_EQ(value("quits"), "1");
    EXPECT_FALSE(root->hasFlag(Root::QUIT));

    run("on_app_quit = nil");
    push(ofType(SDL_QUIT));
    input::update();
    EXPECT_TRUE(root->hasFlag(Root::QUIT));
}

// Seven motions and a key behind them: five motions now, the rest next time.
TEST_F(InputHub, FivePointerEventsPerUpdate) {
    std::vector<Seen> log;
    Probe probe('p', log);
    input::addListener(&probe);
    for (int i = 0; i < 7; ++i)
        push(motion(i, 0));
    push(key(SDL_KEYDOWN, SDLK_a, 0));
    input::update();
    // The key is still queued after the first update although it is not a pointer event: the
    // update stops after the fifth pointer event.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back().x, 4);
    log.clear();
    input::update();
    ASSERT_EQ(log.size(), 3u);
    // The second update delivers motions 5 and 6 and then the key.
    EXPECT_EQ(log[1].x, 6);
    EXPECT_EQ(log[2].type, uint32_t(SDL_KEYDOWN));
    input::removeListener(&probe);
}

TEST_F(InputHub, LockedMouseDropsPointerEventsOnly) {
    std::vector<Seen> log;
    Probe probe('p', log);
    input::addListener(&probe);
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    input::update();
    run("lock_mouse(true)");
    EXPECT_TRUE(input::mouseLocked());
    for (int i = 0; i < 6; ++i)
        push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    push(motion(1, 1));
    push(wheel(-1));
    push(key(SDL_KEYDOWN, SDLK_a, 0));
    input::update();
    // The press before the lock and the key: eight pointer events were dropped, yet the key came
    // in the same update, so dropped events do not count toward the five-per-update limit.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].type, uint32_t(SDL_KEYDOWN));
    EXPECT_EQ(input::lastMouseButtons(), 1);   // kept from before the lock
    run("lock_mouse(false)");
    push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    input::update();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(input::lastMouseButtons(), 0);
    input::removeListener(&probe);
}

// A chain a, b, c; what a does while it handles an event decides who else
// sees that event.
TEST_F(InputHub, ChangingTheChainStopsTheDispatch) {
    struct Case {
        const char* what;
        std::function<void(Probe& a, Probe& b, Probe& c, Probe& d)> action;
        const char* seen;
    };
    // The outcomes fit a dispatch that stops once the listener count differs from its value at the
    // start, and otherwise goes on by index.
    const Case cases[] = {
        {"nothing", [](Probe&, Probe&, Probe&, Probe&) {}, "abc"},
        {"adds d", [](Probe&, Probe&, Probe&, Probe& d) { input::addListener(&d); }, "a"},
        {"removes c", [](Probe&, Probe&, Probe& c, Probe&) { input::removeListener(&c); }, "a"},
        {"removes itself", [](Probe& a, Probe&, Probe&, Probe&) { input::removeListener(&a); }, "a"},
        // The count is what it was: [c, b, d] now, from the second place on.
        {"removes itself, adds d",
         [](Probe& a, Probe&, Probe&, Probe& d) {
             input::removeListener(&a);
             input::addListener(&d);
         },
         "abd"},
    };
    // Fresh log and probes per case; clearListeners at the end leaves the next case an empty
    // chain.
    for (const Case& c : cases) {
        std::vector<Seen> log;
        Probe a('a', log), b('b', log), cc('c', log), d('d', log);
        for (Probe* p : {&a, &b, &cc})
            input::addListener(p);
        // Only a carries the action, so the change happens while a handles the key, before b and c
        // are reached.
        a.action = [&] { c.action(a, b, cc, d); };
        push(key(SDL_KEYDOWN, SDLK_a, 0));
        input::update();
        EXPECT_EQ(order(log), c.seen) << c.what;
        input::clearListeners();
    }
}

// Removal moves the last listener into the freed place.
TEST_F(InputHub, RemovalSwapsWithTheLast) {
    std::vector<Seen> log;
    Probe a('a', log), b('b', log), c('c', log), d('d', log);
    // The chain may hold the same listener twice: [a, b, c, b, d].
    for (Probe* p : {&a, &b, &c, &b, &d})
        input::addListener(p);
    input::removeListener(&b);   // the first b only
    EXPECT_EQ(input::listenerCount(), 4);
    input::dispatch(key(SDL_KEYDOWN, SDLK_a, 0));
    // Removing the first b moved d into its place: [a, d, c, b].
    EXPECT_EQ(order(log), "adcb");
    input::clearListeners();
    EXPECT_EQ(input::listenerCount(), 0);
}

}  // namespace
