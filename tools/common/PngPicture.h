// PNG pictures for the content tools: a file decoded into straight (not
// premultiplied) 8-bit R, G, B, A pixels, whatever its colour type and bit
// depth (transparency chunks included). The file is read whole and checked
// against limits before any pixel memory is taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

struct RgbaPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;   // rows top-down, 4 bytes a pixel
};

// Largest side a picture may have (no engine texture is larger, and SWF
// bitmap sides are 16-bit).
constexpr uint32_t kMaxPictureSide = 8192;

// False with `error` for anything but a PNG within the limits; JPEG data
// are named as such.
bool decodePng(const std::vector<uint8_t>& file, RgbaPicture& out, std::string& error);

// Reads a plain file and decodes it; `error` names the path.
bool readPng(const std::string& path, RgbaPicture& out, std::string& error);

}  // namespace tool
