// Deferred submission of draws that share GL state.
//
// Drawing code (the screen quad, the SWF shapes) does not hand every
// primitive to GL at once: consecutive primitives drawn with the same state
// are collected and submitted together, as one array draw (large ones
// streamed through a reused buffer object). The result on screen is the same as drawing them
// one by one, because a collection is submitted before anything that could
// change what it looks like: every GL state change, matrix change, stencil
// operation, texture upload, pixel read-back and buffer swap calls
// flushDraws() first. Only one collection is pending at a time.
#pragma once

#include <cstddef>

namespace render {

// One kind of collected draws (quads, SWF triangles).
class DrawBatch {
public:
    virtual ~DrawBatch() = default;
    // Hands the collected primitives to GL and empties the collection.
    virtual void submit() = 0;
};

// Submits the pending collection, if any. Cheap when nothing is pending.
void flushDraws();
// Makes batch the pending collection, submitting another pending one first.
void makePending(DrawBatch* batch);
bool isPending(const DrawBatch* batch);
// Forgets batch without submitting it (it is being destroyed).
void dropPending(const DrawBatch* batch);

// Number of array draws handed to GL since start-up (benchmarks, tests).
long submittedDraws();
void countSubmittedDraw();

// What the engine asked to draw since start-up, before any merging: screen
// quads (text sprites included), strings of text (a text sprite or a
// bitmap-font string), particles (a textured quad each) and triangles of
// SWF shapes. Frame statistics and benchmarks read the totals.
struct DrawCounts {
    long quads = 0;
    long texturedQuads = 0;
    long textLines = 0;
    long particleQuads = 0;
    long swfTriangles = 0;
};
DrawCounts& drawCounts();

// The shared stream buffer: uploads bytes of a large collection (16 KiB and
// more) into the reused vertex buffer object and binds it, returning the
// pointer base to give the gl*Pointer calls (0 for the buffer object). Small
// collections, and drivers without buffer objects, draw from client memory:
// the data itself is returned. unbindStream() after the draw leaves no
// buffer bound for code that draws from client arrays.
const void* streamVertices(const void* data, size_t bytes);
void unbindStream();
// The buffer object belongs to the GL context: forget it when the context
// is destroyed (window re-creation) without deleting it.
void forgetStreamBuffer();

}  // namespace render
