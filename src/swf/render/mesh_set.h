// Mesh sets: a shape's tessellation at one tolerance, kept as 16-bit twip
// coordinates ready to be replayed, and the per-shape cache of them.
//
// Coordinates are truncated toward zero. Values beyond the 16-bit range are
// clamped to it (and NaN becomes 0) rather than wrapped, so a stray point far
// off the shape cannot turn into a spike across it.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/render/tesselate.h"

namespace swf {

class base_file;

int16_t truncate_to_twip16(float v);

// A triangle list: six values (x0 y0 x1 y1 x2 y2) per triangle.
struct mesh {
  array<int16_t> m_triangles;
  int vertex_count() const { return m_triangles.size() / 2; }
};

struct line_strip {
  int m_style = -1;   // 0-based line style index
  array<int16_t> m_coords;
  int point_count() const { return m_coords.size() / 2; }
};

// One separated sub-shape: meshes indexed by 0-based fill style (entries may
// be null) and line strips in the order produced. Owns its meshes and strips.
struct mesh_layer {
  array<mesh*> m_meshes;
  array<line_strip*> m_line_strips;

  mesh_layer() = default;
  mesh_layer(const mesh_layer&) = delete;
  mesh_layer& operator=(const mesh_layer&) = delete;
  ~mesh_layer();
};

class mesh_set {
 public:
  mesh_set() = default;
  // Tessellates shape at tolerance (twips).
  mesh_set(const tesselate::tesselating_shape* shape, float tolerance);
  ~mesh_set();
  mesh_set(const mesh_set&) = delete;
  mesh_set& operator=(const mesh_set&) = delete;

  float get_tolerance() const { return m_tolerance; }
  const tesselate::tesselating_shape* get_owner() const { return m_owner; }
  int get_layer_count() const { return m_layers.size(); }
  const mesh_layer& get_layer(int i) const { return *m_layers[i]; }

  // Cache-file record (little-endian): tolerance, layers, meshes, strips.
  void output_cached_data(base_file* out) const;
  // Replaces the layers with the stored ones. False (and an empty set) on a
  // short or malformed record.
  bool input_cached_data(base_file* in);

 private:
  friend class mesh_set_builder;
  void clear_layers();

  const tesselate::tesselating_shape* m_owner = nullptr;
  float m_tolerance = 0;
  array<mesh_layer*> m_layers;
};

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
  mesh_layer* current_layer();

  mesh_set* m_set;
  mesh* m_current = nullptr;
  bool m_new_layer = true;
};

// A shape's mesh sets, sorted by descending tolerance.
class mesh_set_cache {
 public:
  mesh_set_cache() = default;
  ~mesh_set_cache() { clear(); }
  mesh_set_cache(const mesh_set_cache&) = delete;
  mesh_set_cache& operator=(const mesh_set_cache&) = delete;

  // The set to draw at tolerance t: the first cached set finer than t but
  // not more than three times finer; otherwise a new set built at 0.75 t.
  const mesh_set* find_or_build(const tesselate::tesselating_shape* shape, float t);

  int size() const { return m_sets.size(); }
  const mesh_set& get(int i) const { return *m_sets[i]; }
  void clear();

  // A 32-bit set count followed by each set's record.
  void output_cached_data(base_file* out) const;
  bool input_cached_data(base_file* in);

 private:
  void add_sorted(mesh_set* set);
  array<mesh_set*> m_sets;
};

// Process-wide factor on the shape tolerance (one pixel by default).
void  set_curve_max_pixel_error(float value);
float get_curve_max_pixel_error();

}  // namespace swf
