/*
 * Allocates an image's zeroed pixel buffer of pitch times height bytes, owned and freed by
 * image_base. The create functions pick the pitch for each type.
 */
#include "swf/define/image.h"

#include <cstdlib>

namespace swf::image {

image_base::image_base(image_type t, int w, int h, int row_bytes)
    : type(t), width(w < 0 ? 0 : w), height(h < 0 ? 0 : h), pitch(row_bytes) {
  size_t bytes = size_t(pitch) * size_t(height);
  // Negative sizes were clamped to 0, and at least one byte is allocated.
  data = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
}

image_base::~image_base() { std::free(data); }

image_base* create_rgb(int width, int height) {
  // Width 5 gives (15 + 3) & ~3 = 16 bytes per row.
  return new image_base(RGB, width, height, (3 * width + 3) & ~3);
}

image_base* create_rgba(int width, int height) { return new image_base(RGBA, width, height, 4 * width); }

image_base* create_alpha(int width, int height) { return new image_base(ALPHA, width, height, width); }

}  // namespace swf::image
