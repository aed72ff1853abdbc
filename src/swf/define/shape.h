// Shape definitions (DefineShape 1-4): styles and outline paths in twips.
#pragma once
#include "swf/base/array.h"
#include "swf/define/character_def.h"
#include "swf/define/styles.h"

namespace swf {

class mesh_set;
class movie_definition_sub;

struct edge {
  float m_cx = 0, m_cy = 0;   // control point
  float m_ax = 0, m_ay = 0;   // anchor point
  edge() = default;
  edge(float cx, float cy, float ax, float ay) : m_cx(cx), m_cy(cy), m_ax(ax), m_ay(ay) {}
  bool is_straight() const { return m_cx == m_ax && m_cy == m_ay; }
};

struct path {
  int m_fill0 = 0;            // 1-based style indices; 0 none, -1 reset
  int m_fill1 = 0;
  int m_line = 0;
  float m_ax = 0, m_ay = 0;   // start point
  array<edge> m_edges;
  bool m_new_shape = false;   // separator inserted by a new-styles record

  path() = default;
  path(int fill0, int fill1, int line, float ax, float ay)
      : m_fill0(fill0), m_fill1(fill1), m_line(line), m_ax(ax), m_ay(ay) {}
  bool is_empty() const { return m_edges.empty(); }
  bool point_test(float x, float y) const;
};

class shape_character_def : public character_def {
 public:
  shape_character_def();
  ~shape_character_def() override;

  // Reads a DefineShape body after the character id.
  void read(swf_stream* in, int tag_type, bool with_style, movie_definition_sub* m);

  const char* kind_name() const override { return "shape"; }
  bool point_test_local(float x, float y) override;
  rect get_bound() const override { return m_bound; }
  void output_cached_data(base_file* out, const cache_options& options) override;
  void input_cached_data(base_file* in) override;

  const array<fill_style>& get_fill_styles() const { return m_fill_styles; }
  const array<line_style>& get_line_styles() const { return m_line_styles; }
  const array<path>& get_paths() const { return m_paths; }
  array<mesh_set*>& get_cached_meshes() { return m_cached_meshes; }
  const rect& get_edge_bound() const { return m_edge_bound; }

 protected:
  friend class morph2_character_def;
  void clear_meshes();

  rect m_bound;
  rect m_edge_bound;            // DefineShape4
  bool m_uses_nonscaling_strokes = false;
  bool m_uses_scaling_strokes = false;
  array<fill_style> m_fill_styles;
  array<line_style> m_line_styles;
  array<path> m_paths;
  array<mesh_set*> m_cached_meshes;
};

// A shape filled at run time by the drawing methods of movie clips.
//
// A pen moves over the canvas in twips. Every change of fill or line style,
// and every move of the pen, starts a new path; a fill's contours are
// closed when the pen leaves them (moveTo, a new fill, endFill), so the
// tessellator fills them by their even-odd interior and an inner contour
// of the same fill makes a hole. The cached meshes are dropped on every
// change. A canvas takes at most MAX_EDGES edges and MAX_STYLES styles of
// each kind; drawing beyond that is ignored.
class canvas : public shape_character_def {
 public:
  static constexpr int MAX_EDGES = 200000;
  static constexpr int MAX_STYLES = 4096;

  bool is(int id) const override { return id == CLASS_CANVAS || shape_character_def::is(id); }
  const char* kind_name() const override { return "canvas"; }

  void begin_fill(const rgba& color);
  void end_fill();
  void line_style(float width_twips, const rgba& color);
  void no_line_style();
  void move_to(float x, float y);
  void line_to(float x, float y);
  void curve_to(float cx, float cy, float ax, float ay);
  // A copy with the same paths, styles and pen (for duplicated clips).
  canvas* clone() const;

 private:
  void close_contour();
  void start_path();
  void add_edge(const edge& e);
  void grow_bound(float x, float y);

  int   m_current_fill = 0;      // 1-based, 0 none
  int   m_current_line = 0;      // 1-based, 0 none
  float m_pen_x = 0, m_pen_y = 0;
  int   m_current_path = -1;     // the path edges go to; -1: start one first
  int   m_edge_count = 0;
  bool  m_has_bound = false;
};

// Reads fill and line style arrays, appending to the given ones.
void read_fill_styles(array<fill_style>* styles, swf_stream* in, int tag_type, movie_definition_sub* m);
void read_line_styles(array<line_style>* styles, swf_stream* in, int tag_type, movie_definition_sub* m);

// Reads SHAPE / SHAPEWITHSTYLE records (after the styles) into paths.
// Style changes carrying new styles append them to the arrays given.
void read_shape_records(swf_stream* in, int tag_type, array<path>* paths, array<fill_style>* fills,
                        array<line_style>* lines, movie_definition_sub* m);

void shape_loader(swf_stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swf
