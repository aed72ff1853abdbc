/*
 * Sets up the GL tests' shared support. openDisplay checks once whether SDL's offscreen driver can
 * give a GL context and, if it can, opens the real display through render::initDisplay, keeping
 * the result for the rest of the process. readPixel and coverage flush pending draws and then read
 * the back buffer, turning logical rows (top-down) into GL rows (bottom-up). memoryFiles is one
 * process-wide map from name to bytes. useMemoryFiles installs it as the content source through
 * three callbacks, and useVfs puts back a default-constructed source.
 */
#include "GlTestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/Content.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/DrawBatch.h"
#include "render/GL.h"

// Mesa keeps driver allocations until the process ends; leak reports from
// this executable would only list those.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace gltest {
namespace {

// Creates and destroys a throwaway 16x16 window and context, then calls SDL_Quit, so a machine
// without GL is found before initDisplay runs. setenv's last argument of 1 overwrites any existing
// driver settings, so the offscreen video and dummy audio drivers are always the ones used.
bool probe() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    bool ok = context != nullptr;
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_Quit();
    return ok;
}

bool openOnce() {
    if (!probe())
        return false;
    // Only reached when the probe got a context; its result becomes the cached answer of
    // openDisplay.
    return render::initDisplay();
}

bool openContent(const char* name, render::ContentFile& file) {
    auto it = memoryFiles().find(name);
    if (it == memoryFiles().end())
        return false;
    // The file points into the map's vector and copies nothing, so the data stays valid only while
    // that entry is not replaced and the map is not cleared.
    file.data = it->second.data();
    file.size = it->second.size();
    return true;
}

// Nothing to free, because openContent hands out pointers into memoryFiles.
void closeContent(render::ContentFile&) {}

// Matches on a case-sensitive suffix: for example, the extension ".tai" visits "hall.tai". Names
// shorter than the extension are skipped before compare can go out of range.
void listContent(const char* extension, const std::function<void(const char*)>& visit) {
    size_t n = strlen(extension);
    for (auto& [name, bytes] : memoryFiles())
        if (name.size() >= n && name.compare(name.size() - n, n, extension) == 0)
            visit(name.c_str());
}

}  // namespace

bool openDisplay() {
    // A function-local static, so openOnce runs on the first call only; every later call returns
    // the cached result, false included.
    static bool ok = openOnce();
    return ok;
}

Pixel readPixel(int x, int y) {
    uint8_t rgba[4] = {};
    // An alignment of 1 keeps the packed row free of padding for this single-pixel read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    render::flushDraws();
    // Flips logical y into a GL row: with a logical height of 768, y=0 reads row 767 and y=767
    // reads row 0.
    glReadPixels(x, render::logicalHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Pixel{rgba[0], rgba[1], rgba[2]};
}

::testing::AssertionResult near(Pixel got, int r, int g, int b, int tolerance) {
    // Passes only when each channel on its own is within the tolerance.
    if (std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance &&
        std::abs(got.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b
                                         << ") expected (" << r << ", " << g << ", " << b << ")";
}

Box coverage(int x0, int y0, int x1, int y1, int level) {
    std::vector<uint8_t> rgba(size_t(x1 - x0) * size_t(y1 - y0) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    render::flushDraws();
    // GL's lower-left corner of the rectangle is row logicalHeight - y1, so buffer row 0 holds
    // logical row y1-1 (see the y computed below).
    glReadPixels(x0, render::logicalHeight() - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    Box box;
    for (int row = 0; row < y1 - y0; ++row)
        for (int col = 0; col < x1 - x0; ++col) {
            const uint8_t* p = &rgba[(size_t(row) * size_t(x1 - x0) + size_t(col)) * 4];
            // Skips pixels whose brightest channel is at or below level, so a pixel counts if any
            // one channel is brighter.
            if (std::max({p[0], p[1], p[2]}) <= level)
                continue;
            const int x = x0 + col, y = y1 - 1 - row;
            // Grows the inclusive bounding box; an empty result keeps x1 = -1 from Box's defaults.
            box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
            ++box.count;
        }
    return box;
}

std::map<std::string, std::vector<uint8_t>>& memoryFiles() {
    // One map shared by every test in the process; tests clear it before filling it.
    static std::map<std::string, std::vector<uint8_t>> files;
    return files;
}

void useMemoryFiles() {
    render::ContentSource source;
    source.open = openContent;
    source.close = closeContent;
    source.list = listContent;
    // Installs the map as the process-wide content source, so the texture loaders now look up
    // names in memoryFiles.
    render::setContentSource(source);
}

void useVfs() { render::setContentSource(render::ContentSource{}); }

}  // namespace gltest
