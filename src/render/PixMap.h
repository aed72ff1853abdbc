// render::PixMap: a CPU-side buffer of 32-bit pixels, row-major with tightly
// packed rows. Used to build textures before they are uploaded.
#pragma once

#include <cstdint>

namespace render {

class PixMap {
public:
    PixMap() = default;
    PixMap(uint32_t width, uint32_t height, uint32_t* data);   // wraps, does not own
    virtual ~PixMap();
    PixMap(const PixMap&) = delete;
    PixMap& operator=(const PixMap&) = delete;

    // New storage of width x height pixels (zeroed when clear). False when a
    // side is 0 or the allocation fails.
    bool allocate(uint32_t width, uint32_t height, bool clear);
    void release();

    uint32_t* pixel(uint32_t x, uint32_t y);   // none outside the image or without data
    void setPixel(uint32_t x, uint32_t y, uint32_t value);

    uint32_t* data() const { return m_data; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    bool ownsData() const { return m_owns; }

private:
    uint32_t* m_data = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_owns = false;
};

// Byte-wise maximum of source into destination at (x, y), over the pixels
// both images have.
void blitMax(PixMap& destination, PixMap& source, uint32_t x, uint32_t y);

}  // namespace render
