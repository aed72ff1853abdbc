// The window, the OpenGL context and the mapping of the logical screen
// (d_windowWidth x d_windowHeight, origin top-left, y downwards) onto the
// window or the whole desktop, with letterbox bars or cropping.
//
// Use from the application root (main thread only):
//   start-up, after the script host:
//       if (!render::initDisplay()) return false;   // missing GL extension;
//                                                    // SDL failures exit(1) with a message
//       render::clearAndPresentTwice();              // after the SWF player settings
//       new LayerManager;                            // layers/LayerManager.h
//   each frame:
//       if (aspectTogglePending) { render::clearAndPresentTwice(); render::toggleKeepAspect(); ... }
//       render::clearFrame(false);
//       if (paused && d_pauseQuad) render::drawPauseQuad();
//       ... update_frame ...
//       record render::batchCount() as "batches/frame", then render::batchCount() = 0;
//       ... overlays ...; optional render::saveScreenshotPng(path) here;
//       render::present();
//   after the loop:  render::shutdownDisplay();  then delete the LayerManager in shutdown.
// Other subsystems fill displayHooks() (video textures, cursor) so that a
// fullscreen switch can drop and rebuild what lives in the GL context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace render {

// Letterbox bars and crop offsets for a logical screen on a desktop.
struct DesktopFit {
    int barWidth = 0;    // left and right bars together
    int barHeight = 0;   // top and bottom bars together
    int cropX = 0;       // 0 or negative
    int cropY = 0;
    bool keepAspect = false;
    bool fullScreenDesktop = false;
};

// The arithmetic of fitDesktop: w x h logical size on a desktop of the given
// size; `fit` holds the previous bars, keep-aspect and d_fullScreenDesktop
// values and receives the new ones.
void computeDesktopFit(int w, int h, int desktopWidth, int desktopHeight, float gameAspect,
                       DesktopFit& fit);

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

// The viewport for a mode: doubled, fullscreen or not, desktop-sized or not.
Viewport viewportFor(bool doubled, bool fullscreen, bool fullScreenDesktop, bool keepAspect,
                     int w, int h, int desktopWidth, int desktopHeight, const DesktopFit& fit);

// Where set_cursor_pos_ puts the pointer: scripts think in a 1024 x 768
// screen, which a desktop-sized fullscreen window scales to its own size.
void scaleCursorPosition(int& x, int& y, bool desktopSizedWindow, int desktopWidth, int desktopHeight);

struct DisplayState {
    SDL_Window* window = nullptr;
    void* context = nullptr;
    int desktopWidth = 0;
    int desktopHeight = 0;
    DesktopFit fit;               // bars, crops; keepAspect lives in fit.keepAspect
    float gameAspect = 0.0f;
    bool gameAspectKnown = false;
    std::string title;
    // GL information
    std::string vendor, renderer, version;
    std::vector<std::string> extensions;   // sorted
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
    int maxTextureSize = 0, maxAttribStackDepth = 0, maxTextureStackDepth = 0;
};

DisplayState& displayState();

// Hooks other subsystems set: the video layer drops and re-creates its
// textures around window re-creation, the mouse cursor re-applies itself.
struct DisplayHooks {
    void (*unloadVideoTextures)() = nullptr;
    void (*reloadVideoTextures)() = nullptr;
    void (*reapplyCursor)() = nullptr;
};
DisplayHooks& displayHooks();

bool initDisplay();
void shutdownDisplay();          // window, context and the windowing library
bool isFullscreen();
void setFullscreen(bool on);
void fitDesktop();
void applyViewport(bool doubled);
void beginOverlay(int width = 0, int height = 0);
void endOverlay();
void clearFrame(bool doubled);
void clearAndPresentTwice();
void drawPauseQuad();
void present();
void toggleKeepAspect();
bool keepAspect();
int  frameOffsetY();
bool hasExtension(const char* name);
void setWindowTitle(const char* title);   // none keeps the stored title

// "screen.dds" in the working directory: the lower-left 1024 x 768 pixels.
void writeScreenshot();
// The logical screen as shown now (call after drawing, before present) as a
// PNG file. False when nothing can be read or the file cannot be written.
bool saveScreenshotPng(const char* path);

}  // namespace render
