#include "swf/define/morph.h"

#include "swf/base/log.h"
#include "swf/define/movie_definition.h"
#include "swf/format/settings.h"
#include "swf/format/swf_stream.h"

namespace swf {

morph2_character_def::morph2_character_def()
    : m_shape1(new shape_character_def), m_shape2(new shape_character_def) {}

morph2_character_def::~morph2_character_def() = default;

void morph2_character_def::read(swf_stream* in, int tag_type, movie_definition_sub* m) {
  m_shape1->m_bound.read(in);
  m_shape2->m_bound.read(in);
  if (tag_type == 84) {
    m_shape1->m_edge_bound.read(in);
    m_shape2->m_edge_bound.read(in);
    in->read_u8();   // stroke scaling flags
  }
  in->read_u32();    // offset to the end edges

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
  read_shape_records(in, tag_type, &m_shape1->m_paths, &m_shape1->m_fill_styles,
                     &m_shape1->m_line_styles, m);
  read_shape_records(in, tag_type, &m_shape2->m_paths, &m_shape2->m_fill_styles,
                     &m_shape2->m_line_styles, m);
  m_bound = m_shape1->m_bound;
}

const shape_character_def* morph2_character_def::get_shape_at(float ratio) {
  if (ratio != m_last_ratio) build_interpolated(ratio);
  return this;
}

namespace {

// The end outline as one run of edges, each with the pen position it starts
// from. The end records of a morph carry only moves, so edge k of the end
// belongs to edge k of the start in record order, however the start splits
// its outline into paths at style changes.
struct edge_run {
  array<edge> edges;
  array<point> from;   // pen position before each edge
  point pen;           // pen position after the last edge
};

edge_run flatten_edges(const array<path>& paths) {
  edge_run run;
  for (const path& p : paths) {
    run.pen = point(p.m_ax, p.m_ay);
    for (const edge& e : p.m_edges) {
      run.edges.push_back(e);
      run.from.push_back(run.pen);
      run.pen = point(e.m_ax, e.m_ay);
    }
  }
  return run;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Paths take the start path's fill 1 as fill 0 and its fill 0 as fill 1:
// the interpolated outline is filled on the opposite side of the start
// shape's assignment.
void morph2_character_def::build_interpolated(float t) {
  m_last_ratio = t;
  clear_meshes();
  const shape_character_def& s1 = *m_shape1;
  const shape_character_def& s2 = *m_shape2;
  m_bound.set_lerp(s1.m_bound, s2.m_bound, t);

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

  // Edges without a partner in the end outline stay where the start has them.
  const edge_run end = flatten_edges(s2.m_paths);
  int k = 0;   // index of the next start edge in record order
  m_paths.resize(s1.m_paths.size());
  for (int i = 0; i < m_paths.size(); ++i) {
    const path& p1 = s1.m_paths[i];
    path& out = m_paths[i];
    out.m_fill0 = p1.m_fill1;
    out.m_fill1 = p1.m_fill0;
    out.m_line = p1.m_line;
    out.m_new_shape = p1.m_new_shape;
    point start(p1.m_ax, p1.m_ay);
    if (k < end.edges.size()) start = end.from[k];
    else if (!end.edges.empty()) start = end.pen;
    out.m_ax = lerp(p1.m_ax, start.x, t);
    out.m_ay = lerp(p1.m_ay, start.y, t);
    out.m_edges.resize(p1.m_edges.size());
    for (int j = 0; j < out.m_edges.size(); ++j, ++k) {
      const edge& e1 = p1.m_edges[j];
      const edge& e2 = k < end.edges.size() ? end.edges[k] : e1;
      out.m_edges[j] = edge(lerp(e1.m_cx, e2.m_cx, t), lerp(e1.m_cy, e2.m_cy, t),
                            lerp(e1.m_ax, e2.m_ax, t), lerp(e1.m_ay, e2.m_ay, t));
    }
  }
}

void morph_loader(swf_stream* in, int tag_type, movie_definition_sub* m) {
  int id = in->read_u16();
  SWF_TRACE_PARSE("  shape_morph_loader: id = %d\n", id);
  auto* def = new morph2_character_def;
  def->read(in, tag_type, m);
  m->add_character(id, def);
}

}  // namespace swf
