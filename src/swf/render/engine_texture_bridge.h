// Bitmaps of loaded movies as engine textures: decoded images become direct
// textures, ImportAssets2 binds named, atlas and shared textures.
#pragma once

#include "swf/define/bitmap_info.h"

namespace swf {

class engine_texture_bridge : public texture_bridge {
 public:
  bitmap_info* make_bitmap_from_image(const image::image_base& img) override;
  bitmap_info* make_named_texture_bitmap(const char* name) override;
  bitmap_info* find_atlas_bitmap(const char* file_name) override;
  bitmap_info* shared_texture_bitmap(const char* file_name) override;
  image::image_base* decode_jpeg(const uint8_t* data, size_t size) override;
};

}  // namespace swf
