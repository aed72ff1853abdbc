/*
 * Owns the SDL window, the GL context and the display state shared through displayState(), and
 * sets up the fixed-function GL state around them. initDisplay creates the window and context,
 * reads the driver's strings and limits, resolves extension entry points, and sets blending and a
 * y-down projection. setFullscreen destroys and re-creates the window and context, unloads
 * textures before and reloads them after, and calls the hooks other subsystems fill. The per-frame
 * helpers call flushDraws before changing matrices or the viewport, so queued quads are drawn with
 * the state they were queued under.
 */
#include "render/Display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Host.h"
#include "render/DisplayCVars.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Quad.h"
#include "render/Texture.h"

namespace render {
namespace {

DisplayState g_display;
DisplayHooks g_hooks;
GLEntryPoints g_entryPoints;

// glGetString returns unsigned bytes, which are cast to char for std::string use; the result is
// null when no context answers.
const char* glText(GLenum what) { return reinterpret_cast<const char*>(glGetString(what)); }

// Reading stops at the first query that returns nothing.
void readGlInformation() {
    DisplayState& d = g_display;
    const char* vendor = glText(GL_VENDOR);
    const char* renderer = glText(GL_RENDERER);
    const char* version = glText(GL_VERSION);
    const char* extensions = glText(GL_EXTENSIONS);
    if (!vendor || !renderer || !version || !extensions)
        return;
    d.vendor = vendor;
    d.renderer = renderer;
    d.version = version;
    d.extensions.clear();
    // Splits the space-separated list and skips empty pieces from doubled or trailing spaces, so
    // "A  B " gives "A" and "B".
    for (const char* p = extensions; *p;) {
        const char* space = strchr(p, ' ');
        size_t n = space ? size_t(space - p) : strlen(p);
        if (n)
            d.extensions.emplace_back(p, n);
        p += n + (space ? 1 : 0);
    }
    // Sorted so that hasExtension can use binary_search.
    std::sort(d.extensions.begin(), d.extensions.end());
    // Each limit writes straight into its DisplayState field; value starts at 0, so a query the
    // driver leaves unfilled stores 0.
    struct { GLenum what; int* into; } limits[] = {
        {GL_RED_BITS, &d.redBits},           {GL_GREEN_BITS, &d.greenBits},
        {GL_BLUE_BITS, &d.blueBits},         {GL_ALPHA_BITS, &d.alphaBits},
        {GL_DEPTH_BITS, &d.depthBits},       {GL_STENCIL_BITS, &d.stencilBits},
        {GL_MAX_TEXTURE_SIZE, &d.maxTextureSize},
        {GL_MAX_ATTRIB_STACK_DEPTH, &d.maxAttribStackDepth},
        {GL_MAX_TEXTURE_STACK_DEPTH, &d.maxTextureStackDepth},
    };
    for (auto& limit : limits) {
        GLint value = 0;
        glGetIntegerv(limit.what, &value);
        *limit.into = value;
    }
}

// Projection flipped so that y grows downwards.
void loadFlippedProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // bottom = 1 and top = -1 put y = -1 at the top of the screen.
    glOrtho(-1.0, 1.0, 1.0, -1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

SDL_Window* createWindow(int w, int h, Uint32 extraFlags) {
    return SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | extraFlags);
}

void applyTitle() {
    if (g_display.window)
        SDL_SetWindowTitle(g_display.window, g_display.title.c_str());
}

// Built once, from the desktop size known at the first clear.
const ScreenQuad& clearQuad() {
    // Static, so the desktop size seen at the first clear is fixed for the run. The rectangle
    // spans minus to plus twice that size, e.g. -3840..3840 by -2160..2160 for 1920 x 1080, far
    // beyond the screen.
    static ScreenQuad quad;
    static bool built = false;
    if (!built) {
        float dw = float(g_display.desktopWidth), dh = float(g_display.desktopHeight);
        setQuadRect(quad, Rgba{0, 0, 0, 255}, -2 * dw, -2 * dh, 2 * dw, 2 * dh);
        built = true;
    }
    return quad;
}

// Never reset, so the pause picture is loaded at most once per run.
bool g_pauseTried = false;

}  // namespace

DisplayState& displayState() { return g_display; }
DisplayHooks& displayHooks() { return g_hooks; }
GLEntryPoints& glEntryPoints() { return g_entryPoints; }

// A name SDL cannot resolve leaves a null pointer; nothing in this function checks for it.
void lookUpEntryPoints() {
    GLEntryPoints& e = g_entryPoints;
    auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    e.glBindBufferARB = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(get("glBindBufferARB"));
    e.glGenBuffersARB = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(get("glGenBuffersARB"));
    e.glBufferDataARB = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(get("glBufferDataARB"));
    e.glDeleteBuffersARB = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(get("glDeleteBuffersARB"));
    e.glCompressedTexImage2DARB =
        reinterpret_cast<PFNGLCOMPRESSEDTEXIMAGE2DARBPROC>(get("glCompressedTexImage2DARB"));
    e.glGenProgramsARB = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(get("glGenProgramsARB"));
    e.glBindProgramARB = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(get("glBindProgramARB"));
    e.glProgramStringARB = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(get("glProgramStringARB"));
    e.glProgramLocalParameter4fARB =
        reinterpret_cast<PFNGLPROGRAMLOCALPARAMETER4FARBPROC>(get("glProgramLocalParameter4fARB"));
    e.glIsProgramARB = reinterpret_cast<PFNGLISPROGRAMARBPROC>(get("glIsProgramARB"));
    e.glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(get("glActiveTextureARB"));
    e.glBlendFuncSeparateEXT = reinterpret_cast<PFNGLBLENDFUNCSEPARATEEXTPROC>(get("glBlendFuncSeparateEXT"));
    e.glGenFramebuffersEXT = reinterpret_cast<PFNGLGENFRAMEBUFFERSEXTPROC>(get("glGenFramebuffersEXT"));
    e.glDeleteFramebuffersEXT = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSEXTPROC>(get("glDeleteFramebuffersEXT"));
    e.glBindFramebufferEXT = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(get("glBindFramebufferEXT"));
    e.glFramebufferTexture2DEXT =
        reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>(get("glFramebufferTexture2DEXT"));
    e.glGenRenderbuffersEXT = reinterpret_cast<PFNGLGENRENDERBUFFERSEXTPROC>(get("glGenRenderbuffersEXT"));
    e.glDeleteRenderbuffersEXT = reinterpret_cast<PFNGLDELETERENDERBUFFERSEXTPROC>(get("glDeleteRenderbuffersEXT"));
    e.glBindRenderbufferEXT = reinterpret_cast<PFNGLBINDRENDERBUFFEREXTPROC>(get("glBindRenderbufferEXT"));
    e.glRenderbufferStorageEXT = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEEXTPROC>(get("glRenderbufferStorageEXT"));
    e.glFramebufferRenderbufferEXT =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(get("glFramebufferRenderbufferEXT"));
    e.glCheckFramebufferStatusEXT =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(get("glCheckFramebufferStatusEXT"));
}

bool initDisplay() {
    const int w = logicalWidth(), h = logicalHeight();
    platform::keepFrameScratchMemory();   // the GL driver's per-frame scratch stays mapped
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        exit(1);
    }
    SDL_GetNumVideoDisplays();
    // The monitor choice reaches SDL through an environment variable, set before the window exists
    // so that it applies to the fullscreen display.
    std::string monitor = std::to_string(cvars::d_activeMonitor->value.i);
    SDL_setenv("SDL_VIDEO_FULLSCREEN_DISPLAY", monitor.c_str(), 1);
    // These attributes apply to contexts created later, so they must come before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    SDL_SetHint("SDL_IOS_ORIENTATIONS", "LandscapeLeft LandscapeRight");

    g_display.window = createWindow(w, h, 0);
    if (g_display.window)
        g_display.context = SDL_GL_CreateContext(g_display.window);
    if (g_display.context)
        readGlInformation();
    SDL_GL_SetSwapInterval(cvars::d_vsyncEnabled->value.b ? 1 : 0);
    // Keeps repeated initialisation from registering SDL_Quit with atexit more than once.
    static bool quitRegistered = false;
    if (!quitRegistered) {
        atexit(SDL_Quit);
        quitRegistered = true;
    }
    // Needs the video subsystem started above to query the desktop mode.
    fitDesktop();
    lookUpEntryPoints();
    if (g_display.context)
        readGlInformation();
    // Without a window there is no context and so no extension list either:
    // test the window first so that this case gets its own message.
    if (!g_display.window) {
        fprintf(stderr, "SDL_SetVideoMode() failed.");
        exit(1);
    }
    // A missing extension returns false while the window and context stay alive.
    if (!hasExtension("GL_ARB_texture_compression") || !hasExtension("GL_ARB_vertex_buffer_object"))
        return false;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, w, h);
    loadFlippedProjection();
    glDisable(GL_LIGHTING);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    return true;
}

void shutdownDisplay() {
    // Pending draws are flushed and the stream buffer dropped while the context still exists,
    // before it is deleted.
    flushDraws();
    forgetStreamBuffer();
    if (g_display.context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(g_display.context));
    if (g_display.window)
        SDL_DestroyWindow(g_display.window);
    g_display.context = nullptr;
    g_display.window = nullptr;
    SDL_Quit();
}

void fitDesktop() {
    DisplayState& d = g_display;
    SDL_DisplayMode mode{};
    // On failure the previous desktop size stays, which is 0 x 0 at the first call.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        d.desktopWidth = mode.w;
        d.desktopHeight = mode.h;
    }
    const int w = logicalWidth(), h = logicalHeight();
    // Taken from the first call with a nonzero logical height and kept afterwards; 1024 x 768
    // gives 1.333.
    if (!d.gameAspectKnown && h != 0) {
        d.gameAspect = float(w) / float(h);
        d.gameAspectKnown = true;
    }
    d.fit.fullScreenDesktop = cvars::d_fullScreenDesktop->value.b;
    computeDesktopFit(w, h, d.desktopWidth, d.desktopHeight, d.gameAspect, d.fit);
    // Only ever switches the cvar on: when computeDesktopFit turned desktop fullscreen on, the
    // text path is used so that the cvar's change callback runs.
    if (d.fit.fullScreenDesktop && !cvars::d_fullScreenDesktop->value.b) {
        setFromText(*cvars::d_fullScreenDesktop, "true");   // runs its change callback
    }
}

bool isFullscreen() {
    return g_display.window && (SDL_GetWindowFlags(g_display.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void applyViewport(bool doubled) {
    // Flushed first so queued quads still use the old viewport.
    flushDraws();
    const DisplayState& d = g_display;
    Viewport v = viewportFor(doubled, isFullscreen(), cvars::d_fullScreenDesktop->value.b,
                             d.fit.keepAspect, logicalWidth(), logicalHeight(), d.desktopWidth,
                             d.desktopHeight, d.fit);
    glViewport(v.x, v.y, v.width, v.height);
}

void beginOverlay(int width, int height) {
    // Zero means the logical size along that side.
    if (width == 0)
        width = logicalWidth();
    if (height == 0)
        height = logicalHeight();
    flushDraws();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Combined with the flipped projection, overlay coordinates run from 0,0 at the top-left to
    // width,height at the bottom-right; endOverlay pops this matrix.
    glOrtho(0.0, double(width), 0.0, double(height), -1.0, 1.0);
}

void endOverlay() {
    flushDraws();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void clearFrame(bool doubled) {
    // The overlay matrix comes first, then the viewport; texturing is off only while the
    // untextured black quad is drawn.
    beginOverlay(0, 0);
    applyViewport(doubled);
    glDisable(GL_TEXTURE_2D);
    drawQuad(clearQuad());
    flushDraws();
    glEnable(GL_TEXTURE_2D);
    // Resets the current colour to opaque white once the black quad is out.
    glColor4ub(255, 255, 255, 255);
    endOverlay();
}

// The flush hands the frame's commands to the driver. A window's swap
// implies it, but a swap on an off-screen surface (the headless video
// driver) does not: there the commands of every frame would pile up in the
// driver, unexecuted and holding memory, until something read pixels back.
void present() {
    flushDraws();
    // Draws are flushed even without a window; only the GL flush and the swap are skipped.
    if (!g_display.window)
        return;
    glFlush();
    SDL_GL_SwapWindow(g_display.window);
}

void clearAndPresentTwice() {
    // Clear, swap, clear: both buffers of the double-buffered window end up cleared.
    clearFrame(true);
    present();
    clearFrame(true);
}

void drawPauseQuad() {
    // A texture that never reaches the GPU is released at once; with g_pauseTried set, it is not
    // tried again.
    if (!g_pauseTried) {
        g_pauseTried = true;
        Texture* loaded = getTexture("pause.jpg", true);   // the display keeps this reference
        if (!loaded->onGpu())
            releaseTexture(loaded);   // missing or broken: no pause picture, no retry
    }
    // Looked up each time rather than kept, so a texture torn down at
    // shutdown is never drawn through a stale pointer.
    Texture* picture = findTextureBySource("pause.jpg");
    if (!picture || !picture->onGpu())
        return;
    beginOverlay(0, 0);
    applyViewport(false);
    ScreenQuad quad;
    // The picture covers the whole logical screen, from 0,0 to the logical width and height.
    setQuadRect(quad, Rgba{}, 0, 0, float(logicalWidth()), float(logicalHeight()));
    quad.textured = 1;
    quad.texture = picture;
    drawQuad(quad);
    endOverlay();
}

void toggleKeepAspect() { g_display.fit.keepAspect = !g_display.fit.keepAspect; }

bool keepAspect() { return g_display.fit.keepAspect; }

int frameOffsetY() {
    // No offset unless the window is fullscreen and keeps the aspect.
    if (!isFullscreen() || !g_display.fit.keepAspect)
        return 0;
    // Scales the logical crop to desktop pixels: a 1080-high desktop, logical height 768 and cropY
    // -20 give 1080 / 768 * -20 = -28.125, truncated to -28.
    return int(float(g_display.desktopHeight) / float(logicalHeight()) * float(g_display.fit.cropY));
}

bool hasExtension(const char* name) {
    if (!name)
        return false;
    // Builds a temporary std::string per query. The list is empty until readGlInformation has run
    // on a context, so every name is absent before then.
    return std::binary_search(g_display.extensions.begin(), g_display.extensions.end(), std::string(name));
}

void setWindowTitle(const char* title) {
    // A null title keeps the stored one but still pushes it to the window.
    if (title)
        g_display.title = title;
    applyTitle();
}

void setFullscreen(bool on) {
    // Turning fullscreen on is refused while d_noFullscreen is set; turning it off always goes
    // ahead.
    if (on && cvars::d_noFullscreen->value.b)
        return;
    DisplayState& d = g_display;
    // The old flags let a failed re-creation fall back to the previous fullscreen state.
    Uint32 oldFlags = d.window ? SDL_GetWindowFlags(d.window) : 0;
    int w = logicalWidth(), h = logicalHeight();
    // Desktop-sized fullscreen opens the window at the desktop resolution instead of the logical
    // one.
    if (on && cvars::d_fullScreenDesktop->value.b)
        w = d.desktopWidth, h = d.desktopHeight;

    // Everything tied to the old context is flushed and unloaded before the context is deleted,
    // and reloaded into the new one only after its state is set up.
    flushDraws();
    unloadAllTextures();
    if (g_hooks.unloadVideoTextures)
        g_hooks.unloadVideoTextures();
    if (d.context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(d.context));
    if (d.window)
        SDL_DestroyWindow(d.window);
    d.context = nullptr;
    forgetStreamBuffer();   // died with the context
    d.window = createWindow(w, h, on ? SDL_WINDOW_FULLSCREEN : 0);
    if (!d.window)
        d.window = createWindow(w, h, oldFlags & SDL_WINDOW_FULLSCREEN);
    if (d.window)
        d.context = SDL_GL_CreateContext(d.window);
    // Looked up again, since entry points are resolved against the new context.
    lookUpEntryPoints();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    applyViewport(false);
    loadFlippedProjection();
    glDisable(GL_LIGHTING);
    glPushAttrib(GL_ALL_ATTRIB_BITS);

    reloadAllTextures();
    if (g_hooks.reloadVideoTextures)
        g_hooks.reloadVideoTextures();
    applyTitle();
    // Both buffers of the new window are cleared to black before the cursor hook runs.
    clearAndPresentTwice();
    if (g_hooks.reapplyCursor)
        g_hooks.reapplyCursor();
}

}  // namespace render
