// Shapes tessellated per second on complex outlines: the whole tessellator
// (flattening, joining, triangulation) and the triangulation alone, next to
// the GLU tessellator triangulating the same flattened contours with the
// odd winding rule in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "swf/render/tesselate.h"
#include "swf/render/triangulate.h"

#ifdef PH_HAVE_GLU
#include <GL/glu.h>
#endif

namespace {

using namespace swf;
using tesselate::tess_point;

// One closed outline: a start point and quadratic edges (control, anchor);
// a straight edge has its control point on its anchor.
struct outline {
  // ctrl and anchor are parallel: edge i runs from the previous anchor (or start) through ctrl[i]
  // to anchor[i].
  tess_point start;
  std::vector<tess_point> ctrl, anchor;
};

struct shape {
  // The name is used as the benchmark label.
  const char* name;
  std::vector<outline> outlines;
};

constexpr float k_pi = 3.14159265f;

// A wavy ring around (cx, cy): n quadratic edges whose anchors alternate
// between two radii, anchors on whole twips so the outline closes exactly.
outline wavy_ring(float cx, float cy, float r, float wobble, int n, bool curves) {
  outline o;
  // Point i wraps by i % n, so point n is computed exactly as point 0 and the ring closes. Odd
  // points lie at r + wobble and even ones at r - wobble.
  auto at = [&](int i) {
    float a = 2 * k_pi * float(i % n) / float(n);
    float rr = r + ((i % 2) ? wobble : -wobble);
    return tess_point{std::round(cx + rr * std::cos(a)), std::round(cy + rr * std::sin(a))};
  };
  o.start = at(0);
  for (int i = 1; i <= n; ++i) {
    tess_point p = at(i);
    // The control point lies halfway between the two anchors' angles, at 1.15 r. With n = 4 and i
    // = 1 that angle is 45 degrees.
    float a = 2 * k_pi * (float(i) - 0.5f) / float(n);
    // For straight rings the control point equals the anchor, which feed() then sends as a line
    // segment.
    tess_point c = curves ? tess_point{cx + (r * 1.15f) * std::cos(a), cy + (r * 1.15f) * std::sin(a)} : p;
    o.ctrl.push_back(c);
    o.anchor.push_back(p);
  }
  return o;
}

std::vector<shape> make_shapes() {
  std::vector<shape> s;
  // A flower of 240 curves with 12 curved holes.
  shape flower{"curves_holes", {wavy_ring(0, 0, 6000, 400, 240, true)}};
  // Twelve holes of radius 700 sit 3500 from the centre, well inside the 6000 ring.
  for (int i = 0; i < 12; ++i) {
    float a = 2 * k_pi * float(i) / 12;
    flower.outlines.push_back(wavy_ring(3500 * std::cos(a), 3500 * std::sin(a), 700, 60, 24, true));
  }
  s.push_back(flower);
  // A coastline of 4000 straight edges with 40 small islands cut out.
  shape coast{"edges_4000", {wavy_ring(0, 0, 15000, 900, 4000, false)}};
  for (int i = 0; i < 40; ++i) {
    float a = 2 * k_pi * float(i) / 40;
    coast.outlines.push_back(wavy_ring(9000 * std::cos(a), 9000 * std::sin(a), 500, 80, 40, false));
  }
  s.push_back(coast);
  // Glyph-like rings: 60 small outlines with holes, as in a line of text.
  shape text{"glyph_rings", {}};
  for (int i = 0; i < 60; ++i) {
    // 20 columns by 3 rows, 400 apart across and 500 down; ring 25 is centred at (2000, 500).
    float x = float(i % 20) * 400, y = float(i / 20) * 500;
    text.outlines.push_back(wavy_ring(x, y, 180, 20, 16, true));
    // A smaller ring at the same centre is the glyph's hole.
    text.outlines.push_back(wavy_ring(x, y, 90, 10, 8, true));
  }
  s.push_back(text);
  // A comb whose teeth touch the spine: self-touching contour.
  shape comb{"comb_touching", {}};
  outline c;
  c.start = {0, 0};
  auto line = [&](float x, float y) {
    c.ctrl.push_back({x, y});
    c.anchor.push_back({x, y});
  };
  // Each tooth takes four edges: along the spine to x + 20, up to 2000, across to x + 40 and back
  // down to 0.
  for (int t = 0; t < 300; ++t) {
    float x = float(t) * 40;
    line(x + 20, 0);
    line(x + 20, 2000);
    line(x + 40, 2000);
    line(x + 40, 0);
  }
  // The last tooth ends at (12000, 0); these three edges close the outline below the spine, back
  // at the start.
  line(12000, -500);
  line(0, -500);
  line(0, 0);
  comb.outlines.push_back(c);
  s.push_back(comb);
  return s;
}

const std::vector<shape>& shapes() {
  // Built once and shared by every benchmark; the index passed to each benchmark picks from this
  // list.
  static const std::vector<shape> s = make_shapes();
  return s;
}

void feed(const shape& sh, tesselate_new::mesh_accepter* acc, float tolerance, bool stroke) {
  tesselate::begin_shape(acc, tolerance);
  for (const outline& o : sh.outlines) {
    // flattened() passes stroke true and keeps the line strips its accepter collects, while
    // BM_Tessellate passes false and counts triangles.
    tesselate::begin_path(-1, 0, stroke ? 0 : -1, o.start.x, o.start.y);
    for (size_t i = 0; i < o.anchor.size(); ++i) {
      const tess_point& c = o.ctrl[i];
      const tess_point& a = o.anchor[i];
      // Exact equality of control and anchor marks a straight edge.
      if (c.x == a.x && c.y == a.y) tesselate::add_line_segment(a.x, a.y);
      else tesselate::add_curve_segment(c.x, c.y, a.x, a.y);
    }
    tesselate::end_path();
  }
  tesselate::end_shape();
}

class counting_accepter : public tesselate_new::mesh_accepter {
 public:
  long triangles = 0;
  std::vector<std::vector<tess_point>> strips;
  // Only the triangle counts are summed and the vertex data is dropped, so the timing covers the
  // tessellator's own work.
  void begin_trilist(int, int n) override { triangles += n; }
  void accept_trilist_batch(const float*, int) override {}
  void end_trilist() override {}
  void accept_line_strip(int, const float* c, int n) override {
    std::vector<tess_point> s;
    // The closing point is dropped, so a strip of 5 points keeps 4.
    for (int i = 0; i + 1 < n; ++i) s.push_back({c[2 * i], c[2 * i + 1]});   // drop the closing point
    strips.push_back(std::move(s));
  }
  void end_shape() override {}
};

// The flattened contours of a shape at tolerance 15 (one pixel at scale 1).
const std::vector<std::vector<tess_point>>& flattened(size_t index) {
  // Filled once for all shapes in shapes() order, so an index means the same shape everywhere.
  static std::vector<std::vector<std::vector<tess_point>>> cache;
  if (cache.empty()) {
    for (const shape& sh : shapes()) {
      counting_accepter acc;
      feed(sh, &acc, 15, true);
      cache.push_back(acc.strips);
    }
  }
  return cache[index];
}

void BM_Tessellate(benchmark::State& state) {
  const shape& sh = shapes()[size_t(state.range(0))];
  state.SetLabel(sh.name);
  long tris = 0;
  for (auto _ : state) {
    counting_accepter acc;
    feed(sh, &acc, 15, false);
    // The count from the last iteration is the one reported.
    tris = acc.triangles;
    benchmark::DoNotOptimize(tris);
  }
  state.counters["triangles"] = double(tris);
  state.SetItemsProcessed(state.iterations());
}

void BM_Triangulate(benchmark::State& state) {
  const auto& contours = flattened(size_t(state.range(0)));
  state.SetLabel(shapes()[size_t(state.range(0))].name);
  size_t points = 0;
  for (const auto& c : contours) points += c.size();
  tesselate::triangulator t;
  std::vector<float> out;
  long tris = 0;
  for (auto _ : state) {
    out.clear();
    // The triangulator and output vector are reused, so each iteration starts by clearing them.
    t.clear();
    for (const auto& c : contours) t.add_contour(c.data(), int(c.size()));
    tris = t.triangulate(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["points"] = double(points);
  state.counters["triangles"] = double(tris);
  state.SetItemsProcessed(state.iterations());
}

#ifdef PH_HAVE_GLU
struct glu_sink {
  long vertices = 0;
  // Points that GLU creates at crossings are collected here and freed after each polygon.
  std::vector<double*> combined;
};

void GLAPIENTRY glu_vertex(void* v, void* data) {
  benchmark::DoNotOptimize(v);
  ++static_cast<glu_sink*>(data)->vertices;
}
void GLAPIENTRY glu_begin(GLenum, void*) {}
void GLAPIENTRY glu_end(void*) {}
void GLAPIENTRY glu_edge_flag(GLboolean, void*) {}   // forces independent triangles
// GLU asks for a new vertex where edges cross; a heap copy of its coordinates is handed back
// through out.
void GLAPIENTRY glu_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  double* v = new double[3]{coords[0], coords[1], coords[2]};
  static_cast<glu_sink*>(data)->combined.push_back(v);
  *out = v;
}

void BM_GluTriangulate(benchmark::State& state) {
  const auto& contours = flattened(size_t(state.range(0)));
  state.SetLabel(shapes()[size_t(state.range(0))].name);
  std::vector<std::vector<double>> coords;
  for (const auto& c : contours) {
    std::vector<double> v;
    // GLU takes three doubles per vertex, so z is 0.
    for (const tess_point& p : c) v.insert(v.end(), {p.x, p.y, 0.0});
    coords.push_back(std::move(v));
  }
  GLUtesselator* tess = gluNewTess();
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  // A fixed normal keeps GLU from computing one from the contours.
  gluTessNormal(tess, 0, 0, 1);
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(glu_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(glu_vertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(glu_end));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(glu_edge_flag));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(glu_combine));
  long tris = 0;
  for (auto _ : state) {
    glu_sink sink;
    gluTessBeginPolygon(tess, &sink);
    for (auto& c : coords) {
      gluTessBeginContour(tess);
      // The same address serves as both coordinates and vertex data.
      for (size_t i = 0; i < c.size(); i += 3) gluTessVertex(tess, &c[i], &c[i]);
      gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    // Triangles come out independent, so every three vertices make one triangle.
    tris = sink.vertices / 3;
    for (double* v : sink.combined) delete[] v;
  }
  gluDeleteTess(tess);
  state.counters["triangles"] = double(tris);
  state.SetItemsProcessed(state.iterations());
}
// Arguments 0 to 3 cover the four shapes.
BENCHMARK(BM_GluTriangulate)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_Tessellate)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Triangulate)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
