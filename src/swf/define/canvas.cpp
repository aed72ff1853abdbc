/*
 * Records drawing calls (fills, line styles, moves, lines, curves) as paths of edges. Style
 * indices are 1-based positions in the style lists, with 0 meaning none. A style change or a move
 * sets m_current_path to -1, so the next edge opens a new path at the pen with the current styles.
 * Each geometry change clears cached meshes. Calls past MAX_STYLES or MAX_EDGES are silently
 * ignored.
 */
#include <cmath>

#include "swf/define/shape.h"

namespace swf {

void canvas::begin_fill(const rgba& color) {
  // The previous fill's contour is closed first, so a new fill never continues an open one.
  end_fill();
  if (m_fill_styles.size() >= MAX_STYLES) return;
  fill_style style;
  style.m_type = FILL_SOLID;
  style.m_color = color;
  m_fill_styles.push_back(style);
  // The size after the push is the new style's 1-based index.
  m_current_fill = m_fill_styles.size();
  m_current_path = -1;
  clear_meshes();
}

void canvas::end_fill() {
  if (m_current_fill == 0) return;
  close_contour();
  m_current_fill = 0;
  m_current_path = -1;
  clear_meshes();
}

void canvas::line_style(float width_twips, const rgba& color) {
  if (m_line_styles.size() >= MAX_STYLES) return;
  class line_style style;
  // The width is truncated to a whole number of twips.
  style.m_width = uint16_t(width_twips);
  style.m_color = color;
  m_line_styles.push_back(style);
  m_current_line = m_line_styles.size();
  m_current_path = -1;
}

void canvas::no_line_style() {
  m_current_line = 0;
  m_current_path = -1;
}

void canvas::move_to(float x, float y) {
  close_contour();
  m_pen_x = x;
  m_pen_y = y;
  m_current_path = -1;
}

// A straight edge is stored as a curve whose control point equals its anchor.
void canvas::line_to(float x, float y) { add_edge(edge(x, y, x, y)); }

void canvas::curve_to(float cx, float cy, float ax, float ay) { add_edge(edge(cx, cy, ax, ay)); }

// Meshes are not copied; the clone starts without them.
canvas* canvas::clone() const {
  canvas* c = new canvas;
  c->m_bound = m_bound;
  c->m_fill_styles = m_fill_styles;
  c->m_line_styles = m_line_styles;
  c->m_paths = m_paths;
  c->m_current_fill = m_current_fill;
  c->m_current_line = m_current_line;
  c->m_pen_x = m_pen_x;
  c->m_pen_y = m_pen_y;
  c->m_current_path = m_current_path;
  c->m_edge_count = m_edge_count;
  c->m_has_bound = m_has_bound;
  return c;
}

// A filled contour that does not end where it began gets the straight edge
// back to its start, so the tessellator sees it closed.
void canvas::close_contour() {
  if (m_current_fill == 0 || m_current_path < 0) return;
  const path& p = m_paths[m_current_path];
  if (p.m_edges.empty()) return;
  // Closing adds a straight edge from the pen back to the path's start point.
  if (m_pen_x != p.m_ax || m_pen_y != p.m_ay) add_edge(edge(p.m_ax, p.m_ay, p.m_ax, p.m_ay));
}

void canvas::start_path() {
  m_paths.push_back(path(m_current_fill, 0, m_current_line, m_pen_x, m_pen_y));
  m_current_path = m_paths.size() - 1;
  grow_bound(m_pen_x, m_pen_y);
}

void canvas::add_edge(const edge& e) {
  if (m_edge_count >= MAX_EDGES) return;
  // Edges with non-finite coordinates are dropped, so the bound stays finite.
  if (!std::isfinite(e.m_cx) || !std::isfinite(e.m_cy) || !std::isfinite(e.m_ax) || !std::isfinite(e.m_ay)) return;
  if (m_current_path < 0) start_path();
  m_paths[m_current_path].m_edges.push_back(e);
  ++m_edge_count;
  m_pen_x = e.m_ax;
  m_pen_y = e.m_ay;
  // The control point is included, so the bound covers a curve's hull rather than only its ends.
  grow_bound(e.m_cx, e.m_cy);
  grow_bound(e.m_ax, e.m_ay);
  clear_meshes();
}

void canvas::grow_bound(float x, float y) {
  if (!m_has_bound) {
    m_bound.set(x, x, y, y);
    m_has_bound = true;
    return;
  }
  m_bound.set(std::fmin(m_bound.x_min, x), std::fmax(m_bound.x_max, x), std::fmin(m_bound.y_min, y),
              std::fmax(m_bound.y_max, y));
}

}  // namespace swf
