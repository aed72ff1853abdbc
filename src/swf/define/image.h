// Image buffers handed to the engine's texture upload.
#pragma once
#include <cstdint>

namespace swf::image {

enum image_type { RGB = 1, RGBA = 2, ALPHA = 3 };

struct image_base {
  image_type type;
  uint8_t*   data = nullptr;
  int        width = 0;
  int        height = 0;
  int        pitch = 0;

  image_base(image_type t, int w, int h, int row_bytes);
  ~image_base();
  image_base(const image_base&) = delete;
  image_base& operator=(const image_base&) = delete;
  uint8_t* scanline(int y) { return data + y * pitch; }
  const uint8_t* scanline(int y) const { return data + y * pitch; }
};

// rgb rows are padded to a multiple of 4 bytes; rgba and alpha are packed.
image_base* create_rgb(int width, int height);
image_base* create_rgba(int width, int height);   // bytes B, G, R, A
image_base* create_alpha(int width, int height);

}  // namespace swf::image
