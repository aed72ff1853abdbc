// Feeds arbitrary bytes to the DDS reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/DdsImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    render::DdsImage image;
    if (render::parseDds(data, size, image) == render::DdsError::None) {
        // Touch every byte the upload would read.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < image.byteCount; ++i)
            sum = uint8_t(sum + image.pixels[i]);
        // Unpacking DXT blocks reads the same bytes block by block.
        if (image.format != render::DdsFormat::Bgra32 && size_t(image.width) * image.height <= (1u << 20)) {
            std::vector<uint8_t> rgba(size_t(image.width) * image.height * 4);
            render::decodeDxt(image, rgba.data());
        }
    }
    return 0;
}
