#include "main/Root.h"

#include <cmath>

#include "core/Log.h"
#include "main/RootCVars.h"
#include "platform/Host.h"

int frameDelayMs = 1;
bool aspectTogglePending = false;
float sinTable[360];
float cosTable[360];

namespace {

// The single-instance test runs once per process.
bool instanceTested = false;
bool otherInstanceRunning = false;

void fillTrigTables() {
    for (int i = 0; i < 360; ++i) {
        sinTable[i] = std::sin(float(i) * 0.017453292f);
        cosTable[i] = std::cos(float(i) * 0.017453292f);
    }
}

}  // namespace

Root::Root() : Kest::Singleton<Root>(this) { bindCallback(this, &Root::onFlagsChanged); }

Root::~Root() = default;

bool Root::init() {
    m_startTick = platform::tickCountMs();
    platform::declareDpiAware();
    fillTrigTables();
    if (!singleInstanceCheck())
        return false;
    setFlag(PAUSED, false);
    return true;
}

bool Root::singleInstanceCheck() {
    if (!instanceTested && !cvars::d_mutexName->text.empty()) {
        instanceTested = true;
        otherInstanceRunning =
            platform::acquireInstanceLock(cvars::d_mutexName->text) == platform::InstanceLock::AlreadyHeld;
    }
    return !otherInstanceRunning;
}

void Root::run() {
    for (;;) {
        if (aspectTogglePending)
            aspectTogglePending = false;
        if (flags & QUIT)
            break;
        update();
        if (m_frameLimit && ++m_framesRun >= m_frameLimit)
            setFlag(QUIT, true);
        platform::sleepMs(frameDelayMs);
    }
}

bool Root::update() {
    if (!(flags & PAUSED))
        m_timer.update();
    float t = m_timer.dt;
    if (t == 0.0f)
        return false;
    if (cvars::d_Pause->value.b)
        t = 0.0f;
    [[maybe_unused]] float step = t * cvars::d_updateSpeed->value.f;
    return true;
}

void Root::onFlagsChanged(unsigned mask, bool on) {
    if (!(mask & PAUSED))
        return;
    m_timer.pause(on);
    frameDelayMs = on ? 100 : 1;
}

void Root::onShutdown() {
    core::closeLog();
}
