#include "layers/theora/FrameQueue.h"

#include <new>

namespace Theora {

FrameQueue::FrameQueue(int count, int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0), m_slots(size_t(count > 0 ? count : 1)) {
    const size_t pixels = size_t(m_width) * size_t(m_height);
    for (size_t k = 0; k < m_slots.size(); ++k) {
        FrameSlot& s = m_slots[k];
        s.index = int(k);
        s.width = m_width;
        s.height = m_height;
        // A failed allocation leaves a slot without pixels; the decoder
        // then skips conversion into it rather than writing nowhere.
        if (pixels)
            s.pixels.reset(new (std::nothrow) uint32_t[pixels]);
        if (!s.pixels)
            s.width = s.height = 0;
    }
}

FrameSlot* FrameQueue::acquireWrite() {
    FrameSlot& s = m_slots[size_t(m_writeIndex)];
    if (s.inUse)
        return nullptr;
    s.inUse = 1;
    s.ready = 0;
    m_writeIndex = (m_writeIndex + 1) % int(m_slots.size());
    return &s;
}

FrameSlot* FrameQueue::takeReady() {
    FrameSlot& s = m_slots[size_t(m_readIndex)];
    if (!s.ready || !s.inUse || now() < s.time)
        return nullptr;
    // Taken once: with a single slot the read index comes straight back to
    // it, and the consumer must not get the same picture twice.
    s.ready = 0;
    m_readIndex = (m_readIndex + 1) % int(m_slots.size());
    return &s;
}

void FrameQueue::release(FrameSlot* slot) {
    if (!slot)
        return;
    // Handed back last: the decoder may claim the slot from then on.
    slot->time = 0.0f;
    slot->ready = 0;
    slot->inUse = 0;
}

bool FrameQueue::pending() const {
    for (const FrameSlot& s : m_slots)
        if (s.inUse && s.ready)
            return true;
    return false;
}

}  // namespace Theora
