#include "render/DrawBatch.h"

#include "render/GL.h"

namespace render {
namespace {

constexpr size_t kStreamMinBytes = 16 * 1024;

DrawBatch* g_pending = nullptr;
long g_submitted = 0;
GLuint g_stream = 0;

}  // namespace

void flushDraws() {
    if (!g_pending)
        return;
    DrawBatch* batch = g_pending;
    g_pending = nullptr;   // submit() may itself change state, which flushes
    batch->submit();
}

void makePending(DrawBatch* batch) {
    if (g_pending != batch)
        flushDraws();
    g_pending = batch;
}

bool isPending(const DrawBatch* batch) { return batch && g_pending == batch; }

void dropPending(const DrawBatch* batch) {
    if (g_pending == batch)
        g_pending = nullptr;
}

long submittedDraws() { return g_submitted; }

DrawCounts& drawCounts() {
    static DrawCounts counts;
    return counts;
}
void countSubmittedDraw() { ++g_submitted; }

const void* streamVertices(const void* data, size_t bytes) {
    const GLEntryPoints& gl = glEntryPoints();
    // Small collections draw from client memory: the driver reads them
    // during the draw call, while a fresh buffer store costs an allocation
    // per draw (measured: three times the CPU per SWF mesh under llvmpipe).
    if (bytes < kStreamMinBytes)
        return data;
    if (!gl.glGenBuffersARB || !gl.glBindBufferARB || !gl.glBufferDataARB)
        return data;
    if (!g_stream)
        gl.glGenBuffersARB(1, &g_stream);
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, g_stream);
    // A fresh data store each time: the driver may still be reading the
    // previous one, and replacing it never waits for that.
    gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(bytes), data, GL_STREAM_DRAW_ARB);
    return nullptr;
}

void unbindStream() {
    const GLEntryPoints& gl = glEntryPoints();
    if (g_stream && gl.glBindBufferARB)
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void forgetStreamBuffer() {
    g_stream = 0;
}

}  // namespace render
