/*
 * Turns PNG files into straight RGBA pixels through libpng's simplified API, refusing JPEG data,
 * files that are not regular, files far larger than the biggest allowed picture, and pictures with
 * a side of 0 or above kMaxPictureSide. readPng checks and loads the file whole, then hands the
 * bytes to decodePng and puts the path in front of its error.
 */
#include "common/PngPicture.h"

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace tool {

namespace {

bool isJpeg(const std::vector<uint8_t>& file) {
    return file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
}

// A PNG file far larger than the largest picture's pixels is not read.
constexpr uintmax_t kMaxFileBytes = uintmax_t(kMaxPictureSide) * kMaxPictureSide * 4 + (1u << 20);

}  // namespace

bool decodePng(const std::vector<uint8_t>& file, RgbaPicture& out, std::string& error) {
    if (isJpeg(file)) {
        error = "JPEG data, not PNG";
        return false;
    }
    png_image image;
    // The simplified API expects a zeroed png_image with only version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        error = std::string("not a readable PNG file (") + image.message + ")";
        return false;
    }
    // Sides are checked before PNG_IMAGE_SIZE sizes the buffer, which keeps it at most
    // kMaxPictureSide squared times 4 bytes.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
        error = "a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels; each side must be 1.." + std::to_string(kMaxPictureSide);
        // After a successful begin_read the image holds libpng state, so each early return frees
        // it.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Row stride 0 makes libpng pack rows top-down with no padding, the layout rgba promises.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = std::string("damaged PNG data (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    // out is touched only on success, so a failed decode leaves the caller's picture as it was.
    out.rgba = std::move(pixels);
    return true;
}

bool readPng(const std::string& path, RgbaPicture& out, std::string& error) {
    // Only plain files: a device or a pipe could block or never end.
    std::error_code ec;
    const bool plain = std::filesystem::is_regular_file(path, ec);
    // file_size runs only for a regular file, and an error from either call lands in the one check
    // below.
    const uintmax_t size = plain ? std::filesystem::file_size(path, ec) : 0;
    if (!plain || ec) {
        error = "cannot read " + path;
        return false;
    }
    if (size > kMaxFileBytes) {
        error = path + ": too large for a picture";
        return false;
    }
    std::vector<uint8_t> file(size);
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(file.data()), std::streamsize(size))) {
        error = "cannot read " + path;
        return false;
    }
    if (!decodePng(file, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tool
