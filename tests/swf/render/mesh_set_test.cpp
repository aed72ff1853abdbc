/*
 * Tests mesh sets directly: the 16-bit truncation of coordinates, building a set with one layer
 * per tessellated sub-shape, and the tolerance cache that reuses or builds sets, keeping them
 * coarsest first. It also round-trips a set through its cached-data form and checks the limits on
 * the curve error setting. counting_shape feeds fixed geometry through the tesselate begin/add/end
 * calls and records each tolerance it is asked for. The cache test tells a reuse from a rebuild by
 * whether that record grew.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/membuf.h"
#include "swf/render/mesh_set.h"

namespace swf {
namespace {

// A square shape that counts its tessellations and records the tolerance.
// With separated set, a second sub-shape (a stroked line) follows.
class counting_shape : public tesselate::tesselating_shape {
 public:
  // Mutable because tesselate is const; one entry per build.
  mutable std::vector<float> tolerances;
  bool separated = false;

  // The square's x of 100.7 is stored as 100 after truncation. With separated set, end_shape then
  // begin_shape starts a second sub-shape: an unfilled line in line style 0 starting at x -5.5,
  // stored as -5.
  void tesselate(float tolerance, tesselate_new::mesh_accepter* acc) const override {
    tolerances.push_back(tolerance);
    tesselate::begin_shape(acc, tolerance);
    tesselate::begin_path(-1, 1, -1, 0, 0);
    tesselate::add_line_segment(100.7f, 0);
    tesselate::add_line_segment(100.7f, 100);
    tesselate::add_line_segment(0, 100);
    tesselate::add_line_segment(0, 0);
    tesselate::end_path();
    if (separated) {
      tesselate::end_shape();
      tesselate::begin_shape(acc, tolerance);
      tesselate::begin_path(-1, -1, 0, -5.5f, 3);
      tesselate::add_line_segment(7, 8);
      tesselate::end_path();
    }
    tesselate::end_shape();
  }
};

// Values are cut toward zero and saturated to the int16 range; NaN gives 0 and +infinity gives
// 32767.
TEST(MeshSet, CoordinatesAreTruncatedTowardZeroAndClamped) {
  struct {
    float in;
    int16_t out;
  } cases[] = {{12345.9f, 12345}, {-12345.9f, -12345}, {0.99f, 0}, {-0.99f, 0},
               {40000, 32767},    {-40000, -32768},    {std::nanf(""), 0},
               {std::numeric_limits<float>::infinity(), 32767}};
  for (const auto& c : cases) EXPECT_EQ(truncate_to_twip16(c.in), c.out) << c.in;
}

TEST(MeshSet, BuilderPutsEachSubShapeInItsOwnLayer) {
  counting_shape shape;
  shape.separated = true;
  std::unique_ptr<mesh_set> set(build_mesh_set(&shape, 10));
  EXPECT_EQ(set->get_tolerance(), 10);
  ASSERT_EQ(set->layers().size(), 2);
  const mesh_layer& fills = set->layers()[0];
  // Meshes are indexed by fill style; the square uses fill 1, so slot 0 stays empty. Its 12 values
  // are two triangles × 3 points × 2 coordinates.
  ASSERT_EQ(fills.m_meshes.size(), 2);   // slot 0 empty, slot 1 the square
  EXPECT_EQ(fills.m_meshes[0], nullptr);
  ASSERT_NE(fills.m_meshes[1], nullptr);
  EXPECT_EQ(fills.m_meshes[1]->m_triangle_strip.size(), 12);
  for (int16_t v : fills.m_meshes[1]->m_triangle_strip) EXPECT_TRUE(v == 0 || v == 100) << v;
  const mesh_layer& lines = set->layers()[1];
  ASSERT_EQ(lines.m_line_strips.size(), 1);
  EXPECT_EQ(lines.m_line_strips[0]->m_style, 0);
  EXPECT_EQ(lines.m_line_strips[0]->m_coords[0], -5);
}

// Needing 46 rejects the 15 set, since 15 × 3 = 45 < 46, and builds 0.75 × 46 = 34.5. Needing 40
// reuses 34.5. Needing 3 builds 2.25 even though a set at 3 is cached.
TEST(MeshSet, CacheReusesSetsUpToThreeTimesFinerThanNeeded) {
  counting_shape shape;
  array<mesh_set*> cache;
  struct {
    float needed;
    float built;   // 0 when a cached set is reused
    std::vector<float> order;
  } steps[] = {
      {20, 15, {15}},                 // scale 1
      {20 / 1.2f, 0, {15}},           // scale 1.2 reuses the set built at 15
      {4, 3, {15, 3}},                // scale 5
      {46, 34.5f, {34.5f, 15, 3}},    // 15 is more than three times finer
      {40, 0, {34.5f, 15, 3}},
      {3, 2.25f, {34.5f, 15, 3, 2.25f}},
  };
  for (const auto& s : steps) {
    size_t before = shape.tolerances.size();
    const mesh_set* set = find_or_build_mesh_set(cache, &shape, s.needed);
    ASSERT_NE(set, nullptr);
    if (s.built > 0) {
      ASSERT_EQ(shape.tolerances.size(), before + 1) << s.needed;
      EXPECT_FLOAT_EQ(shape.tolerances.back(), s.built);
    } else {
      EXPECT_EQ(shape.tolerances.size(), before) << s.needed;
    }
    ASSERT_EQ(cache.size(), int(s.order.size()));
    for (int i = 0; i < cache.size(); ++i) EXPECT_FLOAT_EQ(cache[i]->get_tolerance(), s.order[size_t(i)]);
  }
  // The cache holds raw pointers that the caller deletes.
  for (mesh_set* m : cache) delete m;
}

// The empty fill slot and the line's y coordinate of 3 both survive being written to memory and
// read back.
TEST(MeshSet, BuiltSetsSurviveTheCacheRecord) {
  counting_shape shape;
  shape.separated = true;
  std::unique_ptr<mesh_set> set(build_mesh_set(&shape, 15));
  base_file out(base_file::memory_buffer);
  set->output_cached_data(&out);
  const membuf* bytes = out.get_memory_buffer();
  ASSERT_NE(bytes, nullptr);
  base_file in(base_file::memory_buffer, bytes->size(), bytes->data());
  mesh_set copy;
  ASSERT_TRUE(copy.input_cached_data(&in));
  EXPECT_EQ(copy.get_tolerance(), 15);
  ASSERT_EQ(copy.layers().size(), 2);
  EXPECT_EQ(copy.layers()[0].m_meshes[0], nullptr);
  EXPECT_EQ(copy.layers()[0].m_meshes[1]->m_triangle_strip.size(), 12);
  EXPECT_EQ(copy.layers()[1].m_line_strips[0]->m_coords[1], 3);
}

// The stored value is clamped to 0.000001 to 1000000, and NaN becomes the upper bound.
TEST(MeshSet, CurveErrorIsLimited) {
  struct {
    float in, stored;
  } cases[] = {{0, 0.000001f}, {2000000, 1000000}, {std::nanf(""), 1000000}, {-3, 0.000001f},
               {2.5f, 2.5f},   {1, 1}};
  for (const auto& c : cases) {
    set_curve_max_pixel_error(c.in);
    EXPECT_FLOAT_EQ(get_curve_max_pixel_error(), c.stored) << c.in;
  }
}

}  // namespace
}  // namespace swf
