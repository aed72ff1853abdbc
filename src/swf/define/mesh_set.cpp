/*
 * Writes a mesh set's layers to a cache file and reads them back. The data is the error tolerance
 * and the layer count, then, per layer, the mesh slots (a presence byte and triangle-strip
 * coordinates each) and the line strips (a style and coordinates each). Counts are 32-bit
 * little-endian and coordinates 16-bit. Reading clears the set first and returns false on a
 * negative count or end of data, keeping whatever was already read.
 */
#include "swf/define/mesh_set.h"

#include "swf/base/base_file.h"

namespace swf {
namespace {

void write_coords(base_file* out, const array<int16_t>& v) {
  // The count comes first, then each coordinate as a 16-bit value.
  out->write_le32(uint32_t(v.size()));
  for (int16_t c : v) out->write_le16(uint16_t(c));
}

// Counts come from the file: values are appended one by one and reading
// stops at the end of the data, so a bad count cannot allocate much.
bool read_coords(base_file* in, array<int16_t>* v) {
  int32_t n = int32_t(in->read_le32());
  if (n < 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (in->get_eof()) return false;
    v->push_back(int16_t(in->read_le16()));
  }
  return true;
}

}  // namespace

mesh_set::~mesh_set() { clear(); }

void mesh_set::clear() {
  for (mesh_layer& layer : m_layers) {
    // The set owns every mesh and line strip; deleting a null mesh slot does nothing.
    for (mesh* m : layer.m_meshes) delete m;
    for (line_strip* ls : layer.m_line_strips) delete ls;
  }
  m_layers.clear();
}

void mesh_set::output_cached_data(base_file* out) const {
  out->write_float32(m_error_tolerance);
  out->write_le32(uint32_t(m_layers.size()));
  for (const mesh_layer& layer : m_layers) {
    out->write_le32(uint32_t(layer.m_meshes.size()));
    for (const mesh* m : layer.m_meshes) {
      // A null slot is written as a zero byte, so slot positions survive the round trip.
      out->write_byte(m ? 1 : 0);
      if (m) write_coords(out, m->m_triangle_strip);
    }
    out->write_le32(uint32_t(layer.m_line_strips.size()));
    for (const line_strip* ls : layer.m_line_strips) {
      out->write_le32(uint32_t(ls->m_style));
      write_coords(out, ls->m_coords);
    }
  }
}

bool mesh_set::input_cached_data(base_file* in) {
  clear();
  m_error_tolerance = in->read_float32();
  int32_t layer_count = int32_t(in->read_le32());
  if (layer_count < 0) return false;
  for (int32_t l = 0; l < layer_count; ++l) {
    if (in->get_eof()) return false;
    m_layers.push_back(mesh_layer());
    mesh_layer& layer = m_layers.back();
    int32_t slots = int32_t(in->read_le32());
    if (slots < 0) return false;
    for (int32_t i = 0; i < slots; ++i) {
      if (in->get_eof()) return false;
      mesh* m = nullptr;
      if (in->read_byte()) {
        m = new mesh;
        // Pushed before its coordinates are read, so the set owns the mesh even when reading
        // fails.
        layer.m_meshes.push_back(m);
        if (!read_coords(in, &m->m_triangle_strip)) return false;
      } else {
        layer.m_meshes.push_back(m);
      }
    }
    int32_t strips = int32_t(in->read_le32());
    if (strips < 0) return false;
    for (int32_t i = 0; i < strips; ++i) {
      if (in->get_eof()) return false;
      auto* ls = new line_strip;
      // Pushed before reading for the same reason as meshes: a failed read still leaves it owned
      // and freed by clear.
      layer.m_line_strips.push_back(ls);
      ls->m_style = int32_t(in->read_le32());
      if (!read_coords(in, &ls->m_coords)) return false;
    }
  }
  return true;
}

}  // namespace swf
