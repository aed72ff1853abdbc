// Triangulated shapes at one accuracy: filled triangles per fill style and
// line strips, in 16-bit twips. Built by the tessellator, cached by shapes
// and stored in ".gsc" cache files.
#pragma once
#include <cstdint>

#include "swf/base/array.h"

namespace swf {

class base_file;

struct mesh {
  array<int16_t> m_triangle_strip;   // six values per triangle
};

struct line_strip {
  int m_style = 0;                   // 0-based line style
  array<int16_t> m_coords;           // x, y pairs
};

struct mesh_layer {
  array<mesh*> m_meshes;             // by 0-based fill style; may hold nulls
  array<line_strip*> m_line_strips;
};

class mesh_set {
 public:
  mesh_set() = default;
  ~mesh_set();
  mesh_set(const mesh_set&) = delete;
  mesh_set& operator=(const mesh_set&) = delete;

  float get_tolerance() const { return m_error_tolerance; }
  void  set_tolerance(float t) { m_error_tolerance = t; }
  array<mesh_layer>& layers() { return m_layers; }
  const array<mesh_layer>& layers() const { return m_layers; }

  void output_cached_data(base_file* out) const;
  bool input_cached_data(base_file* in);   // false on damaged data

 private:
  void clear();
  float m_error_tolerance = 0;
  array<mesh_layer> m_layers;
};

}  // namespace swf
