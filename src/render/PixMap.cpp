/*
 * Manages a block of 32-bit pixels that is either wrapped from the caller or allocated and owned,
 * with the ownership flag deciding whether release and the destructor free it. Pixel access is
 * bounds-checked and returns null outside the image, which blitMax relies on to skip pixels.
 */
#include "render/PixMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace render {

PixMap::PixMap(uint32_t width, uint32_t height, uint32_t* data)
    : m_data(data), m_width(width), m_height(height), m_owns(false) {}

PixMap::~PixMap() { release(); }

bool PixMap::allocate(uint32_t width, uint32_t height, bool clear) {
    // A zero side fails before anything changes, keeping the old size and data.
    if (width == 0 || height == 0)
        return false;
    // Sizes are stored before allocating, so a failed allocation leaves the new sizes with no
    // data, and pixel() then returns null.
    m_width = width;
    m_height = height;
    if (m_owns)
        delete[] m_data;
    m_data = nullptr;
    m_owns = false;
    size_t count = size_t(width) * size_t(height);
    m_data = new (std::nothrow) uint32_t[count];
    if (!m_data)
        return false;
    m_owns = true;
    if (clear)
        memset(m_data, 0, count * 4);
    return true;
}

void PixMap::release() {
    if (m_owns)
        delete[] m_data;
    m_data = nullptr;
    m_owns = false;
}

uint32_t* PixMap::pixel(uint32_t x, uint32_t y) {
    if (!m_data || x >= m_width || y >= m_height)
        return nullptr;
    return m_data + size_t(y) * m_width + x;
}

void PixMap::setPixel(uint32_t x, uint32_t y, uint32_t value) {
    if (uint32_t* p = pixel(x, y))
        *p = value;
}

void blitMax(PixMap& destination, PixMap& source, uint32_t x, uint32_t y) {
    // Loops over the destination's size; source pixels outside the source come back null and are
    // skipped.
    for (uint32_t i = 0; i < destination.height(); ++i) {
        for (uint32_t j = 0; j < destination.width(); ++j) {
            uint32_t* s = source.pixel(j, i);
            // The >= tests catch unsigned wraparound of x + j or y + i, skipping those pixels.
            uint32_t* d = (x + j >= x && y + i >= y) ? destination.pixel(x + j, y + i) : nullptr;
            if (!s || !d)
                continue;
            auto* sb = reinterpret_cast<uint8_t*>(s);
            auto* db = reinterpret_cast<uint8_t*>(d);
            // Each of the four bytes is compared on its own, whatever channel it holds.
            for (int k = 0; k < 4; ++k)
                if (sb[k] > db[k])
                    db[k] = sb[k];
        }
    }
}

}  // namespace render
