/*
 * Reads morph shapes (codes 46 and 84) into two shape definitions, a start and an end, whose
 * styles and paths pair up index by index. morph2_character_def is itself a shape. get_shape_at
 * rebuilds its bound, styles and paths by linear interpolation between the two shapes, and only
 * when the ratio changes. morph_loader reads one morph and adds it under its character id.
 */
#include "swf/morph.h"

#include "swf/base/log.h"
#include "swf/movie_definition.h"
#include "swf/settings.h"
#include "swf/swf_stream.h"

namespace swf {

// Both shapes exist from construction, and read fills them.
morph2_character_def::morph2_character_def()
    : m_shape1(new shape_character_def), m_shape2(new shape_character_def) {}

morph2_character_def::~morph2_character_def() = default;

void morph2_character_def::read(swf_stream* in, int tag_type, movie_definition_sub* m) {
  m_shape1->m_bound.read(in);
  m_shape2->m_bound.read(in);
  // Only code 84 carries the two edge bounds and a flags byte, which is read and dropped.
  if (tag_type == 84) {
    m_shape1->m_edge_bound.read(in);
    m_shape2->m_edge_bound.read(in);
    in->read_u8();   // stroke scaling flags
  }
  // The end-edges offset is read and dropped, because the end shape's records are read directly
  // after the start shape's.
  in->read_u32();    // offset to the end edges

  // Each morph style yields a start style and an end style. They are pushed in pairs, so both
  // shapes have equal style counts and matching indices.
  int fill_count = read_style_count(in, true);
  for (int i = 0; i < fill_count && !in->overrun(); ++i) {
    fill_style a, b;
    fill_style::read_morph(in, tag_type, m, &a, &b);
    m_shape1->m_fill_styles.push_back(a);
    m_shape2->m_fill_styles.push_back(b);
  }
  int line_count = read_style_count(in, true);
  for (int i = 0; i < line_count && !in->overrun(); ++i) {
    line_style a, b;
    line_style::read_morph(in, tag_type, m, &a, &b);
    m_shape1->m_line_styles.push_back(a);
    m_shape2->m_line_styles.push_back(b);
  }
  // Each shape's records are read against its own style arrays.
  read_shape_records(in, tag_type, &m_shape1->m_paths, &m_shape1->m_fill_styles,
                     &m_shape1->m_line_styles, m);
  read_shape_records(in, tag_type, &m_shape2->m_paths, &m_shape2->m_fill_styles,
                     &m_shape2->m_line_styles, m);
  // Until the first interpolation, the morph's bound is the start shape's bound.
  m_bound = m_shape1->m_bound;
}

const shape_character_def* morph2_character_def::get_shape_at(float ratio) {
  // Returns the morph itself, so the same pointer is returned for every ratio. Its contents change
  // whenever a call brings a different ratio.
  if (ratio != m_last_ratio) build_interpolated(ratio);
  return this;
}

// Paths take the start path's fill 1 as fill 0 and its fill 0 as fill 1:
// the interpolated outline is filled on the opposite side of the start
// shape's assignment.
void morph2_character_def::build_interpolated(float t) {
  m_last_ratio = t;
  clear_meshes();
  const shape_character_def& s1 = *m_shape1;
  const shape_character_def& s2 = *m_shape2;
  m_bound.set_lerp(s1.m_bound, s2.m_bound, t);

  // Counts follow the start shape. An entry missing from the end shape falls back to the start
  // entry, so that entry does not change with t.
  m_fill_styles.resize(s1.m_fill_styles.size());
  for (int i = 0; i < m_fill_styles.size(); ++i) {
    const fill_style& b = i < s2.m_fill_styles.size() ? s2.m_fill_styles[i] : s1.m_fill_styles[i];
    m_fill_styles[i].set_lerp(s1.m_fill_styles[i], b, t);
  }
  m_line_styles.resize(s1.m_line_styles.size());
  for (int i = 0; i < m_line_styles.size(); ++i) {
    const line_style& b = i < s2.m_line_styles.size() ? s2.m_line_styles[i] : s1.m_line_styles[i];
    m_line_styles[i].set_lerp(s1.m_line_styles[i], b, t);
  }

  m_paths.resize(s1.m_paths.size());
  for (int i = 0; i < m_paths.size(); ++i) {
    const path& p1 = s1.m_paths[i];
    const path& p2 = i < s2.m_paths.size() ? s2.m_paths[i] : p1;
    path& out = m_paths[i];
    out.m_fill0 = p1.m_fill1;
    out.m_fill1 = p1.m_fill0;
    out.m_line = p1.m_line;
    out.m_new_shape = p1.m_new_shape;
    // Each coordinate is start + (end − start) × t. For example, 100 → 300 at t = 0.25 gives 150.
    out.m_ax = p1.m_ax + (p2.m_ax - p1.m_ax) * t;
    out.m_ay = p1.m_ay + (p2.m_ay - p1.m_ay) * t;
    // The edge count comes from the start path. Edges beyond the end path's count interpolate with
    // themselves and stay fixed.
    out.m_edges.resize(p1.m_edges.size());
    for (int j = 0; j < out.m_edges.size(); ++j) {
      const edge& e1 = p1.m_edges[j];
      const edge& e2 = j < p2.m_edges.size() ? p2.m_edges[j] : e1;
      out.m_edges[j] = edge(e1.m_cx + (e2.m_cx - e1.m_cx) * t, e1.m_cy + (e2.m_cy - e1.m_cy) * t,
                            e1.m_ax + (e2.m_ax - e1.m_ax) * t, e1.m_ay + (e2.m_ay - e1.m_ay) * t);
    }
  }
}

void morph_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  SWF_TRACE_PARSE("  shape_morph_loader: id = %d\n", id);
  // The definition is added under id only after the whole body has been read.
  auto* def = new morph2_character_def;
  def->read(in, tag_type, m);
  m->add_character(id, def);
}

}  // namespace swf
