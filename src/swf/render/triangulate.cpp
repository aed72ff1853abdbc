// Slab-sweep trapezoidation; see triangulate.h for the method.
#include "swf/render/triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace swf::tesselate {

namespace {

// Crossing stops beyond this budget are ignored, which keeps adversarial
// input (thousands of mutually crossing edges) from running for minutes; the
// result is then only approximate inside the affected slabs.
constexpr long k_crossing_budget_base = 100000;

}  // namespace

double triangulator::edge::x_at(double y) const {
  if (y <= y0) return x0;
  if (y >= y1) return x1;
  double x = x0 + slope * (y - y0);
  return x < xmin ? xmin : (x > xmax ? xmax : x);
}

void triangulator::clear() {
  m_edges.clear();
}

void triangulator::add_edge(const tess_point& a, const tess_point& b) {
  if (a.y == b.y) return;   // horizontal edges do not change the even-odd count
  const tess_point& top = a.y < b.y ? a : b;
  const tess_point& bot = a.y < b.y ? b : a;
  edge e;
  e.x0 = top.x;
  e.y0 = top.y;
  e.x1 = bot.x;
  e.y1 = bot.y;
  e.slope = (e.x1 - e.x0) / (e.y1 - e.y0);
  e.xmin = std::min(e.x0, e.x1);
  e.xmax = std::max(e.x0, e.x1);
  m_edges.push_back(e);
}

void triangulator::add_contour(const tess_point* pts, int n) {
  if (!pts || n < 2) return;
  int first = -1, prev = -1;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) continue;
    if (first < 0) first = i;
    if (prev >= 0) add_edge(pts[prev], pts[i]);
    prev = i;
  }
  if (first >= 0 && prev != first) add_edge(pts[prev], pts[first]);
}

// Orders the active edges by x in the middle of a slab that no crossing
// cuts; this is the order used to pair the edges into spans.
void triangulator::sort_active_mid(double y) {
  const size_t n = m_active.size();
  m_keys.resize(n);
  for (size_t i = 0; i < n; ++i) m_keys[i] = m_edges[size_t(m_active[i])].x_at(y);
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j > 0; --j) {
      bool swap = m_keys[j] < m_keys[j - 1] ||
                  (m_keys[j] == m_keys[j - 1] && m_active[j] < m_active[j - 1]);
      if (!swap) break;
      std::swap(m_keys[j], m_keys[j - 1]);
      std::swap(m_active[j], m_active[j - 1]);
    }
  }
}

// Shrinks the slab (y, y_limit) until no two edges cross inside it and
// leaves the active edges ordered by x in its middle. Two straight edges
// cross inside a slab exactly when their order at its top or bottom differs
// from their order in the middle, and when none of the neighbours in the
// middle order differ, no pair does. An inverted neighbour pair moves the
// bottom up to its crossing; the crossing is computed from the pair alone
// (lower index first), so the sweep can stop at each pair's crossing at most
// once, which bounds the number of slabs. Inversions whose crossing falls on
// the slab's edge (float rounding at a vertex or an earlier crossing) are
// not crossings inside it.
double triangulator::close_slab(double y, double y_limit) {
  for (;;) {
    sort_active_mid(0.5 * (y + y_limit));
    if (m_crossings_left <= 0) return y_limit;
    double best = y_limit;
    const size_t n = m_active.size();
    double top_l = m_edges[size_t(m_active[0])].x_at(y);
    double bot_l = m_edges[size_t(m_active[0])].x_at(y_limit);
    for (size_t i = 0; i + 1 < n; ++i) {
      int ia = m_active[i], ib = m_active[i + 1];
      const edge& r = m_edges[size_t(ib)];
      double top_r = r.x_at(y), bot_r = r.x_at(y_limit);
      bool inverted = top_l > top_r || bot_l > bot_r;
      top_l = top_r;
      bot_l = bot_r;
      if (!inverted) continue;
      double yc = crossing(m_edges[size_t(std::min(ia, ib))], m_edges[size_t(std::max(ia, ib))]);
      if (yc > y && yc < best) best = yc;
    }
    if (!(best < y_limit)) return y_limit;
    --m_crossings_left;
    y_limit = best;
  }
}

double triangulator::crossing(const edge& a, const edge& b) {
  double dax = a.x1 - a.x0, day = a.y1 - a.y0;
  double dbx = b.x1 - b.x0, dby = b.y1 - b.y0;
  double den = dax * dby - day * dbx;
  if (den == 0) return -std::numeric_limits<double>::infinity();
  double t = ((b.x0 - a.x0) * dby - (b.y0 - a.y0) * dbx) / den;
  return a.y0 + t * day;
}

// Puts a starting edge near its place in the x order so that the sort of
// the slab has little left to do (a binary search over an order that is
// sorted up to the crossings of the previous slab).
void triangulator::insert_active(int e, double y) {
  const double x = m_edges[size_t(e)].x0;
  size_t lo = 0, hi = m_active.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (m_edges[size_t(m_active[mid])].x_at(y) < x) lo = mid + 1;
    else hi = mid;
  }
  m_active.insert(m_active.begin() + long(lo), e);
}

void triangulator::emit(const trapezoid& t, double y_bottom) {
  const edge& l = m_edges[size_t(t.left)];
  const edge& r = m_edges[size_t(t.right)];
  float yt = float(t.y_top), yb = float(y_bottom);
  if (yt == yb) return;
  float xl0 = float(l.x_at(t.y_top)), xr0 = float(r.x_at(t.y_top));
  float xl1 = float(l.x_at(y_bottom)), xr1 = float(r.x_at(y_bottom));
  std::vector<float>& out = *m_out;
  if (xl0 != xr0) {
    out.insert(out.end(), {xl0, yt, xr0, yt, xr1, yb});
    ++m_triangles;
  }
  if (xl1 != xr1) {
    out.insert(out.end(), {xl0, yt, xr1, yb, xl1, yb});
    ++m_triangles;
  }
}

// Pairs the ordered active edges into spans starting at row y. A span whose
// two edges already bounded an open trapezoid extends it; every trapezoid
// that is not extended ends at y.
void triangulator::update_trapezoids(double y) {
  for (trapezoid& t : m_open) t.seen = false;
  m_next_open.clear();
  for (size_t i = 0; i + 1 < m_active.size(); i += 2) {
    int l = m_active[i], r = m_active[i + 1];
    int o = m_open_of_left[size_t(l)];
    if (o >= 0 && m_open[size_t(o)].right == r) {
      m_open[size_t(o)].seen = true;
      m_next_open.push_back(m_open[size_t(o)]);
    } else {
      m_next_open.push_back({l, r, y, true});
    }
  }
  for (const trapezoid& t : m_open) {
    m_open_of_left[size_t(t.left)] = -1;
    if (!t.seen) emit(t, y);
  }
  m_open.swap(m_next_open);
  for (size_t i = 0; i < m_open.size(); ++i) m_open_of_left[size_t(m_open[i].left)] = int(i);
}

int triangulator::triangulate(std::vector<float>& out) {
  m_out = &out;
  m_triangles = 0;
  m_active.clear();
  m_open.clear();
  if (m_edges.size() < 2) return 0;
  std::sort(m_edges.begin(), m_edges.end(),
            [](const edge& a, const edge& b) { return a.y0 < b.y0; });
  m_rows.clear();
  for (const edge& e : m_edges) {
    m_rows.push_back(e.y0);
    m_rows.push_back(e.y1);
  }
  std::sort(m_rows.begin(), m_rows.end());
  m_rows.erase(std::unique(m_rows.begin(), m_rows.end()), m_rows.end());
  m_open_of_left.assign(m_edges.size(), -1);
  m_crossings_left = k_crossing_budget_base + 4 * long(m_edges.size());

  size_t next_edge = 0, row = 0;
  double y = m_rows[0];
  // y grows strictly every pass, through the rows and at most one crossing
  // per edge pair (see close_slab), so the loop ends.
  for (;;) {
    size_t keep = 0;
    for (int a : m_active)
      if (m_edges[size_t(a)].y1 > y) m_active[keep++] = a;
    m_active.resize(keep);
    while (next_edge < m_edges.size() && m_edges[next_edge].y0 <= y) insert_active(int(next_edge++), y);
    while (row < m_rows.size() && m_rows[row] <= y) ++row;
    if (row == m_rows.size() || m_active.empty()) {
      m_active.clear();
      update_trapezoids(y);   // ends every open trapezoid
      if (row == m_rows.size()) break;
      y = m_rows[row];
      continue;
    }
    double y_next = close_slab(y, m_rows[row]);
    update_trapezoids(y);
    y = y_next;
  }
  m_out = nullptr;
  return m_triangles;
}

}  // namespace swf::tesselate
