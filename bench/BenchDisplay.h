// The engine display for GL benchmarks: opened once per process on SDL's
// offscreen driver (Mesa llvmpipe headless), audio on the dummy driver.
#pragma once

#include <cstdlib>

#include "render/Display.h"

namespace bench {

inline bool openDisplay() {
    static bool ok = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return render::initDisplay();
    }();
    return ok;
}

}  // namespace bench
