// The engine's small drawing primitives: the screen quad (one coloured or
// textured rectangle, a 4-vertex triangle strip from client-side arrays),
// the nested stencil clip stack and the per-frame batch counter.
// Everything draws in the logical coordinates set up by beginOverlay.
#pragma once

#include <cstdint>

namespace render {

class Texture;

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Strip order for a rectangle (x0, y0)-(x1, y1):
// (x1, y0), (x0, y0), (x1, y1), (x0, y1) with uv (1, 0), (0, 0), (1, 1), (0, 1).
struct ScreenQuad {
    int32_t textured = 0;
    float positions[8] = {};
    float texCoords[8] = {};
    Texture* texture = nullptr;   // not owned
    Rgba colour;
};

void initQuad(ScreenQuad& quad);
void setQuadRect(ScreenQuad& quad, Rgba colour, float x0, float y0, float x1, float y1);
void setQuadVertex(ScreenQuad& quad, int i, float x, float y, float u, float v);
// Binds the texture when set; an untextured quad without texture turns 2D
// texturing off (the next bind turns it on again). Consecutive quads with
// the same texture, coordinate flag and colour are collected and reach GL
// as one array draw at the next state change (render/DrawBatch.h).
void drawQuad(const ScreenQuad& quad);

// --- stencil clip stack ------------------------------------------------------
// push: the shapes drawn next define a new mask level; apply: drawing is
// limited to pixels inside every pushed mask; pop: the level is removed.
void pushClipMask();
void applyClipMask();
void popClipMask();
int  clipDepth();

// --- batch counter ------------------------------------------------------------
// Incremented for every triangle batch the SWF renderer submits; read and
// reset once per frame by the frame loop ("batches/frame").
int& batchCount();

}  // namespace render
