// The application object: start-up, the frame loop and shutdown.
#pragma once

#include <cstdint>

#include "core/Kest.h"
#include "main/FrameTimer.h"

class Root : public Kest::FlagObjectCB<Root, unsigned>, public Kest::Singleton<Root> {
public:
    enum : unsigned { PAUSED = 1, QUIT = 4 };

    Root();
    ~Root() override;

    bool init();           // the start-up sequence; true: the loop may run
    void run();            // the frame loop, until QUIT
    bool update();         // one frame of game logic; false: skipped
    void onShutdown();     // the shutdown sequence, safe after a failed init

    bool isPaused() const { return (flags & PAUSED) != 0; }
    uint32_t frameCount() const { return m_timer.frameCount; }
    float dt() const { return m_timer.dt; }
    uint32_t startTick() const { return m_startTick; }
    FrameTimer& timer() { return m_timer; }

    // Developer option: set QUIT after this many frames (0: never).
    void setFrameLimit(uint32_t frames) { m_frameLimit = frames; }

private:
    void onFlagsChanged(unsigned mask, bool on);
    bool singleInstanceCheck();

    FrameTimer m_timer;
    uint32_t m_startTick = 0;
    uint32_t m_frameLimit = 0;
    uint32_t m_framesRun = 0;
};

// Process-wide state of the frame loop.
extern int frameDelayMs;
extern bool aspectTogglePending;
extern float sinTable[360];
extern float cosTable[360];
