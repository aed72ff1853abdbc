// Even-odd triangulation of a set of closed contours.
//
// Method: a sweep over the y axis cuts the plane into horizontal slabs at
// every vertex and at every crossing of two edges. Inside a slab no edges
// cross, so the edges are totally ordered by x and the even-odd interior is
// the space between edge 0 and 1, 2 and 3, and so on. Each such span is a
// trapezoid; a trapezoid keeps growing downwards while the same two edges
// bound it, and becomes two triangles when it ends.
//
// Why this and not ear clipping or a monotone decomposition: the sweep needs
// no contour topology at all, only the edge list. Self-touching and
// self-crossing contours, holes that touch the outline, duplicate points,
// collinear runs and zero-length edges are all plain cases for it, and there
// is no failure mode that needs a fallback. Every loop is bounded by the
// number of vertex rows plus the number of edge pairs.
#pragma once
#include <cstdint>
#include <vector>

namespace swf::tesselate {

struct tess_point {
  float x = 0, y = 0;
};

class triangulator {
 public:
  // Adds a closed contour of n points (the closing edge from the last point
  // back to the first is implied). Points that are not finite are skipped.
  void add_contour(const tess_point* pts, int n);

  // Appends the triangles of the even-odd interior of every contour added
  // since the last clear(), six floats (x0 y0 x1 y1 x2 y2) per triangle.
  // Returns the number of triangles appended.
  int triangulate(std::vector<float>& out);

  void clear();

 private:
  struct edge {
    double x0, y0, x1, y1;   // y0 < y1
    double slope;            // dx / dy
    double xmin, xmax;
    double x_at(double y) const;
  };
  struct trapezoid {
    int left, right;
    double y_top;
    bool seen;
  };

  void add_edge(const tess_point& a, const tess_point& b);
  void insert_active(int e, double y);
  void sort_active_mid(double y);
  double close_slab(double y, double y_limit);
  static double crossing(const edge& a, const edge& b);
  void update_trapezoids(double y);
  void emit(const trapezoid& t, double y_bottom);

  std::vector<edge> m_edges;
  std::vector<int> m_active;
  std::vector<double> m_keys;
  std::vector<double> m_rows;
  std::vector<trapezoid> m_open, m_next_open;
  std::vector<int> m_open_of_left;
  std::vector<float>* m_out = nullptr;
  int m_triangles = 0;
  long m_crossings_left = 0;
};

}  // namespace swf::tesselate
