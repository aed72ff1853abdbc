/*
 * Tests drive path_tessellator in the order begin_shape, paths (begin_path, segments, end_path),
 * end_shape, and inspect what recording_accepter collected: triangle lists per fill style and line
 * strips per line style. Fills are judged by summed triangle area and by point coverage, strips by
 * their point count. Each test owns its tessellator except the last, which goes through the shared
 * free functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "swf/render/tesselate.h"
#include "tess_test_util.h"

namespace swf::tesselate {
namespace {

using testing::recording_accepter;

// One point of a polyline handed to add_poly.
struct seg {
  float x, y;
};

// Adds a path of straight segments.
void add_poly(path_tessellator& t, int fill0, int fill1, int line, std::initializer_list<seg> pts) {
  // The first point is dereferenced without a check, so pts must hold at least one point; it opens
  // the path with the given styles and every later point becomes a line segment.
  auto it = pts.begin();
  t.begin_path(fill0, fill1, line, it->x, it->y);
  for (++it; it != pts.end(); ++it) t.add_line_segment(it->x, it->y);
  t.end_path();
}

// Each side is its own two-point path with fill 0 on the right; the four must be joined by
// matching endpoints before one 100 by 100 fill can appear.
TEST(Tessellator, FourSeparateSidesOfASquareJoinAndFill) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  // Out of order, as edges of one fill often come from different records.
  add_poly(t, -1, 0, -1, {{100, 0}, {100, 100}});
  add_poly(t, -1, 0, -1, {{0, 100}, {0, 0}});
  add_poly(t, -1, 0, -1, {{0, 0}, {100, 0}});
  add_poly(t, -1, 0, -1, {{100, 100}, {0, 100}});
  t.end_shape();
  ASSERT_EQ(acc.trilists.size(), 1u);
  EXPECT_EQ(acc.trilists[0].style, 0);
  // Each triangle has three corners of two floats each, so six floats per declared triangle.
  EXPECT_EQ(size_t(acc.trilists[0].declared_triangles) * 6, acc.trilists[0].coords.size());
  EXPECT_NEAR(testing::triangles_area(acc.trilists[0].coords), 10000, 1e-3);
  EXPECT_EQ(acc.shapes_ended, 1);
}

// Three sides that never return to the start: the fill is dropped but line style 0 still yields
// one strip.
TEST(Tessellator, SquareWithOneSideMissingIsNotFilledButStillStroked) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  add_poly(t, -1, 0, 0, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  t.end_shape();
  EXPECT_TRUE(acc.trilists.empty());
  ASSERT_EQ(acc.strips.size(), 1u);
  // Four points of two floats each.
  EXPECT_EQ(acc.strips[0].coords.size(), 8u);
}

// Fill 0 on one side and fill 1 on the other make two trilists, each covering the whole 10000-unit
// square.
TEST(Tessellator, TwoSidedPathFillsBothStyles) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  add_poly(t, 0, 1, -1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  t.end_shape();
  ASSERT_EQ(acc.trilists.size(), 2u);
  for (int style : {0, 1}) {
    const auto* l = acc.find(style);
    ASSERT_NE(l, nullptr) << style;
    EXPECT_NEAR(testing::triangles_area(l->coords), 10000, 1e-3);
  }
}

// A fill given only as fill0 with fill1 at -1 still comes out as one style-3 list of area 50 * 50
// = 2500.
TEST(Tessellator, LeftOnlyFillIsMovedToTheOtherSide) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  add_poly(t, 3, -1, -1, {{0, 0}, {0, 50}, {50, 50}, {50, 0}, {0, 0}});
  t.end_shape();
  ASSERT_EQ(acc.trilists.size(), 1u);
  EXPECT_EQ(acc.trilists[0].style, 3);
  EXPECT_NEAR(testing::triangles_area(acc.trilists[0].coords), 2500, 1e-3);
}

// The inner square carries fill 0 on its other side, so it cuts a hole: 10000 - 2500 = 7500, with
// the centre uncovered and the ring covered once.
TEST(Tessellator, HoleOfTheSameFillIsLeftOpen) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  add_poly(t, -1, 0, -1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  add_poly(t, 0, -1, -1, {{25, 25}, {75, 25}, {75, 75}, {25, 75}, {25, 25}});
  t.end_shape();
  ASSERT_EQ(acc.trilists.size(), 1u);
  const auto& c = acc.trilists[0].coords;
  EXPECT_NEAR(testing::triangles_area(c), 7500, 1e-3);
  EXPECT_EQ(testing::coverage_at(c, 50.5, 50.5), 0);
  EXPECT_EQ(testing::coverage_at(c, 10.5, 50.5), 1);
}

// The shared edge from (50,0) to (50,50) carries fill 1 and fill 0, so each style gathers its own
// closed square of 2500.
TEST(Tessellator, FillsAreTriangulatedSeparatelyPerStyle) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  // Two abutting squares sharing the middle edge, fill 0 left, fill 1 right.
  add_poly(t, -1, 0, -1, {{0, 0}, {50, 0}});
  add_poly(t, 1, 0, -1, {{50, 0}, {50, 50}});
  add_poly(t, -1, 0, -1, {{50, 50}, {0, 50}, {0, 0}});
  add_poly(t, -1, 1, -1, {{50, 0}, {100, 0}, {100, 50}, {50, 50}});
  t.end_shape();
  ASSERT_NE(acc.find(0), nullptr);
  ASSERT_NE(acc.find(1), nullptr);
  EXPECT_NEAR(testing::triangles_area(acc.find(0)->coords), 2500, 1e-3);
  EXPECT_NEAR(testing::triangles_area(acc.find(1)->coords), 2500, 1e-3);
  EXPECT_EQ(testing::coverage_at(acc.find(1)->coords, 75.3, 20.7), 1);
}

// A curve whose control point lies 400 twips off a zero-length chord: the
// first midpoint deviation is 200 and every halving divides it by four.
struct flatten_case {
  // Passed straight to begin_shape.
  float tolerance;
  size_t points;   // strip points including the start
};

// Deviation starts at 200 and quarters per level; a level splits while its deviation is not below
// the tolerance. Tolerance 250: no split, 2 points. 200: one split, 3 points. 20: 200 and 50
// split, 12.5 stops, 5 points. Tolerances 1, 0 and -5 all give 17 points, so splitting stops at 16
// segments whatever the tolerance.
TEST(Tessellator, CurveFlatteningFollowsTheMidpointErrorRule) {
  const flatten_case cases[] = {{20, 5}, {250, 2}, {200, 3}, {1, 17}, {0, 17}, {-5, 17}};
  for (const flatten_case& c : cases) {
    recording_accepter acc;
    path_tessellator t;
    t.begin_shape(&acc, c.tolerance);
    // No fills and line style 0, so the only output is the strip being counted.
    t.begin_path(-1, -1, 0, 0, 0);
    // Start and end are both the origin, giving the zero-length chord.
    t.add_curve_segment(0, 400, 0, 0);
    t.end_path();
    t.end_shape();
    ASSERT_EQ(acc.strips.size(), 1u);
    EXPECT_EQ(acc.strips[0].coords.size() / 2, c.points) << "tolerance " << c.tolerance;
  }
}

// Near 1e7 the float step is one unit, and the second curve has a NaN control point; the bound is
// the start point plus at most 2^k_max_curve_depth segments for each of the two curves.
TEST(Tessellator, FlatteningEndsWhereRoundingKeepsACurveFromLookingFlat) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1e-30f);
  t.begin_path(-1, -1, 0, 1e7f, 1e7f);
  t.add_curve_segment(1e7f + 1, 1e7f - 3, 1e7f, 1e7f + 2);
  t.add_curve_segment(std::numeric_limits<float>::quiet_NaN(), 0, 5, 5);
  t.end_path();
  t.end_shape();
  ASSERT_EQ(acc.strips.size(), 1u);
  EXPECT_LE(acc.strips[0].coords.size() / 2, size_t(1 + 2 * (1 << k_max_curve_depth)));
}

// Eight quadratic curves approximate a circle of radius 1000 with tolerance 2.
TEST(Tessellator, CircleOfCurvesCoversTheDiscWithinTheTolerance) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 2);
  const float r = 1000, k = r * std::tan(3.14159265f / 8);
  t.begin_path(-1, 0, -1, r, 0);
  for (int i = 0; i < 8; ++i) {
    float a0 = i * 3.14159265f / 4, am = a0 + 3.14159265f / 8, a1 = a0 + 3.14159265f / 4;
    // r / cos(pi/8), the distance at the mid-angle where the tangents at the two anchors meet.
    float cr = std::sqrt(r * r + k * k);
    // Anchors on whole twips, as in a movie, so the outline closes exactly.
    t.add_curve_segment(cr * std::cos(am), cr * std::sin(am), std::round(r * std::cos(a1)),
                        std::round(r * std::sin(a1)));
  }
  t.end_path();
  t.end_shape();
  ASSERT_EQ(acc.trilists.size(), 1u);
  // The allowed error is 1% of r squared, 10000 against a disc of about 3.14e6.
  EXPECT_NEAR(testing::triangles_area(acc.trilists[0].coords), 3.14159265 * r * r, 0.01 * r * r);
}

// A lone point with a line style and a two-point path with line -1 both give no strip; only the
// third path is stroked.
TEST(Tessellator, LineStripsNeedTwoPointsAndALineStyle) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  add_poly(t, -1, -1, 2, {{0, 0}});
  add_poly(t, -1, -1, -1, {{0, 0}, {10, 10}});
  add_poly(t, -1, -1, 2, {{0, 0}, {10, 10}});
  t.end_shape();
  ASSERT_EQ(acc.strips.size(), 1u);
  EXPECT_EQ(acc.strips[0].style, 2);
}

// Segments before any begin_path and an end_path with no open path add nothing, yet end_shape is
// still reported once.
TEST(Tessellator, SegmentsOutsideAPathAreIgnored) {
  recording_accepter acc;
  path_tessellator t;
  t.begin_shape(&acc, 1);
  t.add_line_segment(5, 5);
  t.add_curve_segment(1, 1, 2, 2);
  t.end_path();
  t.end_shape();
  EXPECT_TRUE(acc.trilists.empty());
  EXPECT_TRUE(acc.strips.empty());
  EXPECT_EQ(acc.shapes_ended, 1);
}

// Triangle (0,0), (10,0), (10,10) has area 10 * 10 / 2 = 50.
TEST(Tessellator, SharedTessellatorDrivesTheFreeFunctions) {
  recording_accepter acc;
  begin_shape(&acc, 1);
  begin_path(-1, 0, -1, 0, 0);
  add_line_segment(10, 0);
  add_line_segment(10, 10);
  add_line_segment(0, 0);
  end_path();
  end_shape();
  ASSERT_EQ(acc.trilists.size(), 1u);
  EXPECT_NEAR(testing::triangles_area(acc.trilists[0].coords), 50, 1e-4);
}

}  // namespace
}  // namespace swf::tesselate
