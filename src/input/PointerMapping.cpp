/*
 * Maps pointer coordinates from window pixels to the logical screen: currentPointerSpace reads the
 * display state, d_fullScreenDesktop and the cursor stored by setCurrentCursor into a
 * PointerSpace, and mapPointer rewrites a coordinate pair with it.
 */
#include "input/PointerMapping.h"

#include "input/CursorView.h"

#include "render/Display.h"
#include "render/DisplayCVars.h"

namespace input {

namespace {

CursorView* g_cursor = nullptr;

}  // namespace

// Each formula keeps its own order of operations: single-precision results
// near a whole number truncate differently otherwise.
void mapPointer(const PointerSpace& s, int& x, int& y) {
    if (!s.fullscreen)
        return;
    const float w = float(s.width), h = float(s.height);
    const float dw = float(s.desktopWidth), dh = float(s.desktopHeight);
    const float fx = float(x), fy = float(y);
    if (!s.hardwareCursor) {
        // Example: desktop 1920x1080 and logical 1024x768 turn x 960 into 960 / 1920 * 1024 = 512.
        if (s.fullScreenDesktop && dw > 0.0f && dh > 0.0f) {
            x = int(fx / dw * w);
            y = int(fy / dh * h);
        }
        return;
    }
    if (s.keepAspect) {
        // That viewport keeps all of the vertical crop above the picture.
        const float ox = float(s.offsetX), oy = float(s.offsetY);
        // When the crop leaves no positive span, the pair stays unchanged.
        if (dw - 2.0f * ox <= 0.0f || dh - 2.0f * oy <= 0.0f)
            return;
        const float sx = w / (dw - 2.0f * ox), sy = h / (dh - 2.0f * oy);
        x = int((fx - ox) * sx);
        y = int((fy - 2.0f * oy) * sy);
        return;
    }
    const float bx = float(s.barWidth), by = float(s.barHeight);
    if (dw - bx <= 0.0f || dh - by <= 0.0f)
        return;
    // barWidth holds both bars, so half of it is taken off: with desktop 1920, bars 480 and
    // logical 1024, x 240 maps to 0 and x 1680 maps to 1024.
    x = int((fx - bx / 2.0f) * w / (dw - bx));
    y = int((fy - by / 2.0f) * h / (dh - by));
}

PointerSpace currentPointerSpace() {
    const render::DisplayState& d = render::displayState();
    PointerSpace s;
    s.fullscreen = render::isFullscreen();
    s.fullScreenDesktop = cvars::d_fullScreenDesktop->value.b;
    s.hardwareCursor = g_cursor && g_cursor->isHardware();
    s.keepAspect = d.fit.keepAspect;
    s.width = render::logicalWidth();
    s.height = render::logicalHeight();
    s.desktopWidth = d.desktopWidth;
    s.desktopHeight = d.desktopHeight;
    s.barWidth = d.fit.barWidth;
    s.barHeight = d.fit.barHeight;
    s.offsetX = d.fit.cropX;
    s.offsetY = d.fit.cropY;
    return s;
}

// The cursor is not owned here; null counts as no hardware cursor.
void setCurrentCursor(CursorView* cursor) { g_cursor = cursor; }
CursorView* currentCursor() { return g_cursor; }

}  // namespace input
