#include "swf/define/jpeg_bits.h"

#include <cstring>
#include <memory>

#include "swf/define/bitmap_info.h"
#include "swf/define/image.h"

namespace swf {

namespace {

bool is_marker(const uint8_t* p, size_t left, uint8_t code) { return left >= 2 && p[0] == 0xFF && p[1] == code; }

// Appends data without any EOI that is directly followed by an SOI (the
// SOI goes too), and without an EOI at its very end when more follows.
void append_joined(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
  size_t i = 0;
  while (i < size) {
    if (is_marker(data + i, size - i, 0xD9) && is_marker(data + i + 2, size - i - 2, 0xD8)) {
      i += 4;
      continue;
    }
    out.push_back(data[i++]);
  }
}

// An SOI at the start, after what came before: dropped, since the stream
// already has one.
void drop_leading_soi(const uint8_t** data, size_t* size) {
  while (is_marker(*data, *size, 0xD9) && is_marker(*data + 2, *size - 2, 0xD8)) {
    *data += 4;
    *size -= 4;
  }
  if (is_marker(*data, *size, 0xD8)) {
    *data += 2;
    *size -= 2;
  }
}

}  // namespace

std::vector<uint8_t> join_jpeg_streams(const uint8_t* tables, size_t table_size, const uint8_t* data,
                                       size_t size) {
  std::vector<uint8_t> out;
  out.reserve(table_size + size);
  if (tables && table_size > 0) {
    append_joined(out, tables, table_size);
    if (out.size() >= 2 && out[out.size() - 2] == 0xFF && out.back() == 0xD9) out.resize(out.size() - 2);
    if (data) drop_leading_soi(&data, &size);
  }
  if (data) append_joined(out, data, size);
  return out;
}

image::image_base* decode_jpeg_bitmap(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>* alpha) {
  std::unique_ptr<image::image_base> rgb(decode_jpeg(jpeg.data(), jpeg.size()));
  if (!rgb || !alpha) return rgb.release();
  const int w = rgb->width, h = rgb->height;
  image::image_base* out = image::create_rgba(w, h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = rgb->scanline(y);
    uint8_t* dst = out->scanline(y);
    for (int x = 0; x < w; ++x) {
      const size_t at = size_t(y) * size_t(w) + size_t(x);
      dst[4 * x + 0] = src[3 * x + 2];
      dst[4 * x + 1] = src[3 * x + 1];
      dst[4 * x + 2] = src[3 * x + 0];
      dst[4 * x + 3] = at < alpha->size() ? (*alpha)[at] : 255;
    }
  }
  return out;
}

}  // namespace swf
