// Bitmaps of the player and the bridge to the engine's textures.
//
// A bitmap_info wraps one engine texture. Loading makes bitmaps through the
// texture_bridge; while none is installed (tools, tests, headless runs) every
// bitmap is an empty placeholder of size 0 x 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "swf/base/ref_counted.h"

namespace swf {

namespace image { struct image_base; }

class bitmap_info : public ref_counted {
 public:
  virtual void  bind() {}
  virtual int   get_width() const { return 0; }
  virtual int   get_height() const { return 0; }
  virtual void* get_data() const { return nullptr; }
  virtual float get_declared_width() const { return 0.0f; }
  virtual float get_declared_height() const { return 0.0f; }
  virtual void  set_declared_size(float width, float height) {}
  virtual void  set_dynamic(bool on) {}
  // Whether every texel is fully opaque (what an additive pass needs to be
  // exact). Bitmaps of unknown content count as opaque.
  virtual bool  is_opaque() const { return true; }
  virtual void  set_opaque(bool on) {}
};

// What loading needs from the engine's textures and the render handler.
class texture_bridge {
 public:
  virtual ~texture_bridge() = default;
  // Uploads the image into a new texture (rgba images as BGRA with alpha,
  // rgb without) and wraps it.
  virtual bitmap_info* make_bitmap_from_image(const image::image_base& img) = 0;
  // An empty texture registered under name (replacing any of that name),
  // wrapped as a dynamic bitmap: the engine fills it later.
  virtual bitmap_info* make_named_texture_bitmap(const char* name) = 0;
  // The texture-atlas catalogue entry for file_name, or null when there is
  // none. The bitmap's declared size is the entry's size.
  virtual bitmap_info* find_atlas_bitmap(const char* file_name) = 0;
  // The texture file loaded once and shared.
  virtual bitmap_info* shared_texture_bitmap(const char* file_name) = 0;
  // Complete JPEG data (SOI to EOI) decoded to an rgb image, or null when
  // it does not decode.
  virtual image::image_base* decode_jpeg(const uint8_t* data, size_t size) { return nullptr; }
};

void set_texture_bridge(texture_bridge* bridge);
texture_bridge* get_texture_bridge();

// Helpers that fall back to placeholders without a bridge.
bitmap_info* make_bitmap_from_image(const image::image_base& img);
bitmap_info* make_named_texture_bitmap(const char* name);
bitmap_info* find_atlas_bitmap(const char* file_name);   // null when absent
bitmap_info* shared_texture_bitmap(const char* file_name);
image::image_base* decode_jpeg(const uint8_t* data, size_t size);   // null without a bridge

}  // namespace swf
