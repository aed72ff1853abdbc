/*
 * Widens a line strip of int16 twip points into a flat triangle list. Each segment becomes a quad
 * of the stroke's width, each interior point gets a join, and the two ends get caps, or the start
 * point gets one join when the strip closes on itself. Geometry is built in floats, and
 * triangle_writer clamps each vertex to the int16 range and appends it as an x, y pair. Round
 * joins and caps are fans of round_segments triangles. Output is appended to the caller's vector
 * and never cleared.
 */
#include "swf/render/stroke.h"

#include <cmath>

namespace swf {

namespace {

struct vec {
  float x = 0, y = 0;
};

vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y}; }
vec operator*(vec a, float s) { return {a.x * s, a.y * s}; }
float cross(vec a, vec b) { return a.x * b.y - a.y * b.x; }

vec unit(vec v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > 0 ? vec{v.x / len, v.y / len} : vec{};
}

vec left_normal(vec direction) { return {-direction.y, direction.x}; }

// A NaN fails both tests and becomes -32768. Other values truncate toward zero.
int16_t to_twips(float v) {
  if (!(v > -32768.0f)) return -32768;
  if (!(v < 32767.0f)) return 32767;
  return int16_t(v);
}

class triangle_writer {
 public:
  explicit triangle_writer(std::vector<int16_t>* out) : m_out(out) {}
  void triangle(vec a, vec b, vec c) {
    for (vec v : {a, b, c}) {
      m_out->push_back(to_twips(v.x));
      m_out->push_back(to_twips(v.y));
    }
  }
  void quad(vec a, vec b, vec c, vec d) {   // corners in order round the quad
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // A fan from the centre that starts at angle 0 and ends at angle 2π, so the last edge returns to
  // the start.
  void disc(vec centre, float radius, int segments) {
    const float step = 6.2831853f / float(segments);
    vec previous = centre + vec{radius, 0};
    for (int i = 1; i <= segments; ++i) {
      const vec next = centre + vec{radius * std::cos(step * float(i)), radius * std::sin(step * float(i))};
      triangle(centre, previous, next);
      previous = next;
    }
  }

 private:
  std::vector<int16_t>* m_out;
};

// The corner at p between the segment arriving along d1 and the one leaving
// along d2 (both unit vectors).
void add_join(triangle_writer& w, vec p, vec d1, vec d2, const stroke_style& s) {
  const float hw = s.half_width;
  if (s.join == 0) {
    w.disc(p, hw, s.round_segments);
    return;
  }
  // A positive cross product means a turn toward the left normal, so the gap between the quads
  // opens on the other side.
  const float turn = cross(d1, d2);
  if (turn == 0) return;   // straight on: the segments meet without a gap
  const float outer = turn > 0 ? -1.0f : 1.0f;   // the side the corner opens on
  const vec n1 = left_normal(d1) * (outer * hw), n2 = left_normal(d2) * (outer * hw);
  // This bevel fills the wedge between the two quads' outer corners; a miter adds a point beyond
  // it.
  w.triangle(p, p + n1, p + n2);
  if (s.join != 2) return;
  const vec mid = unit(n1 + n2);
  // cos_half is the cosine of half the angle between the normals, and 1 / cos_half is the miter
  // length over half the width. A right-angle turn gives about 0.707 and 1.414, which is within
  // the default limit of 3.
  const float cos_half = (mid.x * n1.x + mid.y * n1.y) / hw;
  if (!(cos_half > 0) || 1.0f / cos_half > s.miter_limit) return;   // past the limit: bevelled
  const vec tip = p + mid * (hw / cos_half);
  w.triangle(p + n1, tip, p + n2);
}

// A cap at end point p of a strip whose end segment points along d, away
// from the strip.
void add_cap(triangle_writer& w, vec p, vec d, int cap, const stroke_style& s) {
  const float hw = s.half_width;
  // Cap 1 draws nothing. A square cap reaches half the width past the end point.
  if (cap == 0) {
    w.disc(p, hw, s.round_segments);
  } else if (cap == 2) {
    const vec n = left_normal(d) * hw, ahead = d * hw;
    w.quad(p + n, p + n + ahead, p - n + ahead, p - n);
  }
}

}  // namespace

void stroke_line_strip(const int16_t* coords, int count, const stroke_style& style, std::vector<int16_t>* out) {
  if (!coords || count <= 0 || !(style.half_width > 0)) return;
  std::vector<vec> pts;
  for (int i = 0; i < count; ++i) {
    const vec p{float(coords[2 * i]), float(coords[2 * i + 1])};
    if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
  }
  triangle_writer w(out);
  if (pts.size() == 1) {   // a dot: a disc or a square of the line's width
    const float hw = style.half_width;
    if (style.start_cap == 0) w.disc(pts[0], hw, style.round_segments);
    else if (style.start_cap == 2) w.quad(pts[0] + vec{-hw, -hw}, pts[0] + vec{hw, -hw}, pts[0] + vec{hw, hw}, pts[0] + vec{-hw, hw});
    return;
  }
  const size_t n = pts.size();
  // Example: A, B, C, A gives n = 4 and closes, so the C-A and A-B segments are joined at A
  // instead of capped.
  const bool closed = n > 2 && !style.no_close && pts.front().x == pts.back().x && pts.front().y == pts.back().y;
  for (size_t i = 0; i + 1 < n; ++i) {
    const vec d = unit(pts[i + 1] - pts[i]);
    const vec offset = left_normal(d) * style.half_width;
    w.quad(pts[i] + offset, pts[i + 1] + offset, pts[i + 1] - offset, pts[i] - offset);
    if (i + 2 < n) add_join(w, pts[i + 1], d, unit(pts[i + 2] - pts[i + 1]), style);
  }
  if (closed) {
    add_join(w, pts[0], unit(pts[n - 1] - pts[n - 2]), unit(pts[1] - pts[0]), style);
    return;
  }
  // The start cap faces backwards, from the second point through the first.
  add_cap(w, pts[0], unit(pts[0] - pts[1]), style.start_cap, style);
  add_cap(w, pts[n - 1], unit(pts[n - 1] - pts[n - 2]), style.end_cap, style);
}

}  // namespace swf
