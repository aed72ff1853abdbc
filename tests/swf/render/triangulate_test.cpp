/*
 * Contours go into a triangulator through add_contour; triangulate appends six floats per triangle
 * to a vector and returns the triangle count. Results are checked against the even-odd rule by
 * sampling a grid, and against expected areas where these are known. The cases cover holes of
 * either winding, touching and crossing outlines, repeated points, degenerate shapes, non-finite
 * points, random polygons and clear.
 */
#include <gtest/gtest.h>

#include <random>

#include "swf/render/triangulate.h"
#include "tess_test_util.h"

namespace swf::tesselate {
namespace {

using testing::contour;

// One named set of contours with its expected result.
struct tri_case {
  const char* name;
  std::vector<contour> contours;
  double area;   // expected even-odd area; < 0 when only sampled
};

// Corners in order (x0,y0), right, up, left.
contour square(float x0, float y0, float size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// Same points in opposite order, flipping the winding, which the even-odd rule must ignore.
contour reversed(contour c) { return contour(c.rbegin(), c.rend()); }

// Worked areas: overlapping squares 10000 + 10000 - 2 * 2500 = 15000; nested squares 90000 - 40000
// + 10000 = 60000; bow tie two triangles of 2500; the pentagram is only sampled because its centre
// is excluded.
std::vector<tri_case> cases() {
  return {
      {"square", {square(0, 0, 100)}, 10000},
      {"square with hole", {square(0, 0, 100), reversed(square(25, 25, 50))}, 7500},
      {"hole with the same winding", {square(0, 0, 100), square(25, 25, 50)}, 7500},
      {"hole touching the outline",
       {square(0, 0, 100), {{0, 25}, {50, 25}, {50, 75}, {0, 75}}}, 7500},
      {"self-touching at a corner",
       {{{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}, {50, 100}, {50, 50}, {0, 50}}}, 5000},
      {"bow tie", {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}}, 5000},
      {"duplicate and collinear points",
       {{{0, 0}, {0, 0}, {50, 0}, {100, 0}, {100, 0}, {100, 50}, {100, 100}, {0, 100}, {0, 100}}},
       10000},
      {"overlapping squares", {square(0, 0, 100), square(50, 50, 100)}, 15000},
      {"nested squares", {square(0, 0, 300), square(50, 50, 200), square(100, 100, 100)}, 60000},
      {"zero-width spike",
       {{{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 200}, {50, 100}, {0, 100}}}, 10000},
      {"pentagram", {{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}}, -1},
      {"triangle", {{{0, 0}, {100, 0}, {0, 100}}}, 5000},
      {"degenerate line", {{{0, 0}, {100, 100}, {50, 50}}}, 0},
      {"single point", {{{5, 5}}}, 0},
  };
}

// Samples a steps by steps grid; the fractional offsets 0.3719 and 0.6137 keep samples off the
// whole coordinates where edges lie, so no point sits on a boundary.
void expect_coverage_matches_even_odd(const std::vector<contour>& cs, const std::vector<float>& tris,
                                      float lo, float hi, int steps, const char* name) {
  const double step = (hi - lo) / steps;
  int mismatches = 0;
  for (int i = 0; i < steps; ++i) {
    for (int j = 0; j < steps; ++j) {
      double x = lo + (i + 0.3719) * step, y = lo + (j + 0.6137) * step;
      int expected = testing::even_odd_inside(cs, x, y) ? 1 : 0;
      if (testing::coverage_at(tris, x, y) != expected) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0) << name;
}

// Each case is checked for six floats per returned triangle, for area when known, and over a grid
// from -10 to 310 with 5-unit cells.
TEST(Triangulator, CoversExactlyTheEvenOddInterior) {
  for (const tri_case& c : cases()) {
    triangulator t;
    for (const contour& k : c.contours) t.add_contour(k.data(), int(k.size()));
    std::vector<float> tris;
    int n = t.triangulate(tris);
    EXPECT_EQ(size_t(n) * 6, tris.size()) << c.name;
    if (c.area >= 0) {
      EXPECT_NEAR(testing::triangles_area(tris), c.area, 1e-3) << c.name;
    }
    expect_coverage_matches_even_odd(c.contours, tris, -10, 310, 64, c.name);
  }
}

// The fixed seed makes every run identical; each round has 1 to 3 contours of 3 to 42 points.
TEST(Triangulator, RandomSelfCrossingPolygonsAreCoveredByTheEvenOddRule) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> coord(0, 1000);
  for (int round = 0; round < 20; ++round) {
    std::vector<contour> cs(1 + round % 3);
    for (contour& c : cs) {
      int n = 3 + int(rng() % 40);
      for (int i = 0; i < n; ++i) c.push_back({float(coord(rng)), float(coord(rng))});
    }
    triangulator t;
    for (const contour& k : cs) t.add_contour(k.data(), int(k.size()));
    std::vector<float> tris;
    t.triangulate(tris);
    expect_coverage_matches_even_odd(cs, tris, 0, 1000, 50, "random");
  }
}

// The points with inf or NaN are dropped, leaving the 100 by 100 square.
TEST(Triangulator, NonFinitePointsAreSkipped) {
  const float inf = std::numeric_limits<float>::infinity();
  contour c = {{0, 0}, {100, 0}, {inf, 5}, {100, 100}, {std::nanf(""), 0}, {0, 100}};
  triangulator t;
  t.add_contour(c.data(), int(c.size()));
  std::vector<float> tris;
  t.triangulate(tris);
  EXPECT_NEAR(testing::triangles_area(tris), 10000, 1e-3);
}

TEST(Triangulator, MergesTrapezoidsBetweenTheSameEdges) {
  // A convex polygon with many vertices down both sides still becomes a
  // short list: each trapezoid ends only where one of its edges ends.
  contour c;
  // The left side rises from (0,0) to (50,500) and the right side falls from (150,500) to (200,0),
  // so the area is (200 + 100) / 2 * 500 = 75000.
  for (int i = 0; i <= 50; ++i) c.push_back({float(i), float(i * 10)});
  for (int i = 50; i >= 0; --i) c.push_back({float(200 - i), float(i * 10)});
  triangulator t;
  t.add_contour(c.data(), int(c.size()));
  std::vector<float> tris;
  int n = t.triangulate(tris);
  EXPECT_LE(n, 2 * 100);
  EXPECT_NEAR(testing::triangles_area(tris), 200.0 * 500 - 50.0 * 500, 1e-2);
}

// After clear the earlier square is gone and triangulating yields zero triangles and no floats.
TEST(Triangulator, ClearStartsAnEmptySet) {
  triangulator t;
  contour c = square(0, 0, 10);
  t.add_contour(c.data(), 4);
  std::vector<float> tris;
  EXPECT_GT(t.triangulate(tris), 0);
  t.clear();
  tris.clear();
  EXPECT_EQ(t.triangulate(tris), 0);
  EXPECT_TRUE(tris.empty());
}

}  // namespace
}  // namespace swf::tesselate
