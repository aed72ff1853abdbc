// Particles through the fixed-function pipeline: one stream-draw vertex
// buffer object reused for every emitter (client arrays where the driver
// has no buffer objects).
#include "particles/fxRenderContext.h"

#include <cstdint>

#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Texture.h"

namespace particle {

// The buffer is deleted only if a draw created it and the delete entry point exists.
fxGLRenderContext::~fxGLRenderContext() {
    auto& gl = render::glEntryPoints();
    if (m_buffer && gl.glDeleteBuffersARB)
        gl.glDeleteBuffersARB(1, &m_buffer);
}

void fxGLRenderContext::init(int width, int height) {
    m_width = width;
    m_height = height;
}

// Draws that are still batched are flushed before the blend and texture state changes under them.
// Particles then start additive, untextured and with a white constant colour.
void fxGLRenderContext::begin() {
    render::flushDraws();
    render::beginOverlay(m_width, m_height);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
}

// Restores ordinary source-alpha blending for the drawing that comes after the particles.
void fxGLRenderContext::end() {
    render::flushDraws();
    render::endOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Falls back to untextured drawing when there is no texture or it is not on the GPU.
void fxGLRenderContext::setTexture(render::Texture* texture) {
    render::flushDraws();
    if (texture && texture->onGpu())
        render::bind(texture);
    else
        glDisable(GL_TEXTURE_2D);
}

void fxGLRenderContext::draw(const float* vertices, int vertexCount, uint32_t flags, int stride, int,
                             int texCoordOffset, int colourOffset) {
    if (!vertices || vertexCount <= 0)
        return;
    render::flushDraws();
    // Blending is chosen per draw: DRAW_ALPHA_BLEND gives source-alpha blending, anything else
    // gives additive.
    glBlendFunc(GL_SRC_ALPHA, (flags & DRAW_ALPHA_BLEND) ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    auto& gl = render::glEntryPoints();
    uintptr_t origin = reinterpret_cast<uintptr_t>(vertices);
    bool useBuffer = gl.glGenBuffersARB && gl.glBindBufferARB && gl.glBufferDataARB;
    // With buffer objects, all vertices are uploaded again on every draw into the one stream
    // buffer, and the array pointers become byte offsets from 0. Without them, the pointers are
    // real addresses into vertices.
    if (useBuffer) {
        if (!m_buffer)
            gl.glGenBuffersARB(1, &m_buffer);
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_buffer);
        gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertexCount) * stride, vertices,
                           GL_STREAM_DRAW_ARB);
        origin = 0;   // offsets into the buffer object
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(origin));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(origin + uintptr_t(texCoordOffset)));
    glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(origin + uintptr_t(colourOffset)));
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    render::countSubmittedDraw();
    // Six vertices make one quad, so 60 vertices count as 10.
    render::drawCounts().particleQuads += vertexCount / 6;
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // While an array buffer is bound, GL reads gl*Pointer arguments as offsets, so unbinding here
    // keeps other client-array drawing working.
    if (useBuffer)
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

}  // namespace particle
