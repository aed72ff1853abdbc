// Building mesh sets (the mesh types and their cache-file record live with
// the shape definitions in swf/mesh_set.h) and the rule that picks or builds
// the set a shape is drawn with.
//
// Coordinates are truncated toward zero. Values beyond the 16-bit range are
// clamped to it (and NaN becomes 0) rather than wrapped, so a stray point far
// off the shape cannot turn into a spike across it.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/define/mesh_set.h"
#include "swf/render/tesselate.h"

namespace swf {

int16_t truncate_to_twip16(float v);

// Tessellates shape at tolerance (twips) into a new mesh set.
mesh_set* build_mesh_set(const tesselate::tesselating_shape* shape, float tolerance);

// The mesh_accepter that fills a mesh_set. Each sub-shape that produces
// output becomes its own layer.
class mesh_set_builder : public tesselate_new::mesh_accepter {
 public:
  explicit mesh_set_builder(mesh_set* target) : m_set(target) {}
  void begin_trilist(int fill_style, int triangle_count) override;
  void accept_trilist_batch(const float* coords, int vertex_count) override;
  void end_trilist() override;
  void accept_line_strip(int line_style, const float* coords, int point_count) override;
  void end_shape() override;

 private:
  mesh_layer& current_layer();

  mesh_set* m_set;
  mesh* m_current = nullptr;
  bool m_new_layer = true;
};

// The set to draw at tolerance t from a shape's cached sets (sorted by
// descending tolerance): the first one finer than t but not more than three
// times finer; otherwise a new set built at 0.75 t, added in order.
const mesh_set* find_or_build_mesh_set(array<mesh_set*>& cache,
                                       const tesselate::tesselating_shape* shape, float t);

// Process-wide factor on the shape tolerance (one pixel by default).
void  set_curve_max_pixel_error(float value);
float get_curve_max_pixel_error();

}  // namespace swf
