// Pointer positions from window pixels to the logical screen.
//
// In a window the two are the same. Full-screen, a software cursor (or no
// cursor) only needs the desktop-sized window scaled down; a hardware
// cursor reports raw desktop pixels, so the letter-box bars or the crop of
// the aspect-keeping mode are taken off as well.
#pragma once

namespace input {

struct PointerSpace {
    bool fullscreen = false;
    bool fullScreenDesktop = false;   // d_fullScreenDesktop
    bool hardwareCursor = false;
    bool keepAspect = false;          // the aspect-keeping (cropped) mode
    int width = 0, height = 0;                 // logical screen
    int desktopWidth = 0, desktopHeight = 0;
    int barWidth = 0, barHeight = 0;           // both bars together, centred mode
    int offsetX = 0, offsetY = 0;              // crop offsets (0 or negative), aspect-keeping mode
};

// Rewrites (x, y); arithmetic in single precision, truncated toward zero.
void mapPointer(const PointerSpace& space, int& x, int& y);

// The space as the display and the cursor stand now.
PointerSpace currentPointerSpace();

}  // namespace input
