// The clipboard and the pointer through SDL.
#include <SDL.h>
#include <SDL_syswm.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <string>

#include "platform/Desktop.h"

namespace platform {

// Owns one SDL cursor: it is made by createColorPointer and deleted by freeColorPointer.
struct ColorPointer {
    SDL_Cursor* cursor = nullptr;
};

namespace {

// One process-wide record of what the scripts asked for, kept even while video is down, so
// reapplyPointer can apply it later.
struct PointerState {
    bool shown = true;       // the cursor's switch
    // Visible only while this is at least 0 and shown is set, so two calls with -1 need two calls
    // with +1 before the cursor returns.
    int counter = 0;         // the scripts' display counter
    bool confined = false;
    // Screen coordinates; applyConfinement turns them into window coordinates.
    int left = 0, top = 0, right = 0, bottom = 0;
    ColorPointer* colorPointer = nullptr;   // the one in use; null: the arrow
};

PointerState& pointer() {
    static PointerState state;
    return state;
}

bool videoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// The engine's window: the one its GL context draws to.
SDL_Window* engineWindow() { return videoRunning() ? SDL_GL_GetCurrentWindow() : nullptr; }

// Before video starts this does nothing, but the state was already stored by the caller.
void applyVisibility() {
    if (videoRunning())
        SDL_ShowCursor(pointerVisible() ? SDL_ENABLE : SDL_DISABLE);
}

void applyConfinement() {
    SDL_Window* window = engineWindow();
    if (!window)
        return;
    const PointerState& s = pointer();
    if (!s.confined) {
        SDL_SetWindowMouseRect(window, nullptr);
        return;
    }
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    // The window's position is read now: a window at (100, 50) confined to 200,150,600,450 gets
    // {100, 100, 400, 300}. Moving the window later keeps this rectangle until applyConfinement
    // runs again.
    SDL_Rect rect{s.left - wx, s.top - wy, s.right - s.left, s.bottom - s.top};
    SDL_SetWindowMouseRect(window, &rect);
}

constexpr int kLargestPointerSide = 256;

// Accepts only a whole decimal number from 1 to 256: "32" gives 32, while "32px", "0" and "300"
// give 0, which callers read as no answer.
int sideFromText(const char* text) {
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long side = strtol(text, &end, 10);
    return *end == '\0' && side >= 1 && side <= kLargestPointerSide ? int(side) : 0;
}

// What libXcursor (loaded with SDL's X11 driver) derives for the engine's
// display from its resources or the screen's resolution; 0 off X11. On
// Windows: the system's pointer size.
int xcursorDefaultSide() {
#ifdef _WIN32
    const int side = GetSystemMetrics(SM_CXCURSOR);
    return side >= 1 && side <= kLargestPointerSide ? side : 0;
#else
    SDL_Window* window = engineWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL_GetWindowWMInfo needs the version filled in by SDL_VERSION first; any system but X11
    // gives 0.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    // Loaded at run time and closed again before returning, so the engine does not link against
    // libXcursor.
    void* library = dlopen("libXcursor.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 0;
    using DefaultSize = int (*)(Display*);
    auto defaultSize = reinterpret_cast<DefaultSize>(dlsym(library, "XcursorGetDefaultSize"));
    const int side = defaultSize ? defaultSize(info.info.x11.display) : 0;
    dlclose(library);
    return side >= 1 && side <= kLargestPointerSide ? side : 0;
#endif
}

}  // namespace

bool setClipboardText(const char* text) {
    // A null text sets an empty clipboard; false when video is down or SDL reports failure.
    return videoRunning() && SDL_SetClipboardText(text ? text : "") == 0;
}

std::string clipboardText() {
    if (!videoRunning())
        return "";
    // The string SDL returns is the caller's to free, hence the copy and SDL_free.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void setPointerShown(bool shown) {
    pointer().shown = shown;
    applyVisibility();
}

bool pointerShown() { return pointer().shown; }

void changePointerCounter(int delta) {
    pointer().counter += delta;
    applyVisibility();
}

int pointerCounter() { return pointer().counter; }

bool pointerVisible() { return pointer().shown && pointer().counter >= 0; }

// An empty or inverted rectangle still confines, to its corner.
void confinePointer(int left, int top, int right, int bottom) {
    PointerState& s = pointer();
    s.confined = true;
    s.left = left;
    s.top = top;
    // An empty or inverted range becomes one pixel wide: confinePointer(10, 10, 5, 5) stores 10,
    // 10, 11, 11.
    s.right = right > left ? right : left + 1;
    s.bottom = bottom > top ? bottom : top + 1;
    applyConfinement();
}

void releasePointer() {
    pointer().confined = false;
    applyConfinement();
}

// The last rectangle is written out even when nothing is confined; only the result tells which.
bool pointerConfined(int& left, int& top, int& right, int& bottom) {
    const PointerState& s = pointer();
    left = s.left;
    top = s.top;
    right = s.right;
    bottom = s.bottom;
    return s.confined;
}

void pointerPosition(int& x, int& y) {
    x = y = 0;
    if (videoRunning())
        SDL_GetMouseState(&x, &y);
}

ColorPointer* createColorPointer(const uint8_t* rgba, int width, int height, int hotX, int hotY) {
    if (!videoRunning() || !rgba || width <= 0 || height <= 0)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are addressed through pitch, which may be wider than width * 4.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // Input bytes come as R, G, B, A and are packed as A<<24 | R<<16 | G<<8 | B to match
            // ARGB8888.
            row[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    SDL_UnlockSurface(surface);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    if (!cursor)
        return nullptr;
    // The caller owns the result and releases it with freeColorPointer.
    return new ColorPointer{cursor};
}

void useColorPointer(ColorPointer* p) {
    if (!videoRunning())
        return;
    pointer().colorPointer = p;
    // A null pointer goes back to SDL's default arrow.
    SDL_SetCursor(p ? p->cursor : SDL_GetDefaultCursor());
}

// After the windowing library stopped, its cursors are gone with it.
void freeColorPointer(ColorPointer* p) {
    if (!p)
        return;
    // Cleared first, so colorPointerInUse never returns a deleted pointer.
    if (pointer().colorPointer == p)
        pointer().colorPointer = nullptr;
    if (videoRunning())
        SDL_FreeCursor(p->cursor);
    delete p;
}

ColorPointer* colorPointerInUse() { return pointer().colorPointer; }

// XCURSOR_SIZE is what X and Wayland cursor themes both read.
int pointerImageSide() {
    // Tries the environment first, then the display's default, then kDefaultPointerSide.
    if (const int side = sideFromText(getenv("XCURSOR_SIZE")))
        return side;
    if (const int side = xcursorDefaultSide())
        return side;
    return kDefaultPointerSide;
}

// Applies the stored visibility and confinement again, for when video or the window came up after
// they were set.
void reapplyPointer() {
    applyVisibility();
    applyConfinement();
}

}  // namespace platform
