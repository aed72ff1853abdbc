// Pictures made by code for the tool tests, written as PNG files with
// libpng, so no binary picture is kept in the tree.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_fixture {

struct Rgba {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;   // straight R, G, B, A, rows top-down
    const uint8_t* at(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

// A picture with something different in every pixel: red grows to the
// right, green downwards, blue in a checker of 4-pixel cells; alpha as
// asked, per pixel.
template <class Alpha>
Rgba pattern(uint32_t width, uint32_t height, Alpha alpha) {
    Rgba p{width, height, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            p.pixels.insert(p.pixels.end(), {uint8_t(x * 255 / (width > 1 ? width - 1 : 1)),
                                             uint8_t(y * 255 / (height > 1 ? height - 1 : 1)),
                                             uint8_t(((x / 4 + y / 4) % 2) ? 200 : 40), uint8_t(alpha(x, y))});
    return p;
}

inline Rgba opaquePattern(uint32_t width, uint32_t height) {
    return pattern(width, height, [](uint32_t, uint32_t) { return 255; });
}

inline bool writePng(const std::string& path, const Rgba& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

}  // namespace png_fixture
