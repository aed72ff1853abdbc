/*
 * Holds the single process-wide texture bridge and routes bitmap creation through it. An empty
 * bitmap_info is substituted when no bridge is set or the bridge returns null.
 */
#include "swf/define/bitmap_info.h"

namespace swf {
namespace {
// Null until set_texture_bridge is called; the bridge is not deleted here.
texture_bridge* s_bridge = nullptr;
}

void set_texture_bridge(texture_bridge* bridge) { s_bridge = bridge; }
texture_bridge* get_texture_bridge() { return s_bridge; }

bitmap_info* make_bitmap_from_image(const image::image_base& img) {
  bitmap_info* bi = s_bridge ? s_bridge->make_bitmap_from_image(img) : nullptr;
  return bi ? bi : new bitmap_info;
}

bitmap_info* make_named_texture_bitmap(const char* name) {
  bitmap_info* bi = s_bridge ? s_bridge->make_named_texture_bitmap(name) : nullptr;
  if (!bi) bi = new bitmap_info;
  // Marked dynamic even when the placeholder is used.
  bi->set_dynamic(true);
  return bi;
}

bitmap_info* find_atlas_bitmap(const char* file_name) {
  return s_bridge ? s_bridge->find_atlas_bitmap(file_name) : nullptr;
}

bitmap_info* shared_texture_bitmap(const char* file_name) {
  bitmap_info* bi = s_bridge ? s_bridge->shared_texture_bitmap(file_name) : nullptr;
  return bi ? bi : new bitmap_info;
}

image::image_base* decode_jpeg(const uint8_t* data, size_t size) {
  // Null or empty data returns null without calling the bridge.
  return s_bridge && data && size ? s_bridge->decode_jpeg(data, size) : nullptr;
}

}  // namespace swf
