// Feeds arbitrary bytes to the JPEG decoder.
#include <cstddef>
#include <cstdint>

#include "render/JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    render::JpegImage image;
    render::decodeJpeg(data, size, image);
    return 0;
}
