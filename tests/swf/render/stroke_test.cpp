// Strokes as triangles: how many triangles each shape of strip makes, and
// that bad input makes none.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "swf/render/stroke.h"

namespace {

// A 100 twip half width with the same cap at both ends and 8 segments per round part. The case
// names in the table read cap 0 as round, 1 as none and 2 as square, and join 0 as round, 1 as
// bevel and 2 as miter.
swf::stroke_style style(int cap, int join) {
  swf::stroke_style s;
  s.half_width = 100;
  s.start_cap = s.end_cap = cap;
  s.join = join;
  s.round_segments = 8;
  return s;
}

// Each output triangle is six int16 values (three x, y points), so any leftover values would fail
// the check.
size_t triangles(const std::vector<int16_t>& points, const swf::stroke_style& s) {
  std::vector<int16_t> out;
  swf::stroke_line_strip(points.data(), int(points.size() / 2), s, &out);
  EXPECT_EQ(out.size() % 6, 0u);
  return out.size() / 6;
}

TEST(Stroke, TrianglesPerStripShape) {
  const std::vector<int16_t> line = {0, 0, 1000, 0};
  const std::vector<int16_t> bend = {0, 0, 1000, 0, 1000, 1000};
  const std::vector<int16_t> square = {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0};
  struct {
    const char* name;
    std::vector<int16_t> points;
    int cap, join;
    size_t expected;
  } cases[] = {
      {"line, no caps", line, 1, 0, 2},
      {"line, round caps", line, 0, 0, 2 + 8 + 8},
      {"line, square caps", line, 2, 0, 2 + 2 + 2},
      {"bend, bevel, no caps", bend, 1, 1, 4 + 1},
      {"bend, miter, no caps", bend, 1, 2, 4 + 2},
      {"bend, round, no caps", bend, 1, 0, 4 + 8},
      {"closed square: joins, no caps", square, 0, 1, 8 + 4},
      {"repeated points are one", {5, 5, 5, 5, 5, 5}, 0, 0, 8},
      {"a dot without caps", {5, 5}, 1, 0, 0},
      {"a square dot", {5, 5}, 2, 0, 2},
  };
  // A straight piece adds 2 triangles, each round cap or join adds 8, a bevel 1 and a miter 2. The
  // closed square's first point equals its last, so it gets four joins and no caps despite cap 0.
  for (const auto& c : cases) EXPECT_EQ(triangles(c.points, style(c.cap, c.join)), c.expected) << c.name;
}

TEST(Stroke, BadInputMakesNothing) {
  const std::vector<int16_t> line = {0, 0, 1000, 0};
  // One output vector for every bad call, so finding it still empty shows none of them appended
  // anything.
  std::vector<int16_t> out;
  swf::stroke_line_strip(nullptr, 2, style(0, 0), &out);
  swf::stroke_line_strip(line.data(), 0, style(0, 0), &out);
  swf::stroke_line_strip(line.data(), -3, style(0, 0), &out);
  // Zero, negative and NaN half widths.
  for (float width : {0.0f, -5.0f, std::nanf("")}) {
    swf::stroke_style s = style(0, 0);
    s.half_width = width;
    swf::stroke_line_strip(line.data(), 2, s, &out);
  }
  EXPECT_TRUE(out.empty());
}

// Coordinates past the 16-bit range are held at its ends, never wrapped.
TEST(Stroke, WideStrokesNearTheEdgeOfTheRangeStayInIt) {
  // The square start cap reaches 32000 - 1000 = 31000, the check's lower bound. The end reaches
  // 33700, past 32767, where wrapping would give negative values that the check catches.
  const std::vector<int16_t> line = {32000, 0, 32700, 0};
  swf::stroke_style s = style(2, 0);
  s.half_width = 1000;
  std::vector<int16_t> out;
  swf::stroke_line_strip(line.data(), 2, s, &out);
  ASSERT_FALSE(out.empty());
  for (size_t i = 0; i < out.size(); i += 2) EXPECT_GE(out[i], 31000) << i;
}

}  // namespace
