/*
 * Implements the value types' reading and arithmetic. The read functions pull bit-packed SWF
 * records through swf_stream, aligning first. They turn 16.16 fixed scale and rotate fields and
 * 8.8 colour multipliers into floats, while positions stay in twips. Interpolation, matrix
 * concatenation and inversion, and colour transforms all work on these floats, with rect::set and
 * the inverse guarding against non-finite values.
 */
#include "swf/format/types.h"

#include <cmath>

#include "swf/base/log.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {
namespace {

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Clamps before the cast because converting a float outside 0..255 to uint8_t is undefined; the
// cast truncates, so lerping 0 to 255 at t 0.5 gives 127.
uint8_t lerp_byte(uint8_t a, uint8_t b, float t) {
  float v = lerp(float(a), float(b), t);
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return uint8_t(v);
}

}  // namespace

void rgba::read_rgb(swf_stream* in) {
  r = in->read_u8();
  g = in->read_u8();
  b = in->read_u8();
  a = 255;
}

void rgba::read_rgba(swf_stream* in) {
  read_rgb(in);
  a = in->read_u8();
}

void rgba::read(swf_stream* in, int tag_type) {
  // Codes up to 22 carry three bytes with alpha forced to 255; higher codes carry four.
  if (tag_type <= 22) read_rgb(in);
  else read_rgba(in);
}

void rgba::print() const { SWF_TRACE_PARSE("rgba: %d %d %d %d\n", r, g, b, a); }

void rgba::set_lerp(const rgba& x, const rgba& y, float t) {
  r = lerp_byte(x.r, y.r, t);
  g = lerp_byte(x.g, y.g, t);
  b = lerp_byte(x.b, y.b, t);
  a = lerp_byte(x.a, y.a, t);
}

void rect::set(float x0, float x1, float y0, float y1) {
  x_min = finite_or_zero(x0);
  x_max = finite_or_zero(x1);
  y_min = finite_or_zero(y0);
  y_max = finite_or_zero(y1);
}

void rect::read(swf_stream* in) {
  in->align();
  // A 5-bit width is shared by all four signed coordinates in twips; a width of 0 reads each as 0.
  int nbits = int(in->read_uint(5));
  float x0 = float(in->read_sint(nbits));
  float x1 = float(in->read_sint(nbits));
  float y0 = float(in->read_sint(nbits));
  float y1 = float(in->read_sint(nbits));
  set(x0, x1, y0, y1);
}

void rect::print() const {
  SWF_TRACE_PARSE("xmin = %g, ymin = %g, xmax = %g, ymax = %g\n", x_min / 20.0, y_min / 20.0,
                  x_max / 20.0, y_max / 20.0);
}

bool rect::point_test(float x, float y) const {
  return x >= x_min && x <= x_max && y >= y_min && y <= y_max;
}

void rect::set_lerp(const rect& a, const rect& b, float t) {
  set(lerp(a.x_min, b.x_min, t), lerp(a.x_max, b.x_max, t), lerp(a.y_min, b.y_min, t),
      lerp(a.y_max, b.y_max, t));
}

void matrix::set_identity() { *this = matrix(); }

bool matrix::is_identity() const { return *this == matrix(); }

bool matrix::operator==(const matrix& o) const {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      if (m[r][c] != o.m[r][c]) return false;
  return true;
}

void matrix::read(swf_stream* in) {
  in->align();
  set_identity();
  if (in->read_bit()) {   // has scale
    int nbits = int(in->read_uint(5));
    // Scale values are 16.16 fixed point, so 0x10000 reads as 1.0.
    m[0][0] = float(in->read_sint(nbits) / 65536.0);
    m[1][1] = float(in->read_sint(nbits) / 65536.0);
  }
  if (in->read_bit()) {   // has rotate/skew
    int nbits = int(in->read_uint(5));
    m[1][0] = float(in->read_sint(nbits) / 65536.0);   // RotateSkew0
    m[0][1] = float(in->read_sint(nbits) / 65536.0);   // RotateSkew1
  }
  int nbits = int(in->read_uint(5));
  // Translation is read in whole twips, unscaled.
  m[0][2] = float(in->read_sint(nbits));
  m[1][2] = float(in->read_sint(nbits));
}

void matrix::concatenate(const matrix& o) {
  matrix t;
  // Composes so that transforming by the result equals transforming by o and then by this; o is
  // applied first.
  t.m[0][0] = m[0][0] * o.m[0][0] + m[0][1] * o.m[1][0];
  t.m[1][0] = m[1][0] * o.m[0][0] + m[1][1] * o.m[1][0];
  t.m[0][1] = m[0][0] * o.m[0][1] + m[0][1] * o.m[1][1];
  t.m[1][1] = m[1][0] * o.m[0][1] + m[1][1] * o.m[1][1];
  t.m[0][2] = m[0][0] * o.m[0][2] + m[0][1] * o.m[1][2] + m[0][2];
  t.m[1][2] = m[1][0] * o.m[0][2] + m[1][1] * o.m[1][2] + m[1][2];
  *this = t;
}

void matrix::concatenate_translation(float tx, float ty) {
  // Moves the origin in this matrix's local space: the offset passes through the 2 x 2 part before
  // being added.
  m[0][2] += m[0][0] * tx + m[0][1] * ty;
  m[1][2] += m[1][0] * tx + m[1][1] * ty;
}

void matrix::concatenate_scale(float s) {
  m[0][0] *= s;
  m[0][1] *= s;
  m[1][0] *= s;
  m[1][1] *= s;
}

float matrix::determinant() const { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }

void matrix::set_inverse(const matrix& o) {
  float det = o.determinant();
  if (det == 0.0f || !std::isfinite(det)) {
    // A degenerate transform has no inverse; keep only the translation back.
    set_identity();
    m[0][2] = -o.m[0][2];
    m[1][2] = -o.m[1][2];
    return;
  }
  // Uses the 2 x 2 adjugate over the determinant; the translation is the negated
  // inverse-transformed original translation, so the result maps o's image of the origin back to
  // 0.
  float inv = 1.0f / det;
  matrix t;
  t.m[0][0] = o.m[1][1] * inv;
  t.m[1][1] = o.m[0][0] * inv;
  t.m[0][1] = -o.m[0][1] * inv;
  t.m[1][0] = -o.m[1][0] * inv;
  t.m[0][2] = -(t.m[0][0] * o.m[0][2] + t.m[0][1] * o.m[1][2]);
  t.m[1][2] = -(t.m[1][0] * o.m[0][2] + t.m[1][1] * o.m[1][2]);
  *this = t;
}

void matrix::set_lerp(const matrix& a, const matrix& b, float t) {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = lerp(a.m[r][c], b.m[r][c], t);
}

point matrix::transform(const point& p) const {
  return point(m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
}

float matrix::get_x_scale() const {
  float s = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0]);
  // The x scale takes the determinant's sign, so a mirrored matrix reports a negative x scale
  // while the y scale stays positive.
  return determinant() < 0 ? -s : s;
}

float matrix::get_y_scale() const { return std::sqrt(m[1][1] * m[1][1] + m[0][1] * m[0][1]); }

float matrix::get_axis_x_scale() const { return std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0]); }
float matrix::get_axis_y_scale() const { return std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]); }
float matrix::get_rotation() const { return std::atan2(m[1][0], m[0][0]); }

void matrix::set_scale_rotation(float x_scale, float y_scale, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  m[0][0] = x_scale * c;
  m[1][0] = x_scale * s;
  m[0][1] = -y_scale * s;
  m[1][1] = y_scale * c;
}

// Uses the longer row, not column, length: e.g. rows (3, 0) and (0, 4) give 4.
float matrix::get_max_scale() const {
  float r0 = m[0][0] * m[0][0] + m[0][1] * m[0][1];
  float r1 = m[1][0] * m[1][0] + m[1][1] * m[1][1];
  return std::sqrt(r0 > r1 ? r0 : r1);
}

void color_transform::set_identity() { *this = color_transform(); }

static void read_cxform(color_transform* cx, swf_stream* in, int channels) {
  in->align();
  bool has_add = in->read_bit();
  bool has_mult = in->read_bit();
  int nbits = int(in->read_uint(4));
  if (has_mult)
    for (int i = 0; i < channels; ++i) cx->m[i][0] = float(in->read_sint(nbits) / 256.0);
  if (has_add)
    for (int i = 0; i < channels; ++i) cx->m[i][1] = float(in->read_sint(nbits));
}

void color_transform::read_rgb(swf_stream* in) {
  set_identity();
  read_cxform(this, in, 3);
}

void color_transform::read_rgba(swf_stream* in) {
  set_identity();
  read_cxform(this, in, 4);
}

rgba color_transform::transform(const rgba& c) const {
  auto channel = [this](int i, uint8_t v) {
    float f = v * m[i][0] + m[i][1];
    // Written as !(f > 0) so that a NaN result also becomes 0.
    if (!(f > 0)) f = 0;
    if (f > 255) f = 255;
    return uint8_t(f);
  };
  return rgba(channel(0, c.r), channel(1, c.g), channel(2, c.b), channel(3, c.a));
}

void color_transform::concatenate(const color_transform& c) {
  // Applies c first: this(c(v)) = m0 * (c0 * v + c1) + m1, giving addend m1 + m0 * c1 and
  // multiplier m0 * c0; the addend must be updated before the multiplier changes.
  for (int i = 0; i < 4; ++i) {
    m[i][1] += m[i][0] * c.m[i][1];
    m[i][0] *= c.m[i][0];
  }
}

void color_transform::clamp() {
  for (auto& ch : m) {
    // Non-finite values become 0 before clamping multipliers to 0..1 and addends to -255..255.
    float mul = std::isfinite(ch[0]) ? ch[0] : 0.0f;
    float add = std::isfinite(ch[1]) ? ch[1] : 0.0f;
    ch[0] = mul < 0 ? 0 : (mul > 1 ? 1 : mul);
    ch[1] = add < -255 ? -255 : (add > 255 ? 255 : add);
  }
}

}  // namespace swf
