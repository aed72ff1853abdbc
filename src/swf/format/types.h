// Value types shared by loading, display and rendering: colours, rectangles,
// affine matrices and colour transforms, all in twips where they are spatial.
#pragma once
#include <cstdint>

namespace swf {

class swf_stream;

struct point {
  float x = 0, y = 0;
  point() = default;
  point(float px, float py) : x(px), y(py) {}
  bool operator==(const point& o) const { return x == o.x && y == o.y; }
};

struct rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  rgba() = default;
  rgba(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
  bool operator==(const rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

  void read_rgb(swf_stream* in);    // alpha becomes 255
  void read_rgba(swf_stream* in);
  void read(swf_stream* in, int tag_type);   // RGBA from DefineShape3 (32) on
  void print() const;                        // parse trace line "rgba: r g b a"
  void set_lerp(const rgba& a, const rgba& b, float t);
};

struct rect {
  float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  rect() = default;
  rect(float x0, float x1, float y0, float y1) { set(x0, x1, y0, y1); }
  void set(float x0, float x1, float y0, float y1);   // non-finite values become 0
  void read(swf_stream* in);
  void print() const;                                  // parse trace line, in pixels
  bool point_test(float x, float y) const;
  float width() const { return x_max - x_min; }
  float height() const { return y_max - y_min; }
  void set_lerp(const rect& a, const rect& b, float t);
};

struct matrix {
  // row 0 = (a, b, tx), row 1 = (c, d, ty): (x, y) -> (a x + b y + tx, c x + d y + ty)
  float m[2][3] = {{1, 0, 0}, {0, 1, 0}};

  void set_identity();
  bool is_identity() const;
  void read(swf_stream* in);
  void concatenate(const matrix& m);           // this = this * m
  void concatenate_translation(float tx, float ty);
  void concatenate_scale(float s);
  void set_inverse(const matrix& m);
  void set_lerp(const matrix& a, const matrix& b, float t);
  point transform(const point& p) const;
  float get_x_scale() const;
  float get_y_scale() const;
  float get_max_scale() const;
  // Unsigned axis scales and the x axis' angle (radians), as clip
  // properties and the engine's elements read them; set_scale_rotation
  // rebuilds the 2 x 2 part from them and keeps the translation.
  float get_axis_x_scale() const;
  float get_axis_y_scale() const;
  float get_rotation() const;
  void  set_scale_rotation(float x_scale, float y_scale, float angle);
  float determinant() const;
  bool operator==(const matrix& o) const;
};

struct color_transform {
  // [channel][0] multiplier, [channel][1] addend (0..255 units); r, g, b, a
  float m[4][2] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};

  void set_identity();
  void read_rgb(swf_stream* in);    // CXFORM
  void read_rgba(swf_stream* in);   // CXFORMWITHALPHA
  rgba transform(const rgba& c) const;
  void concatenate(const color_transform& c);
  void clamp();
};
using cxform = color_transform;

}  // namespace swf
