// The application object: start-up, the frame loop and shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "core/Kest.h"
#include "main/FrameReport.h"
#include "main/FrameTimer.h"

class LayerManager;
namespace particle {
class fxManager;
}
namespace render {
class TrueTypeRegistry;
}
namespace swf {
class player;
class render_handler;
}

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
    LayerManager* layerManager() const { return m_layerManager; }
    particle::fxManager* particleManager() const { return m_particleManager; }
    swf::player* player() const { return m_player; }
    swf::render_handler* renderHandler() const { return m_renderHandler; }
    render::TrueTypeRegistry* trueTypeRegistry() const { return m_trueTypeRegistry; }
    // Why init returned false when the game itself is at fault (no start
    // script, an error in it, no update_frame); empty otherwise.
    const std::string& failure() const { return m_failure; }

    // Developer options: set QUIT after this many frames (0: never), and
    // save the last of those frames as a PNG file.
    void setFrameLimit(uint32_t frames) { m_frameLimit = frames; }
    void setScreenshotPath(const std::string& path) { m_screenshotPath = path; }
    // Every this many frames (0: never), print the frame number and the
    // resident memory; the first presented frame is reported as well.
    void setStatsInterval(uint32_t frames) { m_statsInterval = frames; }

private:
    void onFlagsChanged(unsigned mask, bool on);
    bool singleInstanceCheck();
    bool runStartScript();
    void mountContent();
    void readConfiguration();
    void startParticles();
    void startSwfRendering();
    void endFrame();
    void reportStats();

    swf::player* m_player = nullptr;                 // owned: one reference
    swf::render_handler* m_renderHandler = nullptr;  // owned
    render::TrueTypeRegistry* m_trueTypeRegistry = nullptr;   // owned
    bool m_fontsLoaded = false;
    FrameTimer m_timer;
    uint32_t m_startTick = 0;
    LayerManager* m_layerManager = nullptr;
    particle::fxManager* m_particleManager = nullptr;   // owned
    int m_updateFrame = -1;         // registry reference to update_frame
    bool m_scriptHostStarted = false;
    bool m_displayStarted = false;

    uint32_t m_frameLimit = 0;
    uint32_t m_framesRun = 0;
    uint32_t m_statsInterval = 0;
    uint32_t m_framesPresented = 0;
    FrameReport m_frameReport;
    long m_alErrorsReported = 0;
    std::string m_screenshotPath;
    std::string m_failure;
};

// Process-wide state of the frame loop.
extern int frameDelayMs;
extern bool aspectTogglePending;
extern float sinTable[360];
extern float cosTable[360];
