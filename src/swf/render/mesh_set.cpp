// Mesh-set building and the per-shape cache rule.
#include "swf/render/mesh_set.h"

namespace swf {

namespace {
// The factor read by get_curve_max_pixel_error; the setter keeps it within 0.000001 to 1000000.
float s_curve_error = 1.0f;
}

int16_t truncate_to_twip16(float v) {
  // NaN fails v == v, so it becomes 0 before any comparison or cast, since converting NaN to an
  // integer is undefined.
  if (!(v == v)) return 0;
  // Out-of-range values are clamped before the cast, which would otherwise be undefined; e.g.
  // 40000.5 gives 32767 and -12.7 gives -12.
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return int16_t(v);   // conversion truncates toward zero
}

mesh_set* build_mesh_set(const tesselate::tesselating_shape* shape, float tolerance) {
  // A set is returned even for a null shape, then with no layers.
  mesh_set* set = new mesh_set;
  set->set_tolerance(tolerance);
  if (shape) {
    mesh_set_builder builder(set);
    shape->tesselate(tolerance, &builder);
  }
  return set;
}

mesh_layer& mesh_set_builder::current_layer() {
  array<mesh_layer>& layers = m_set->layers();
  // m_new_layer starts true and end_shape sets it again, so the first output after each sub-shape
  // opens a fresh layer.
  if (m_new_layer || layers.empty()) {
    layers.push_back(mesh_layer());
    m_new_layer = false;
  }
  return layers.back();
}

void mesh_set_builder::begin_trilist(int fill_style, int triangle_count) {
  mesh_layer& l = current_layer();
  m_current = nullptr;
  // A negative style leaves m_current null, so the batches of this list are dropped.
  if (fill_style < 0) return;
  // The style number indexes the mesh array directly; e.g. style 3 on an array of size 1 grows it
  // to 4.
  if (l.m_meshes.size() <= fill_style) l.m_meshes.resize(fill_style + 1);   // new slots are null
  if (!l.m_meshes[fill_style]) l.m_meshes[fill_style] = new mesh;
  m_current = l.m_meshes[fill_style];
}

void mesh_set_builder::accept_trilist_batch(const float* coords, int vertex_count) {
  if (!m_current || !coords) return;
  // Only whole triangles are kept, two values per vertex; e.g. 7 vertices give 2 triangles and 12
  // values, and the last vertex is dropped.
  const int values = (vertex_count / 3) * 6;
  for (int i = 0; i < values; ++i) m_current->m_triangle_strip.push_back(truncate_to_twip16(coords[i]));
}

void mesh_set_builder::end_trilist() { m_current = nullptr; }

void mesh_set_builder::accept_line_strip(int line_style, const float* coords, int point_count) {
  mesh_layer& l = current_layer();
  line_strip* s = new line_strip;
  s->m_style = line_style;
  // A null coords pointer still adds an empty strip with its style.
  for (int i = 0; coords && i < point_count * 2; ++i) s->m_coords.push_back(truncate_to_twip16(coords[i]));
  l.m_line_strips.push_back(s);
}

void mesh_set_builder::end_shape() { m_new_layer = true; }

const mesh_set* find_or_build_mesh_set(array<mesh_set*>& cache,
                                       const tesselate::tesselating_shape* shape, float t) {
  for (const mesh_set* s : cache) {
    // The cache is sorted by descending tolerance, so once a set is more than three times finer
    // than t, every later one is too.
    if (s->get_tolerance() * 3 < t) break;
    if (s->get_tolerance() < t) return s;
  }
  // At 0.75 t the new set passes the same test for any later request above 0.75 t and up to 2.25
  // t.
  mesh_set* built = build_mesh_set(shape, t * 0.75f);
  int at = cache.size();
  while (at > 0 && cache[at - 1]->get_tolerance() < built->get_tolerance()) --at;
  cache.insert(at, built);
  return built;
}

void set_curve_max_pixel_error(float value) {
  // NaN takes the upper bound.
  if (!(value == value)) value = 1000000.0f;
  if (value < 0.000001f) value = 0.000001f;
  if (value > 1000000.0f) value = 1000000.0f;
  s_curve_error = value;
}

float get_curve_max_pixel_error() { return s_curve_error; }

}  // namespace swf
