// Helpers shared by the tessellation tests: a recording accepter and
// geometric checks of triangle coverage against the even-odd rule.
#pragma once
#include <cmath>
#include <vector>

#include "swf/render/tesselate.h"

namespace swf::tesselate::testing {

using contour = std::vector<tess_point>;

// One entry per begin_trilist: the style, the triangle count declared up front, and every batch's
// x, y floats appended in order.
struct recorded_trilist {
  int style;
  int declared_triangles;
  std::vector<float> coords;
};
struct recorded_strip {
  int style;
  std::vector<float> coords;
};

class recording_accepter : public tesselate_new::mesh_accepter {
 public:
  std::vector<recorded_trilist> trilists;
  std::vector<recorded_strip> strips;
  int shapes_ended = 0;

  void begin_trilist(int style, int n) override { trilists.push_back({style, n, {}}); }
  // Batches go to the most recently begun list, so they must arrive between its begin_trilist and
  // the next one.
  void accept_trilist_batch(const float* c, int vertex_count) override {
    trilists.back().coords.insert(trilists.back().coords.end(), c, c + vertex_count * 2);
  }
  void end_trilist() override {}
  // n points are stored as 2n floats, alongside their style.
  void accept_line_strip(int style, const float* c, int n) override {
    strips.push_back({style, std::vector<float>(c, c + n * 2)});
  }
  void end_shape() override { ++shapes_ended; }

  // Returns the first list with that style, or nullptr when there is none.
  const recorded_trilist* find(int style) const {
    for (const auto& t : trilists)
      if (t.style == style) return &t;
    return nullptr;
  }
};

// Half the absolute cross product per triangle, so winding does not matter. For example (0,0),
// (2,0), (0,2) gives 4 × 0.5 = 2. A trailing partial triangle is ignored.
inline double triangles_area(const std::vector<float>& t) {
  double sum = 0;
  for (size_t i = 0; i + 5 < t.size(); i += 6) {
    double a = (double(t[i + 2]) - t[i]) * (double(t[i + 5]) - t[i + 1]) -
               (double(t[i + 4]) - t[i]) * (double(t[i + 3]) - t[i + 1]);
    sum += std::fabs(a) * 0.5;
  }
  return sum;
}

// How many triangles contain (x, y) strictly inside.
inline int coverage_at(const std::vector<float>& t, double x, double y) {
  int n = 0;
  for (size_t i = 0; i + 5 < t.size(); i += 6) {
    double d[3];
    for (int k = 0; k < 3; ++k) {
      double ax = t[i + 2 * k], ay = t[i + 2 * k + 1];
      double bx = t[i + (2 * k + 2) % 6], by = t[i + (2 * k + 3) % 6];
      d[k] = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    }
    if ((d[0] > 0 && d[1] > 0 && d[2] > 0) || (d[0] < 0 && d[1] < 0 && d[2] < 0)) ++n;
  }
  return n;
}

// Even-odd inside test over all contours (crossing count).
inline bool even_odd_inside(const std::vector<contour>& cs, double x, double y) {
  bool inside = false;
  for (const contour& c : cs) {
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
      double yi = c[i].y, yj = c[j].y;
      if ((yi > y) != (yj > y)) {
        double xc = c[i].x + (y - yi) / (yj - yi) * (double(c[j].x) - c[i].x);
        if (x < xc) inside = !inside;
      }
    }
  }
  return inside;
}

}  // namespace swf::tesselate::testing
