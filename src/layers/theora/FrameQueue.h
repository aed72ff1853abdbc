// Theora::FrameQueue: a ring of preallocated picture slots between a video
// decoder (which claims a free slot, fills it and marks it ready) and its
// consumer (which takes the next ready slot once its time has come and
// releases it after use). Nothing is allocated after construction.
//
// The two sides may run on different threads: a slot changes hands only
// through its inUse and ready bytes, and its time and pixels are written
// before ready is set and read after it was seen set.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Theora {

struct FrameSlot {
    int index = 0;
    float time = 0.0f;      // presentation time in seconds
    std::atomic<uint8_t> inUse{0};   // claimed by the decoder, not yet released
    std::atomic<uint8_t> ready{1};   // pixels complete
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint32_t[]> pixels;   // width x height BGRA pixels, not cleared
};

class FrameQueue {
public:
    using TimeFunction = float (*)(void* context);

    FrameQueue(int count, int width, int height);   // count below 1 makes one slot
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    FrameSlot* acquireWrite();   // decoder: the next free slot, or none
    FrameSlot* takeReady();      // consumer: the next ready slot that is due, or none
    void release(FrameSlot* slot);
    bool pending() const;        // a finished picture is waiting to be taken

    void setTimeSource(void* context, TimeFunction function) {
        m_timeContext = context;
        m_timeFunction = function;
    }
    float now() const { return m_timeFunction ? m_timeFunction(m_timeContext) : 0.0f; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return int(m_slots.size()); }
    FrameSlot& slot(int i) { return m_slots[size_t(i)]; }

private:
    int m_width;
    int m_height;
    std::vector<FrameSlot> m_slots;
    int m_writeIndex = 0;
    int m_readIndex = 0;
    void* m_timeContext = nullptr;
    TimeFunction m_timeFunction = nullptr;
};

}  // namespace Theora
