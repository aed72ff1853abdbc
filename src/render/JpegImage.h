// JPEG decoding through libjpeg, from bytes in memory, to 24-bit RGB rows.
//
// A decoding error fails the one image (the error manager jumps back out of
// libjpeg) instead of ending the process. Data that starts with an
// end-of-image marker before its start-of-image marker (as SWF JPEG data may
// carry) is accepted; data that runs out early is ended with an
// end-of-image marker, so a truncated image decodes to what it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

struct JpegImage {
    int width = 0;
    int height = 0;
    int pitch = 0;                 // (width * 3 + 3) rounded down to a multiple of 4
    std::vector<uint8_t> rows;     // height * pitch bytes
};

// Largest image accepted, in pixels per side and in total, so that a small
// damaged header cannot ask for gigabytes.
constexpr int kJpegMaxSide = 16384;
constexpr size_t kJpegMaxPixels = size_t(64) << 20;

bool decodeJpeg(const uint8_t* data, size_t size, JpegImage& image);

}  // namespace render
