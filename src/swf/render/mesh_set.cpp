// Mesh-set building, the per-shape cache rule and the cache-file record.
#include "swf/render/mesh_set.h"

#include <cmath>
#include <cstring>

#include "swf/base/base_file.h"

namespace swf {

namespace {

float s_curve_error = 1.0f;

// Largest value count accepted for one stored mesh or strip: far beyond
// anything a 16-bit shape needs, small enough to refuse garbage early.
constexpr uint32_t k_max_stored_values = 1u << 24;
constexpr uint32_t k_max_stored_items = 1u << 20;

void write_values(base_file* out, const array<int16_t>& values) {
  out->write_le32(uint32_t(values.size()));
  for (int16_t v : values) out->write_le16(uint16_t(v));
}

// Reads a counted list of 16-bit values; stops at the first short read.
bool read_values(base_file* in, array<int16_t>& values) {
  uint32_t n = in->read_le32();
  if (in->get_eof() && n == 0) return false;
  if (n > k_max_stored_values) return false;
  values.clear();
  uint8_t chunk[4096];
  while (n > 0) {
    int want = int(n * 2 < sizeof(chunk) ? n * 2 : sizeof(chunk));
    if (in->read_bytes(chunk, want) != want) return false;
    for (int i = 0; i < want; i += 2) values.push_back(int16_t(uint16_t(chunk[i] | chunk[i + 1] << 8)));
    n -= uint32_t(want / 2);
  }
  return true;
}

bool read_count(base_file* in, uint32_t limit, int* out) {
  uint8_t b[4];
  if (in->read_bytes(b, 4) != 4) return false;
  uint32_t n = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  if (n > limit) return false;
  *out = int(n);
  return true;
}

}  // namespace

int16_t truncate_to_twip16(float v) {
  if (!(v == v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return int16_t(v);   // conversion truncates toward zero
}

mesh_layer::~mesh_layer() {
  for (mesh* m : m_meshes) delete m;
  for (line_strip* s : m_line_strips) delete s;
}

mesh_set::mesh_set(const tesselate::tesselating_shape* shape, float tolerance)
    : m_owner(shape), m_tolerance(tolerance) {
  if (!shape) return;
  mesh_set_builder builder(this);
  shape->tesselate(tolerance, &builder);
}

mesh_set::~mesh_set() { clear_layers(); }

void mesh_set::clear_layers() {
  for (mesh_layer* l : m_layers) delete l;
  m_layers.clear();
}

void mesh_set::output_cached_data(base_file* out) const {
  out->write_float32(m_tolerance);
  out->write_le32(uint32_t(m_layers.size()));
  for (const mesh_layer* l : m_layers) {
    out->write_le32(uint32_t(l->m_meshes.size()));
    for (const mesh* m : l->m_meshes) {
      out->write_byte(m ? 1 : 0);
      if (m) write_values(out, m->m_triangles);
    }
    out->write_le32(uint32_t(l->m_line_strips.size()));
    for (const line_strip* s : l->m_line_strips) {
      out->write_le32(uint32_t(s->m_style));
      write_values(out, s->m_coords);
    }
  }
}

bool mesh_set::input_cached_data(base_file* in) {
  clear_layers();
  uint8_t tol[4];
  if (in->read_bytes(tol, 4) != 4) return false;
  uint32_t bits = uint32_t(tol[0]) | uint32_t(tol[1]) << 8 | uint32_t(tol[2]) << 16 | uint32_t(tol[3]) << 24;
  std::memcpy(&m_tolerance, &bits, 4);
  int layers = 0;
  if (!read_count(in, k_max_stored_items, &layers)) return false;
  for (int li = 0; li < layers; ++li) {
    mesh_layer* l = new mesh_layer;
    m_layers.push_back(l);
    int slots = 0;
    if (!read_count(in, k_max_stored_items, &slots)) return clear_layers(), false;
    l->m_meshes.resize(slots);
    for (int i = 0; i < slots; ++i) {
      uint8_t present = 0;
      if (in->read_bytes(&present, 1) != 1) return clear_layers(), false;
      if (!present) continue;
      l->m_meshes[i] = new mesh;
      if (!read_values(in, l->m_meshes[i]->m_triangles)) return clear_layers(), false;
    }
    int strips = 0;
    if (!read_count(in, k_max_stored_items, &strips)) return clear_layers(), false;
    for (int i = 0; i < strips; ++i) {
      line_strip* s = new line_strip;
      l->m_line_strips.push_back(s);
      int style = 0;
      if (!read_count(in, 0xffffffffu, &style)) return clear_layers(), false;
      s->m_style = style;
      if (!read_values(in, s->m_coords)) return clear_layers(), false;
    }
  }
  return true;
}

mesh_layer* mesh_set_builder::current_layer() {
  if (m_new_layer || m_set->m_layers.empty()) {
    m_set->m_layers.push_back(new mesh_layer);
    m_new_layer = false;
  }
  return m_set->m_layers.back();
}

void mesh_set_builder::begin_trilist(int fill_style, int triangle_count) {
  mesh_layer* l = current_layer();
  m_current = nullptr;
  if (fill_style < 0) return;
  if (l->m_meshes.size() <= fill_style) l->m_meshes.resize(fill_style + 1);
  if (!l->m_meshes[fill_style]) l->m_meshes[fill_style] = new mesh;
  m_current = l->m_meshes[fill_style];
}

void mesh_set_builder::accept_trilist_batch(const float* coords, int vertex_count) {
  if (!m_current || !coords) return;
  const int values = (vertex_count / 3) * 6;
  for (int i = 0; i < values; ++i) m_current->m_triangles.push_back(truncate_to_twip16(coords[i]));
}

void mesh_set_builder::end_trilist() { m_current = nullptr; }

void mesh_set_builder::accept_line_strip(int line_style, const float* coords, int point_count) {
  mesh_layer* l = current_layer();
  line_strip* s = new line_strip;
  s->m_style = line_style;
  for (int i = 0; coords && i < point_count * 2; ++i) s->m_coords.push_back(truncate_to_twip16(coords[i]));
  l->m_line_strips.push_back(s);
}

void mesh_set_builder::end_shape() { m_new_layer = true; }

void mesh_set_cache::clear() {
  for (mesh_set* s : m_sets) delete s;
  m_sets.clear();
}

void mesh_set_cache::add_sorted(mesh_set* set) {
  int at = m_sets.size();
  while (at > 0 && m_sets[at - 1]->get_tolerance() < set->get_tolerance()) --at;
  m_sets.insert(at, set);
}

const mesh_set* mesh_set_cache::find_or_build(const tesselate::tesselating_shape* shape, float t) {
  for (const mesh_set* s : m_sets) {
    if (s->get_tolerance() * 3 < t) break;
    if (s->get_tolerance() < t) return s;
  }
  mesh_set* built = new mesh_set(shape, t * 0.75f);
  add_sorted(built);
  return built;
}

void mesh_set_cache::output_cached_data(base_file* out) const {
  out->write_le32(uint32_t(m_sets.size()));
  for (const mesh_set* s : m_sets) s->output_cached_data(out);
}

bool mesh_set_cache::input_cached_data(base_file* in) {
  clear();
  int count = 0;
  if (!read_count(in, k_max_stored_items, &count)) return false;
  for (int i = 0; i < count; ++i) {
    mesh_set* s = new mesh_set;
    if (!s->input_cached_data(in)) {
      delete s;
      return false;
    }
    m_sets.push_back(s);
  }
  return true;
}

void set_curve_max_pixel_error(float value) {
  if (!(value == value)) value = 1000000.0f;
  if (value < 0.000001f) value = 0.000001f;
  if (value > 1000000.0f) value = 1000000.0f;
  s_curve_error = value;
}

float get_curve_max_pixel_error() { return s_curve_error; }

}  // namespace swf
