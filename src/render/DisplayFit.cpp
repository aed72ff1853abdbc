// The arithmetic that maps the logical screen onto a desktop: bars, crops
// and viewports. No GL here.
#include <cmath>

#include "render/Display.h"

namespace render {
namespace {
// Rounds half of v toward negative infinity: halfDown(5) is 2, halfDown(-5) is -3.
int halfDown(int v) { return int(std::floor(v * 0.5)); }
}  // namespace

void computeDesktopFit(int w, int h, int desktopWidth, int desktopHeight, float gameAspect,
                       DesktopFit& fit) {
    // Any non-positive size leaves the fit exactly as it was.
    if (desktopWidth <= 0 || desktopHeight <= 0 || w <= 0 || h <= 0)
        return;
    // Single precision throughout, as the bar sizes are defined by it: on a
    // 1920 x 1080 desktop 4:3 / 16:9 must come out as exactly 0.75.
    const float dw = float(desktopWidth), dh = float(desktopHeight);
    const float deskAspect = dw / dh;
    // Only one bar is set; the other keeps its earlier value. A 4:3 game on 1920 x 1080 gets side
    // bars: floor(1920 * (1 - 0.75)) = 480.
    if (gameAspect < deskAspect)
        fit.barWidth = int(std::floor(dw * (1.0f - gameAspect / deskAspect)));
    else
        fit.barHeight = int(std::floor(dh * (1.0f - deskAspect / gameAspect)));

    // A portrait desktop forces both keep-aspect and desktop-sized fullscreen; a desktop smaller
    // than the logical screen forces only the latter.
    if (deskAspect < 1.0f) {
        fit.keepAspect = true;
        fit.fullScreenDesktop = true;
    } else if (desktopWidth < w || desktopHeight < h) {
        fit.fullScreenDesktop = true;
    }
    // Converts bars from desktop to logical pixels: 480 on a 1920-wide desktop with w 1024 becomes
    // floor(1024 / 1920 * 480) = 256.
    if (!fit.fullScreenDesktop) {
        fit.barWidth = int(std::floor(float(w) / dw * float(fit.barWidth)));
        fit.barHeight = int(std::floor(float(h) / dh * float(fit.barHeight)));
    }
    fit.cropX = fit.cropY = 0;
    // Crops are negative, computed in double: barWidth 480 on 1920 x 1080 gives cropY = -(480 *
    // 0.5 * 1080 / 1920) = -135.
    if (fit.barWidth > 0)
        fit.cropY = int(-(fit.barWidth * 0.5 * dh / dw));
    if (fit.barHeight > 0)
        fit.cropX = int(-(fit.barHeight * 0.5 * dw / dh));
}

Viewport viewportFor(bool doubled, bool fullscreen, bool fullScreenDesktop, bool keepAspect,
                     int w, int h, int desktopWidth, int desktopHeight, const DesktopFit& fit) {
    // Doubling is checked first, so it wins over every fullscreen case.
    if (doubled)
        return {0, 0, 2 * w, 2 * h};
    if (!fullscreen)
        return {0, 0, w, h};
    if (fullScreenDesktop) {
        if (!keepAspect)
            return {halfDown(fit.barWidth), halfDown(fit.barHeight), desktopWidth - fit.barWidth,
                    desktopHeight - fit.barHeight};
        // Negative crops move the origin left of the window and widen the viewport past the
        // desktop by twice the crop.
        return {fit.cropX, 0, desktopWidth - 2 * fit.cropX, desktopHeight - 2 * fit.cropY};
    }
    if (!keepAspect)
        return {0, 0, w, h};
    return {halfDown(fit.barWidth), halfDown(fit.barHeight), w - fit.barWidth, h - fit.barHeight};
}

void scaleCursorPosition(int& x, int& y, bool desktopSizedWindow, int desktopWidth, int desktopHeight) {
    if (!desktopSizedWindow)
        return;
    // Always scales from a fixed 1024 x 768 base, whatever logicalWidth() returns.
    x = int(float(x) * (float(desktopWidth) / 1024.0f));
    y = int(float(y) * (float(desktopHeight) / 768.0f));
}

}  // namespace render
