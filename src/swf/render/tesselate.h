// Shape tessellation: outlines in, triangle lists and line strips out.
//
// A shape feeds its paths (fill styles on either side, an optional line
// style, a start point and straight or quadratic edges, all in twips) into a
// path_tessellator. Curves are flattened to the requested tolerance, every
// fill is moved onto the fill-1 side, open pieces of the same fill are joined
// end to start, and each fill's closed contours are triangulated together by
// their even-odd interior. Output goes to a mesh_accepter. Paths that never
// close are not filled; their line strips are still delivered.
//
// The free functions at the bottom drive one process-wide path_tessellator,
// so only one shape may be tessellated at a time through them.
#pragma once
#include <cstddef>
#include <vector>

#include "swf/render/triangulate.h"

namespace swf {

namespace tesselate_new {

// Receiver of tessellation output (the mesh-set builder).
class mesh_accepter {
 public:
  virtual ~mesh_accepter() = default;
  virtual void begin_trilist(int fill_style, int triangle_count) = 0;
  // Six floats per triangle; vertex_count = 3 x triangles.
  virtual void accept_trilist_batch(const float* coords, int vertex_count) = 0;
  virtual void end_trilist() = 0;
  virtual void accept_line_strip(int line_style, const float* coords, int point_count) = 0;
  virtual void end_shape() = 0;
};

}  // namespace tesselate_new

namespace tesselate {

// Anything that can be tessellated (shapes, morphs, canvases).
class tesselating_shape {
 public:
  virtual ~tesselating_shape() = default;
  virtual void tesselate(float tolerance, tesselate_new::mesh_accepter* accepter) const = 0;
};

// Subdivision depth limit of one curve (at most 2^12 segments). Float
// rounding can keep a tiny curve from ever looking flat, so the halving
// needs a floor.
constexpr int k_max_curve_depth = 12;

class path_tessellator {
 public:
  // Starts a shape; a tolerance of 0 or less (or not a number) becomes 1.
  void begin_shape(tesselate_new::mesh_accepter* accepter, float tolerance);
  // Style indices are 0-based; negative means none.
  void begin_path(int fill0, int fill1, int line, float x, float y);
  void add_line_segment(float x, float y);
  void add_curve_segment(float cx, float cy, float ax, float ay);
  // Hands the finished path's points to the accepter as a line strip when
  // it has a line style and at least two points.
  void end_path();
  // Normalises, joins and triangulates the fills, then ends the shape at
  // the accepter and forgets the paths.
  void end_shape();

  float tolerance() const { return m_tolerance; }

 private:
  struct path {
    int fill0 = -1, fill1 = -1, line = -1;
    bool closed = false, used = false;
    std::vector<tess_point> pts;
  };

  void flatten(tess_point p0, tess_point p1, tess_point p2, int depth);
  void normalise_fills();
  void join_paths();
  void close_open_fills();
  bool try_join(std::size_t i);
  void triangulate_fills();

  tesselate_new::mesh_accepter* m_accepter = nullptr;
  float m_tolerance = 1.0f;
  tess_point m_pen;
  bool m_in_path = false;
  std::vector<path> m_paths;
  triangulator m_triangulator;
  std::vector<float> m_triangles;
  std::vector<float> m_scratch;
};

// The process-wide tessellator used by shapes.
path_tessellator& shared_tessellator();
void begin_shape(tesselate_new::mesh_accepter* accepter, float tolerance);
void begin_path(int fill0, int fill1, int line, float x, float y);
void add_line_segment(float x, float y);
void add_curve_segment(float cx, float cy, float ax, float ay);
void end_path();
void end_shape();

}  // namespace tesselate
}  // namespace swf
