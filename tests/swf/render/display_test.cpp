// Shape and morph display against a recording render handler: which mesh
// set is used at which scale, what reaches the handler, and in what order.
#include <gtest/gtest.h>

#include "null_handler.h"

#include <map>
#include <string>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/load/create_movie.h"
#include "swf/define/mesh_set.h"
#include "swf/define/morph.h"
#include "swf/load/movie_def_impl.h"
#include "swf/render/mesh_set.h"
#include "swf/render/render_handler.h"
#include "swf/render/shape_display.h"
#include "swf/format/settings.h"
#include "swf/define/shape.h"
#include "swfbuild/Movie.h"

namespace swf {
namespace {

using swfbuild::px;

// Records every call it receives as a short name, in call order, so tests can compare whole call
// sequences; fill colours and triangle counts are kept in separate lists.
class recording_handler : public null_handler {
 public:
  std::vector<std::string> calls;
  std::vector<rgba> fill_colors;
  std::vector<int> vertex_counts;

  // Only the overridden calls are recorded; any other handler call leaves no trace in calls.
  void set_matrix(const matrix&) override { calls.push_back("matrix"); }
  void set_color_transform(const color_transform&) override { calls.push_back("cxform"); }
  void draw_triangles(const int16_t*, int n) override {
    calls.push_back("triangles");
    vertex_counts.push_back(n);
  }
  void draw_line_strip(const int16_t*, int) override { calls.push_back("line strip"); }
  // The side is part of the recorded name, so a sequence check also pins which side each fill went
  // to.
  void set_fill_color(int side, rgba c) override {
    calls.push_back("fill color " + std::to_string(side));
    fill_colors.push_back(c);
  }
  void set_fill_bitmap(int side, bitmap_info*, const matrix&, bool clamp) override {
    calls.push_back(std::string("fill bitmap ") + std::to_string(side) + (clamp ? " clamp" : " wrap"));
  }
};

// The bytes that opener serves; load stores the built movie here before create_movie reads it.
std::vector<uint8_t> g_movie;

// Ignores the requested name and wraps whatever g_movie holds at call time, so create_movie always
// opens the most recently loaded test movie.
base_file* opener(const char*) {
  return new base_file(base_file::memory_buffer, int(g_movie.size()), g_movie.data());
}

class ShapeDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    set_render_handler(&m_handler);
    register_file_opener_callback(opener);
  }
  // The curve error factor is a global setting that CurveErrorFactorScalesTheTolerance changes to
  // 2; resetting it to 1 keeps the 15-at-scale-1 expectations of the other tests valid.
  void TearDown() override {
    set_render_handler(nullptr);
    register_file_opener_callback(nullptr);
    set_curve_max_pixel_error(1);
  }
  // Uses EXPECT rather than ASSERT on the builder so the error text is reported, and returns
  // nullptr when the movie did not load; the movie is held in m_movie for the rest of the test.
  character_def* load(swfbuild::Movie& m, int id) {
    EXPECT_TRUE(m.ok()) << m.error();
    g_movie = m.bytes();
    m_movie = create_movie("display_test.swf");
    return m_movie ? m_movie->get_character_def(id) : nullptr;
  }
  static matrix scaled(float s) {
    matrix m;
    m.m[0][0] = m.m[1][1] = s;
    return m;
  }
  // Tolerances of the definition's cached sets, in cache order.
  static std::vector<float> tolerances(shape_character_def& def) {
    std::vector<float> t;
    for (mesh_set* s : def.get_cached_meshes()) t.push_back(s->get_tolerance());
    return t;
  }

  recording_handler m_handler;
  gc_ptr<movie_def_impl> m_movie;
};

// Two fill styles used in the order 2, 1, and a curved edge so that the
// tolerance matters.
swfbuild::Movie two_style_movie() {
  swfbuild::Shape s;
  int red = s.addFill(swfbuild::FillStyle::solid({255, 0, 0, 255}));
  int blue = s.addFill(swfbuild::FillStyle::solid({0, 0, 255, 255}));
  s.fill0(blue).rectangle(px(300), 0, px(100), px(100));
  s.fill0(red).moveTo(0, 0).lineTo(px(100), 0).curveTo(px(150), px(50), px(100), px(100)).lineTo(0, px(100)).lineTo(0, 0);
  swfbuild::Movie m;
  m.defineShape(1, s, 3);
  return m;
}

// The tolerance built is 0.75 × 20 / scale. Scale 1 builds 15, and 1.2 (needing 16.7) reuses it.
// Scale 5 builds 3, and 0.9 (needing 22.2) reuses 15. Scale 0.3 needs 66.7, which is more than
// three times 15, so it builds 50. The cache is kept coarsest first.
TEST_F(ShapeDisplay, MeshSetsFollowTheZoomBands) {
  swfbuild::Movie m = two_style_movie();
  auto* def = static_cast<shape_character_def*>(load(m, 1));
  ASSERT_NE(def, nullptr);
  struct {
    float scale;
    std::vector<float> expected;
  } steps[] = {{1, {15}}, {1.2f, {15}}, {5, {15, 3}}, {0.9f, {15, 3}}, {0.3f, {50, 15, 3}}};
  for (const auto& s : steps) {
    display_shape(*def, scaled(s.scale), color_transform());
    std::vector<float> got = tolerances(*def);
    ASSERT_EQ(got.size(), s.expected.size()) << s.scale;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], s.expected[i], 1e-3) << s.scale;
  }
}

// Factor 2 doubles the scale-1 tolerance from 15 to 30.
TEST_F(ShapeDisplay, CurveErrorFactorScalesTheTolerance) {
  swfbuild::Movie m = two_style_movie();
  auto* def = static_cast<shape_character_def*>(load(m, 1));
  ASSERT_NE(def, nullptr);
  set_curve_max_pixel_error(2);
  display_shape(*def, scaled(1), color_transform());
  ASSERT_EQ(def->get_cached_meshes().size(), 1);
  EXPECT_FLOAT_EQ(def->get_cached_meshes()[0]->get_tolerance(), 30);
}

// Red is added first, so it is style 1, even though the blue rectangle is drawn first; fills go
// out in style order, not drawing order.
TEST_F(ShapeDisplay, StylesAreAppliedToSideZeroInStyleOrder) {
  swfbuild::Movie m = two_style_movie();
  auto* def = static_cast<shape_character_def*>(load(m, 1));
  ASSERT_NE(def, nullptr);
  display_shape(*def, scaled(1), color_transform());
  // Matrix and colour transform are set once, before any fill, then one fill-then-triangles pair
  // per style, always on side 0.
  std::vector<std::string> expected = {"matrix", "cxform", "fill color 0", "triangles", "fill color 0", "triangles"};
  EXPECT_EQ(m_handler.calls, expected);
  ASSERT_EQ(m_handler.fill_colors.size(), 2u);
  EXPECT_EQ(m_handler.fill_colors[0], rgba(255, 0, 0, 255));   // style 1 first
  EXPECT_EQ(m_handler.fill_colors[1], rgba(0, 0, 255, 255));
  for (int n : m_handler.vertex_counts) EXPECT_EQ(n % 3, 0);
}

// A near-zero scale draws nothing and builds no set, and neither does a call made with no handler
// set, so the cache stays empty.
TEST_F(ShapeDisplay, NothingIsDrawnOrBuiltWithoutHandlerOrScale) {
  swfbuild::Movie m = two_style_movie();
  auto* def = static_cast<shape_character_def*>(load(m, 1));
  ASSERT_NE(def, nullptr);
  display_shape(*def, scaled(0.0000001f), color_transform());
  set_render_handler(nullptr);
  display_shape(*def, scaled(1), color_transform());
  EXPECT_TRUE(m_handler.calls.empty());
  EXPECT_EQ(def->get_cached_meshes().size(), 0);
}

// newStyles starts a second style list; both lists end up as two layers of one mesh set, drawn in
// layer order, each with its own style 1.
TEST_F(ShapeDisplay, NewStylesSeparateLayersDrawnInOrder) {
  swfbuild::Shape s;
  s.fill0(s.addFill(swfbuild::FillStyle::solid({1, 2, 3, 255}))).rectangle(0, 0, px(10), px(10));
  s.newStyles();
  s.fill0(s.addFill(swfbuild::FillStyle::solid({4, 5, 6, 255}))).rectangle(px(5), px(5), px(10), px(10));
  swfbuild::Movie m;
  m.defineShape(1, s, 2);
  auto* def = static_cast<shape_character_def*>(load(m, 1));
  ASSERT_NE(def, nullptr);
  display_shape(*def, scaled(1), color_transform());
  ASSERT_EQ(def->get_cached_meshes().size(), 1);
  EXPECT_EQ(def->get_cached_meshes()[0]->layers().size(), 2);
  ASSERT_EQ(m_handler.fill_colors.size(), 2u);
  EXPECT_EQ(m_handler.fill_colors[0], rgba(1, 2, 3, 255));
  EXPECT_EQ(m_handler.fill_colors[1], rgba(4, 5, 6, 255));
}

// A morph keeps its single set while the ratio stays the same, even at scale 10. A new ratio
// replaces it rather than adding a second set. The fill at ratio 0.75 is 255 × 0.25 = 63.75 and
// 255 × 0.75 = 191.25, expected as 63 and 191.
TEST_F(ShapeDisplay, MorphKeepsOneSetUntilTheRatioChanges) {
  swfbuild::MorphShape ms;
  int f = ms.addFill({swfbuild::FillStyle::solid({255, 0, 0, 255}), swfbuild::FillStyle::solid({0, 0, 255, 255})});
  ms.start().fill0(f).rectangle(0, 0, px(100), px(100));
  ms.end().rectangle(px(100), 0, px(100), px(100));
  swfbuild::Movie m;
  m.defineMorphShape(1, ms);
  auto* def = static_cast<morph2_character_def*>(load(m, 1));
  ASSERT_NE(def, nullptr);
  display_morph(*def, 0.25f, scaled(1), color_transform(), 1);
  ASSERT_EQ(def->get_cached_meshes().size(), 1);
  const mesh_set* first = def->get_cached_meshes()[0];
  EXPECT_FLOAT_EQ(first->get_tolerance(), 15);
  display_morph(*def, 0.25f, scaled(10), color_transform(), 1);   // same ratio: kept whatever the scale
  ASSERT_EQ(def->get_cached_meshes().size(), 1);
  EXPECT_FLOAT_EQ(def->get_cached_meshes()[0]->get_tolerance(), 15);
  display_morph(*def, 0.75f, scaled(2), color_transform(), 2);   // new ratio: rebuilt at 20 / 2 / 2 x 0.75
  ASSERT_EQ(def->get_cached_meshes().size(), 1);
  EXPECT_FLOAT_EQ(def->get_cached_meshes()[0]->get_tolerance(), 3.75f);
  EXPECT_EQ(m_handler.fill_colors.back(), rgba(63, 0, 191, 255));
}

// Index 0 asks for the first triangle list, which belongs to style 1 (red). Its points are whole
// triangles in pixels, and all lie left of x 150, clear of the blue rectangle at x 300. Asking
// also builds the scale-1 set at tolerance 15.
TEST_F(ShapeDisplay, MeshPointsComeFromTheFirstTriangleList) {
  swfbuild::Movie m = two_style_movie();
  auto* def = static_cast<shape_character_def*>(load(m, 1));
  ASSERT_NE(def, nullptr);
  array<point> pts;
  ASSERT_TRUE(shape_mesh_points(*def, 0, &pts));
  ASSERT_GT(pts.size(), 0);
  EXPECT_EQ(pts.size() % 3, 0);
  for (const point& p : pts) EXPECT_LE(p.x, 150.0f);   // the red shape (style 1) only, in pixels
  EXPECT_FLOAT_EQ(def->get_cached_meshes()[0]->get_tolerance(), 15);
}

}  // namespace
}  // namespace swf
