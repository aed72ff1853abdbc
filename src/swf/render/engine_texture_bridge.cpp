/*
 * Builds player bitmaps from engine textures. There are four routes: uploading a decoded image,
 * making a named direct texture that the engine refills, taking an atlas entry's texture with its
 * declared size, and loading a shared texture file. Every route goes through wrap, so each returns
 * null without a render handler. decode_jpeg separately decodes JPEG bytes into a new RGB image.
 */
#include "swf/render/engine_texture_bridge.h"

#include <cstring>
#include <strings.h>

#include "render/JpegImage.h"
#include "render/Texture.h"
#include "render/TextureAtlas.h"
#include "swf/define/image.h"
#include "swf/render/render_handler.h"

namespace swf {

namespace {

// Bitmaps are made by the current render handler; without one (tools that
// only load) the loader keeps its placeholders.
bitmap_info* wrap(render::Texture* texture) {
  render_handler* handler = get_render_handler();
  if (!texture || !handler) return nullptr;
  return handler->make_bitmap_info(texture);
}

// Compares the text after the last dot, ignoring case. "photo.JPG" matches, but "a.jpg.png" does
// not.
bool is_jpeg_name(const char* file) {
  const char* dot = std::strrchr(file, '.');
  return dot && (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0);
}

// Images that are not RGBA count as opaque. For RGBA, each texel's fourth byte is checked, and the
// scan stops at the first value that is not 255.
bool every_texel_opaque(const image::image_base& img) {
  if (img.type != image::RGBA) return true;
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = img.scanline(y);
    for (int x = 0; x < img.width; ++x)
      if (row[4 * x + 3] != 255) return false;
  }
  return true;
}

}  // namespace

bitmap_info* engine_texture_bridge::make_bitmap_from_image(const image::image_base& img) {
  // The handler is checked before a texture is created.
  if (!get_render_handler()) return nullptr;
  render::Texture* texture = render::createDirectTexture();
  render::upload(texture, img.width, img.height, img.data, img.type == image::RGBA, false, img.pitch);
  bitmap_info* bitmap = wrap(texture);
  if (bitmap) bitmap->set_opaque(every_texel_opaque(img));
  return bitmap;
}

bitmap_info* engine_texture_bridge::make_named_texture_bitmap(const char* name) {
  if (!name || !get_render_handler()) return nullptr;
  render::Texture* texture = render::createDirectTexture();
  render::setTextureName(texture, name);   // unregisters any other of that name
  bitmap_info* bitmap = wrap(texture);
  if (bitmap) bitmap->set_dynamic(true);   // the engine replaces its contents at will
  return bitmap;
}

bitmap_info* engine_texture_bridge::find_atlas_bitmap(const char* file_name) {
  const render::AtlasEntry* entry = file_name ? render::findAtlasEntry(file_name) : nullptr;
  if (!entry || !get_render_handler()) return nullptr;
  // The atlas entry's texture file is loaded, as JPEG when its extension says so. The bitmap gets
  // the entry's width and height as its declared size, while get_width still reports the texture's
  // own size.
  bitmap_info* bitmap = wrap(render::getTexture(entry->textureFile, is_jpeg_name(entry->textureFile)));
  if (bitmap) bitmap->set_declared_size(float(entry->width), float(entry->height));
  return bitmap;
}

bitmap_info* engine_texture_bridge::shared_texture_bitmap(const char* file_name) {
  if (!file_name || !get_render_handler()) return nullptr;
  return wrap(render::getTexture(file_name, is_jpeg_name(file_name)));
}

image::image_base* engine_texture_bridge::decode_jpeg(const uint8_t* data, size_t size) {
  render::JpegImage jpeg;
  if (!render::decodeJpeg(data, size, jpeg)) return nullptr;
  image::image_base* img = image::create_rgb(jpeg.width, jpeg.height);
  // Copies width × 3 bytes per row, stepping through the decoded rows by jpeg.pitch. For example,
  // width 10 with pitch 32 copies 30 bytes from offsets 0, 32, 64 and so on.
  const size_t row = size_t(jpeg.width) * 3;
  for (int y = 0; y < jpeg.height; ++y)
    std::memcpy(img->scanline(y), jpeg.rows.data() + size_t(y) * jpeg.pitch, row);
  return img;
}

}  // namespace swf
