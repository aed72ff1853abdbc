#include "render/Quad.h"

#include "render/Display.h"
#include "render/GL.h"
#include "render/Texture.h"

namespace render {
namespace {

int g_clipDepth = 0;
int g_batchCount = 0;

}  // namespace

void initQuad(ScreenQuad& quad) {
    quad.textured = 0;
    quad.texture = nullptr;
    quad.colour = Rgba{};
}

void setQuadRect(ScreenQuad& quad, Rgba colour, float x0, float y0, float x1, float y1) {
    quad.textured = 0;
    quad.texture = nullptr;
    quad.colour = colour;
    setQuadVertex(quad, 0, x1, y0, 1, 0);
    setQuadVertex(quad, 1, x0, y0, 0, 0);
    setQuadVertex(quad, 2, x1, y1, 1, 1);
    setQuadVertex(quad, 3, x0, y1, 0, 1);
}

void setQuadVertex(ScreenQuad& quad, int i, float x, float y, float u, float v) {
    if (i < 0 || i > 3)
        return;
    quad.positions[2 * i] = x;
    quad.positions[2 * i + 1] = y;
    quad.texCoords[2 * i] = u;
    quad.texCoords[2 * i + 1] = v;
}

void drawQuad(const ScreenQuad& quad) {
    if (quad.texture)
        bind(quad.texture);
    else if (!quad.textured)
        glDisable(GL_TEXTURE_2D);
    glColor4ub(quad.colour.r, quad.colour.g, quad.colour.b, quad.colour.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, quad.positions);
    if (quad.textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, quad.texCoords);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void pushClipMask() {
    if (g_clipDepth == 0) {
        glEnable(GL_STENCIL_TEST);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, g_clipDepth, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    ++g_clipDepth;
}

void applyClipMask() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, g_clipDepth, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void popClipMask() {
    if (g_clipDepth <= 0)   // an unbalanced pop must not drive the depth negative
        return;
    int old = g_clipDepth;
    --g_clipDepth;
    if (old == 1) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, old, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    clearFrame(false);
    applyClipMask();
}

int clipDepth() { return g_clipDepth; }

int& batchCount() { return g_batchCount; }

}  // namespace render
