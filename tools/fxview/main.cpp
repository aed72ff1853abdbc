// fxview: plays one effect file through the engine's particle manager and
// writes the last frame as a PNG, so effect authors can check an effect
// without the game. Headless on SDL's offscreen driver unless a display is
// there, in which case the frames are shown in a window as they play.
//
//   fxview NAME.effect [--frames N] [--png OUT.png] [--at X Y]
//
// The effect's folder is mounted as the game's content, so its textures are
// found by name as in the game. Prints the load error and exits 1 when the
// effect does not load, and exits 1 after playing what loaded when it
// loaded with a problem.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ToolOptions.h"
#include "particles/fxManager.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/Texture.h"
#include "vfs/VFS.h"

namespace {

struct Options {
    const char* effect = nullptr;
    long frames = 60;
    const char* png = nullptr;
    float x = -1, y = -1;
};

const tool::Info kInfo{
    "fxview", "usage: fxview NAME.effect [--frames N] [--png OUT.png] [--at X Y]\n",
    "Plays one particle effect through the engine's particle manager.\n"
    "\n"
    "  --frames N     frames of 1/60 s to play (default 60)\n"
    "  --png OUT.png  write the last frame as a PNG\n"
    "  --at X Y       where the effect starts (default: the screen's centre)\n"
    "\n"
    "Exit code: 0 when the effect loaded whole, 1 when it did not load or\n"
    "loaded with a problem (the message says which) or the PNG cannot be\n"
    "written, 2 for a bad command line.\n"};

const tool::Option kOptions[] = {{"--frames", 1}, {"--png", 1}, {"--at", 2}};

bool readCoordinate(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && !*end && std::isfinite(value);
}

// 0 when the command line is good, else the exit code after its message.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            o.frames = std::strtol(argv[++i], &end, 10);
            if (*end || o.frames < 1 || o.frames > 1000000)
                return tool::usageError(kInfo, "--frames takes 1..1000000");
        } else if (a == "--png" && i + 1 < argc) {
            o.png = argv[++i];
        } else if (a == "--at" && i + 2 < argc) {
            if (!readCoordinate(argv[i + 1], o.x) || !readCoordinate(argv[i + 2], o.y))
                return tool::usageError(kInfo, "--at takes two numbers");
            i += 2;
        } else if (a == "--frames" || a == "--png" || a == "--at") {
            return tool::usageError(kInfo, a + " needs a value");
        } else if (!o.effect && a.size() > 7 && a.compare(a.size() - 7, 7, ".effect") == 0) {
            o.effect = argv[i];
        } else {
            return tool::usageError(kInfo, o.effect ? "one effect at a time" : "the effect file ends in .effect");
        }
    }
    return o.effect ? 0 : tool::usageError(kInfo);
}

// Whether the window was closed.
bool pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = tool::handleOptions(kInfo, argc, argv, kOptions))
        return *code;
    Options o;
    if (int code = parse(argc, argv, o))
        return code;
    std::string path = o.effect;
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name.resize(name.size() - 7);   // without ".effect"
    if (chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "fxview: cannot enter %s\n", folder.c_str());
        return 1;
    }
    VFS::registerArchiveTypes();
    VFS::mountTree(".");
#ifdef _WIN32   // Windows always has its desktop and no offscreen GL driver
    const bool windowed = true;
#else
    const bool windowed = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!windowed)
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!render::initDisplay()) {
        std::fprintf(stderr, "fxview: no OpenGL display\n");
        return 1;
    }
    int status = 0;
    {
        particle::fxManager manager(new particle::fxGLRenderContext);
        int width = render::logicalWidth(), height = render::logicalHeight();
        manager.setViewport(width, height);
        particle::fxSystem* system = manager.getSystem(name.c_str(), true, true);
        if (!system) {
            std::fprintf(stderr, "fxview: %s did not load: %s\n", o.effect, manager.lastLoadMessage().c_str());
            status = 1;
        } else {
            // What loads is still played, so the author sees it, but a
            // damaged effect is a failure for scripts that check content.
            if (!system->loadMessage().empty()) {
                std::fprintf(stderr, "fxview: %s: %s\n", o.effect, system->loadMessage().c_str());
                status = 1;
            }
            system->setPosition(o.x >= 0 ? o.x : width / 2.0f, o.y >= 0 ? o.y : height / 2.0f);
            system->start();
            int peak = 0;
            for (long frame = 1; frame <= o.frames; ++frame) {
                manager.update(1.0f / 60.0f);
                peak = std::max(peak, manager.particleCount());
                render::clearFrame(false);
                manager.render();
                if (frame == o.frames && o.png && !render::saveScreenshotPng(o.png)) {
                    std::fprintf(stderr, "fxview: could not write %s\n", o.png);
                    status = 1;
                }
                render::present();
                if (windowed && pumpEvents())
                    break;
            }
            std::printf("%s: %d emitters, %d particles at the end, %d at most\n", o.effect,
                        manager.emitterCount(), manager.particleCount(), peak);
        }
    }
    render::destroyAllTextures();
    render::shutdownDisplay();
    VFS::shutdown();
    return status;
}
