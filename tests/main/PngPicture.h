// Screenshots read back for checks at chosen pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Pixels are four bytes each and rows are packed back to back, so (x, y) starts at byte (y *
    // width + x) * 4; the coordinates are not checked against the size.
    const uint8_t* at(int x, int y) const { return &rgba[size_t(y * width + x) * 4]; }
};

inline bool readPng(const std::filesystem::path& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Asking for RGBA makes libpng convert any input to four 8-bit channels.
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}
