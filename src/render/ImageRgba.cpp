/*
 * Loads a VFS file as RGBA bytes: data beginning with the four bytes "DDS " goes through the DDS
 * parser, which must report the Bgra32 format, and anything else is tried as JPEG. Both converters
 * write size and pixels into the caller's image, and loadImageRgba resets it on any failure.
 */
#include "render/ImageRgba.h"

#include <cstring>

#include "render/DdsImage.h"
#include "render/JpegImage.h"
#include "vfs/VFS.h"

namespace render {

namespace {

bool fromDds(const uint8_t* data, size_t size, RgbaImage& image) {
    DdsImage dds;
    if (parseDds(data, size, dds) != DdsError::None || dds.format != DdsFormat::Bgra32)
        return false;
    image.width = int(dds.width);
    image.height = int(dds.height);
    image.pixels.resize(size_t(dds.width) * dds.height * 4);
    // Swaps bytes 0 and 2 of every pixel, turning BGRA order into RGBA; alpha is kept.
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = dds.pixels[i + 2];
        image.pixels[i + 1] = dds.pixels[i + 1];
        image.pixels[i + 2] = dds.pixels[i];
        image.pixels[i + 3] = dds.pixels[i + 3];
    }
    return true;
}

bool fromJpeg(const uint8_t* data, size_t size, RgbaImage& image) {
    JpegImage jpeg;
    if (!decodeJpeg(data, size, jpeg))
        return false;
    image.width = jpeg.width;
    image.height = jpeg.height;
    image.pixels.resize(size_t(jpeg.width) * size_t(jpeg.height) * 4);
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < jpeg.height; ++y) {
        // Rows are addressed by the decoder's padded pitch, not by width * 3.
        const uint8_t* row = jpeg.rows.data() + size_t(y) * size_t(jpeg.pitch);
        for (int x = 0; x < jpeg.width; ++x, out += 4) {
            memcpy(out, row + x * 3, 3);
            out[3] = 255;
        }
    }
    return true;
}

}  // namespace

bool loadImageRgba(const char* file, RgbaImage& image) {
    image = RgbaImage{};
    VFS::File* record = file ? VFS::find(file) : nullptr;
    if (!record)
        return false;
    const auto* data = reinterpret_cast<const uint8_t*>(record->data(0, 0));
    // A null data pointer counts as size 0, which fails the four-byte check.
    const size_t size = data ? record->size() : 0;
    const bool loaded = size >= 4 && (memcmp(data, "DDS ", 4) == 0 ? fromDds(data, size, image)
                                                                   : fromJpeg(data, size, image));
    // The file is closed whether or not decoding succeeded.
    record->close();
    if (!loaded)
        image = RgbaImage{};
    return loaded;
}

}  // namespace render
