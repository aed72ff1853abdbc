// Path collection, curve flattening, fill normalisation and joining.
#include "swf/render/tesselate.h"

#include <algorithm>
#include <cmath>

#include "swf/format/settings.h"

namespace swf::tesselate {

namespace {

bool same_point(const tess_point& a, const tess_point& b) {
  return a.x == b.x && a.y == b.y;
}

tess_point mid(const tess_point& a, const tess_point& b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

}  // namespace

void path_tessellator::begin_shape(tesselate_new::mesh_accepter* accepter, float tolerance) {
  m_accepter = accepter;
  m_tolerance = tolerance > 0 ? tolerance : 1.0f;   // also replaces NaN
  m_paths.clear();
  m_in_path = false;
}

void path_tessellator::begin_path(int fill0, int fill1, int line, float x, float y) {
  if (m_in_path) end_path();
  path p;
  p.fill0 = fill0 < 0 ? -1 : fill0;
  p.fill1 = fill1 < 0 ? -1 : fill1;
  p.line = line < 0 ? -1 : line;
  m_pen = {x, y};
  p.pts.push_back(m_pen);
  m_paths.push_back(std::move(p));
  m_in_path = true;
}

void path_tessellator::add_line_segment(float x, float y) {
  if (!m_in_path) return;
  m_pen = {x, y};
  m_paths.back().pts.push_back(m_pen);
}

void path_tessellator::add_curve_segment(float cx, float cy, float ax, float ay) {
  if (!m_in_path) return;
  flatten(m_pen, {cx, cy}, {ax, ay}, 0);
  m_pen = {ax, ay};
}

// Halves the curve until the curve midpoint lies within the tolerance of the
// chord midpoint (Manhattan distance): the first half recursively, the second
// half by looping. The depth limit ends the halving where float rounding
// would keep it going forever.
void path_tessellator::flatten(tess_point p0, tess_point p1, tess_point p2, int depth) {
  for (;;) {
    tess_point m = mid(p0, p2);
    tess_point q = mid(m, p1);
    float dist = std::fabs(m.x - q.x) + std::fabs(m.y - q.y);
    if (depth >= k_max_curve_depth || !(dist >= m_tolerance)) break;
    flatten(p0, mid(p0, p1), q, depth + 1);
    p1 = mid(p1, p2);
    p0 = q;
    ++depth;
  }
  m_paths.back().pts.push_back(p2);
}

void path_tessellator::end_path() {
  if (!m_in_path) return;
  m_in_path = false;
  const path& p = m_paths.back();
  if (p.line >= 0 && p.pts.size() >= 2 && m_accepter) {
    m_scratch.clear();
    for (const tess_point& pt : p.pts) m_scratch.insert(m_scratch.end(), {pt.x, pt.y});
    m_accepter->accept_line_strip(p.line, m_scratch.data(), int(p.pts.size()));
  }
}

// Brings every fill onto the fill-1 side: a left-only fill is reversed, a
// two-sided path gets a reversed twin carrying its left fill.
void path_tessellator::normalise_fills() {
  const size_t count = m_paths.size();
  for (size_t i = 0; i < count; ++i) {
    path& p = m_paths[i];
    if (p.fill0 < 0) continue;
    if (p.fill1 < 0) {
      p.fill1 = p.fill0;
      p.fill0 = -1;
      std::reverse(p.pts.begin(), p.pts.end());
      continue;
    }
    path twin;
    twin.fill1 = p.fill0;
    twin.pts.assign(p.pts.rbegin(), p.pts.rend());
    p.fill0 = -1;
    m_paths.push_back(std::move(twin));   // p is not used after this
  }
}

// One joining step for path i: close it, or join it with the first other
// open path of the same fill that continues it (its end is the other's
// start) or precedes it (its start is the other's end). Returns whether
// anything changed.
bool path_tessellator::try_join(size_t i) {
  path& p = m_paths[i];
  if (p.closed || p.fill1 < 0 || p.pts.empty()) return false;
  if (same_point(p.pts.front(), p.pts.back())) {
    p.closed = true;
    return true;
  }
  for (size_t j = 0; j < m_paths.size(); ++j) {
    path& o = m_paths[j];
    if (j == i || o.closed || o.fill1 != p.fill1 || o.pts.empty()) continue;
    if (same_point(p.pts.back(), o.pts.front())) {
      p.pts.insert(p.pts.end(), o.pts.begin() + 1, o.pts.end());
      o.fill1 = -1;
      return true;
    }
    if (same_point(p.pts.front(), o.pts.back())) {
      o.pts.insert(o.pts.end(), p.pts.begin() + 1, p.pts.end());
      p.fill1 = -1;
      return true;
    }
  }
  return false;
}

// Repeats joining passes (each stopping at its first success) until nothing
// changes. A success at path i never makes an earlier path joinable: a
// partner j of i, or a path made joinable by the new end point, could have
// acted before i. So the scan resumes at i instead of restarting at 0, with
// the same result. Each success retires an open fill path, so the loop ends.
void path_tessellator::join_paths() {
  size_t i = 0;
  while (i < m_paths.size()) {
    if (!try_join(i)) ++i;
  }
}

// Full fidelity: a fill outline that still does not close after joining is
// closed with a straight edge back to its start, as the authoring player
// fills it. (The engine's own rendering leaves such outlines unfilled.)
void path_tessellator::close_open_fills() {
  for (path& p : m_paths) {
    if (p.closed || p.fill1 < 0 || p.pts.size() < 3) continue;
    p.pts.push_back(p.pts.front());
    p.closed = true;
  }
}

void path_tessellator::triangulate_fills() {
  for (size_t i = 0; i < m_paths.size(); ++i) {
    path& first = m_paths[i];
    if (!first.closed || first.used || first.fill1 < 0 || first.pts.empty()) continue;
    const int fill = first.fill1;
    m_triangulator.clear();
    for (size_t j = i; j < m_paths.size(); ++j) {
      path& p = m_paths[j];
      if (!p.closed || p.used || p.fill1 != fill || p.pts.empty()) continue;
      p.used = true;
      // A closed path repeats its first point at the end.
      m_triangulator.add_contour(p.pts.data(), int(p.pts.size()) - 1);
    }
    m_triangles.clear();
    int n = m_triangulator.triangulate(m_triangles);
    if (n > 0 && m_accepter) {
      m_accepter->begin_trilist(fill, n);
      m_accepter->accept_trilist_batch(m_triangles.data(), n * 3);
      m_accepter->end_trilist();
    }
  }
}

void path_tessellator::end_shape() {
  if (m_in_path) end_path();
  normalise_fills();
  join_paths();
  if (get_full_fidelity()) close_open_fills();
  triangulate_fills();
  if (m_accepter) m_accepter->end_shape();
  m_paths.clear();
  m_triangulator.clear();
}

path_tessellator& shared_tessellator() {
  static path_tessellator instance;
  return instance;
}

void begin_shape(tesselate_new::mesh_accepter* accepter, float tolerance) {
  shared_tessellator().begin_shape(accepter, tolerance);
}
void begin_path(int fill0, int fill1, int line, float x, float y) {
  shared_tessellator().begin_path(fill0, fill1, line, x, y);
}
void add_line_segment(float x, float y) { shared_tessellator().add_line_segment(x, y); }
void add_curve_segment(float cx, float cy, float ax, float ay) {
  shared_tessellator().add_curve_segment(cx, cy, ax, ay);
}
void end_path() { shared_tessellator().end_path(); }
void end_shape() { shared_tessellator().end_shape(); }

}  // namespace swf::tesselate
