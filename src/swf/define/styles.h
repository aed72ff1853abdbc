// Fill and line styles of shapes and morphs.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/base/ref_counted.h"
#include "swf/format/types.h"

namespace swf {

class bitmap_character_def;
class bitmap_info;
class movie_definition_sub;
class swf_stream;
namespace image { struct image_base; }

// Type byte values of a fill style record. is_bitmap accepts the range 0x40 to 0x43, which takes
// in all four bitmap kinds, tiled or clipped, hard or not.
enum fill_type {
  FILL_SOLID = 0x00,
  FILL_LINEAR_GRADIENT = 0x10,
  FILL_RADIAL_GRADIENT = 0x12,
  FILL_FOCAL_GRADIENT = 0x13,
  FILL_TILED_BITMAP = 0x40,
  FILL_CLIPPED_BITMAP = 0x41,
  FILL_TILED_BITMAP_HARD = 0x42,
  FILL_CLIPPED_BITMAP_HARD = 0x43,
};

// One gradient stop. The ratio is 8-bit, so it runs from 0 to 255, and it is paired with the
// colour used at that point.
struct gradient_record {
  uint8_t m_ratio = 0;
  rgba m_color;
};

// Has only a virtual destructor, so a derived style can be deleted through a base pointer.
class base_fill_style {
 public:
  virtual ~base_fill_style() = default;
};

class fill_style : public base_fill_style {
 public:
  fill_style();
  ~fill_style() override;
  // Copying is declared by hand next to the out-of-line destructor because the style holds gc_ptr
  // references to a gradient bitmap and a bitmap character.
  fill_style(const fill_style& o);
  fill_style& operator=(const fill_style& o);

  void read(swf_stream* in, int tag_type, movie_definition_sub* m);
  // Reads the start and end halves of a morph fill style.
  static void read_morph(swf_stream* in, int tag_type, movie_definition_sub* m, fill_style* start, fill_style* end);

  rgba sample_gradient(int ratio) const;
  image::image_base* create_gradient_image() const;   // null for non-gradients
  void set_lerp(const fill_style& a, const fill_style& b, float t);
  bool is_gradient() const { return m_type == FILL_LINEAR_GRADIENT || m_type == FILL_RADIAL_GRADIENT; }
  // True for 0x40, 0x41, 0x42 and 0x43. Solid fills and gradient types fall outside the range.
  bool is_bitmap() const { return m_type >= FILL_TILED_BITMAP && m_type <= FILL_CLIPPED_BITMAP_HARD; }

  // Kept as an int holding a fill_type value. A default-built style is therefore a solid fill that
  // uses m_color.
  int m_type = FILL_SOLID;
  rgba m_color;
  matrix m_gradient_matrix;
  // Gradient stops in the order they were read. sample_gradient looks up a ratio in them.
  array<gradient_record> m_gradients;
  gc_ptr<bitmap_info> m_gradient_bitmap_info;
  gc_ptr<bitmap_character_def> m_bitmap_character;
  matrix m_bitmap_matrix;
  matrix m_file_matrix;   // the gradient or bitmap matrix as the file gives it

 private:
  void read_gradient(swf_stream* in, int tag_type, const matrix& file_matrix);
  void set_gradient_matrix(const matrix& file_matrix);
  void make_gradient_bitmap(movie_definition_sub* m);
  void set_bitmap(movie_definition_sub* m, int id, const matrix& file_matrix);
  void set_bitmap_matrix(const matrix& file_matrix);
};

class base_line_style {
 public:
  virtual ~base_line_style() = default;
};

class line_style : public base_line_style {
 public:
  void read(swf_stream* in, int tag_type, movie_definition_sub* m);
  static void read_morph(swf_stream* in, int tag_type, movie_definition_sub* m, line_style* start, line_style* end);
  void set_lerp(const line_style& a, const line_style& b, float t);

  // Unsigned 16-bit, so the width ranges from 0 to 65535.
  uint16_t m_width = 0;
  rgba m_color;
  // LINESTYLE2 (DefineShape4, DefineMorphShape2) fields.
  int m_start_cap = 0;
  int m_join = 0;
  bool m_has_fill = false;
  bool m_no_hscale = false;
  bool m_no_vscale = false;
  bool m_pixel_hinting = false;
  bool m_no_close = false;
  int m_end_cap = 0;
  float m_miter_limit = 0;
  // The fill that goes with a LINESTYLE2 record. It is next to m_has_fill, which is read from the
  // same flags.
  fill_style m_fill;

 private:
  // Reads the LINESTYLE2 cap, join and scaling flags that come before the optional miter limit and
  // fill.
  void read_style2_flags(swf_stream* in);
};

// Style array counts: an 8-bit count where 255 announces a 16-bit one.
int read_style_count(swf_stream* in, bool allow_extended);

}  // namespace swf
