// Screenshots: "screen.dds" for players (a fixed 1024 x 768 read of the back
// buffer) and a PNG of the logical screen for developers.
#include <SDL.h>
#include <png.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <vector>

#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/DrawBatch.h"
#include "render/GL.h"

#ifndef GL_UNSIGNED_INT_8_8_8_8
// Fallback for GL headers lacking this token; with it, each pixel is read as one 32-bit word with
// R in the most significant byte.
#define GL_UNSIGNED_INT_8_8_8_8 0x8035
#endif

namespace render {
namespace {

constexpr int kShotWidth = 1024;
constexpr int kShotHeight = 768;

// One 32-bit word per pixel of the fixed capture, 1024 * 768 * 4 = 3145728 bytes, held statically
// rather than on the stack.
uint32_t g_shotPixels[kShotWidth * kShotHeight];

void putLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Writes the 4-byte magic and a 124-byte header, every field little-endian through putLe32
// whatever the host order; fields not written stay zero from the memset.
void buildDdsHeader(uint8_t (&out)[128]) {
    memset(out, 0, sizeof out);
    memcpy(out, "DDS ", 4);
    uint8_t* h = out + 4;
    putLe32(h + 0, 124);
    putLe32(h + 4, 0x81007);
    // Height is stored before width in this header.
    putLe32(h + 8, kShotHeight);
    putLe32(h + 12, kShotWidth);
    // Byte size of the pixel data: 1024 * 768 * 4 = 3145728, the same as sizeof g_shotPixels.
    putLe32(h + 16, kShotWidth * kShotHeight * 4);
    putLe32(h + 72, 32);
    putLe32(h + 76, 0x41);
    putLe32(h + 84, 32);
    putLe32(h + 88, 0xFF0000);
    putLe32(h + 92, 0xFF00);
    putLe32(h + 96, 0xFF);
    putLe32(h + 104, 0x1000);
}

}  // namespace

void writeScreenshot() {
    // Pending batched quads are drawn first so that the read sees the whole frame.
    flushDraws();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    // Reads the bottom-left 1024 x 768 of the back buffer whatever the window size; rows arrive
    // bottom-up and are written in that order.
    glReadPixels(0, 0, kShotWidth, kShotHeight, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, g_shotPixels);
    FILE* file = fopen("screen.dds", "wb");
    if (!file)
        return;
    uint8_t header[128];
    buildDdsHeader(header);
    fwrite(header, 1, sizeof header, file);
    // The words as they lie in memory (little-endian on every supported host).
    fwrite(g_shotPixels, 1, sizeof g_shotPixels, file);
    fclose(file);
}

bool saveScreenshotPng(const char* path) {
    const DisplayState& d = displayState();
    if (!path || !d.window || !d.context)
        return false;
    GLint viewport[4] = {};
    // applyViewport(false) runs before GL_VIEWPORT is queried, so the rectangle read is the one it
    // sets.
    applyViewport(false);
    flushDraws();
    glGetIntegerv(GL_VIEWPORT, viewport);
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(d.window, &drawableW, &drawableH);
    // The viewport is clipped to the drawable: a viewport (-10, 0, 820, 600) in an 800 x 600
    // drawable gives x0 0 and x1 800.
    int x0 = std::max(viewport[0], 0), y0 = std::max(viewport[1], 0);
    int x1 = std::min(viewport[0] + viewport[2], drawableW);
    int y1 = std::min(viewport[1] + viewport[3], drawableH);
    if (x1 <= x0 || y1 <= y0)
        return false;
    int w = x1 - x0, h = y1 - y0;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    // Alignment 1 because RGB rows of w * 3 bytes need not be multiples of 4; it goes back to 4
    // after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    // GL rows run bottom-up: a negative stride writes them top-down.
    int ok = png_image_write_to_file(&image, path, 0, rgb.data(), -(w * 3), nullptr);
    png_image_free(&image);
    return ok != 0;
}

}  // namespace render
