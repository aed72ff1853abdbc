// Bitmap characters: one bitmap_info each, kept by the movie in their own
// dictionary for bitmap fills and placeable like any character.
#pragma once
#include "swf/define/bitmap_info.h"
#include "swf/define/character_def.h"

namespace swf {

class movie_definition_sub;

class bitmap_character_def : public character_def {
 public:
  virtual bitmap_info* get_bitmap_info() const = 0;
  const char* kind_name() const override { return "bitmap"; }
};

class bitmap_character : public bitmap_character_def {
 public:
  explicit bitmap_character(bitmap_info* bi) : m_bitmap_info(bi) {}
  bitmap_info* get_bitmap_info() const override { return m_bitmap_info.get(); }
  rect get_bound() const override;
  bool point_test_local(float x, float y) override { return get_bound().point_test(x, y); }

 private:
  gc_ptr<bitmap_info> m_bitmap_info;
};

// Loaders of the bitmap tags.
void define_bits_lossless_loader(swf_stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg_loader(swf_stream* in, int tag_type, movie_definition_sub* m);

namespace image { struct image_base; }
// Decodes the zlib part of a DefineBitsLossless(2) tag into an image (null
// when the format is unknown or the image is larger than its data allows).
image::image_base* read_lossless_image(swf_stream* in, int tag_type, int format, int width, int height);

}  // namespace swf
