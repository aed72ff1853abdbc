#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
  mutable std::vector<float> tolerances;
  bool separated = false;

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
  mesh_set set(&shape, 10);
  EXPECT_EQ(set.get_tolerance(), 10);
  ASSERT_EQ(set.get_layer_count(), 2);
  const mesh_layer& fills = set.get_layer(0);
  ASSERT_EQ(fills.m_meshes.size(), 2);   // slot 0 empty, slot 1 the square
  EXPECT_EQ(fills.m_meshes[0], nullptr);
  ASSERT_NE(fills.m_meshes[1], nullptr);
  EXPECT_EQ(fills.m_meshes[1]->vertex_count(), 6);
  for (int16_t v : fills.m_meshes[1]->m_triangles) EXPECT_TRUE(v == 0 || v == 100) << v;
  const mesh_layer& lines = set.get_layer(1);
  ASSERT_EQ(lines.m_line_strips.size(), 1);
  EXPECT_EQ(lines.m_line_strips[0]->m_style, 0);
  EXPECT_EQ(lines.m_line_strips[0]->m_coords[0], -5);
}

TEST(MeshSet, CacheReusesSetsUpToThreeTimesFinerThanNeeded) {
  counting_shape shape;
  mesh_set_cache cache;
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
    const mesh_set* set = cache.find_or_build(&shape, s.needed);
    ASSERT_NE(set, nullptr);
    if (s.built > 0) {
      ASSERT_EQ(shape.tolerances.size(), before + 1) << s.needed;
      EXPECT_FLOAT_EQ(shape.tolerances.back(), s.built);
    } else {
      EXPECT_EQ(shape.tolerances.size(), before) << s.needed;
    }
    ASSERT_EQ(cache.size(), int(s.order.size()));
    for (int i = 0; i < cache.size(); ++i) EXPECT_FLOAT_EQ(cache.get(i).get_tolerance(), s.order[size_t(i)]);
  }
}

TEST(MeshSet, CacheRecordRoundTrips) {
  counting_shape shape;
  shape.separated = true;
  mesh_set_cache cache;
  cache.find_or_build(&shape, 20);
  cache.find_or_build(&shape, 4);
  base_file out(base_file::memory_buffer);
  cache.output_cached_data(&out);
  const membuf* bytes = out.get_memory_buffer();
  ASSERT_NE(bytes, nullptr);

  base_file in(base_file::memory_buffer, bytes->size(), bytes->data());
  mesh_set_cache copy;
  ASSERT_TRUE(copy.input_cached_data(&in));
  ASSERT_EQ(copy.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const mesh_set& a = cache.get(i);
    const mesh_set& b = copy.get(i);
    EXPECT_EQ(a.get_tolerance(), b.get_tolerance());
    ASSERT_EQ(b.get_layer_count(), 2);
    EXPECT_EQ(b.get_layer(0).m_meshes[0], nullptr);
    EXPECT_EQ(b.get_layer(0).m_meshes[1]->m_triangles.size(), a.get_layer(0).m_meshes[1]->m_triangles.size());
    EXPECT_EQ(b.get_layer(1).m_line_strips[0]->m_coords[1], 3);
  }
}

TEST(MeshSet, TruncatedCacheRecordsFailCleanly) {
  counting_shape shape;
  shape.separated = true;
  mesh_set_cache cache;
  cache.find_or_build(&shape, 20);
  base_file out(base_file::memory_buffer);
  cache.output_cached_data(&out);
  const membuf* bytes = out.get_memory_buffer();
  for (int len = 0; len < bytes->size(); ++len) {
    base_file in(base_file::memory_buffer, len, bytes->data());
    mesh_set_cache copy;
    EXPECT_FALSE(copy.input_cached_data(&in)) << len;
    EXPECT_EQ(copy.size(), 0);
  }
}

TEST(MeshSet, HugeStoredCountsAreRefused) {
  const uint8_t record[] = {1, 0, 0, 0,                 // one set
                            0, 0, 0x70, 0x41,           // tolerance 15
                            1, 0, 0, 0,                 // one layer
                            1, 0, 0, 0,                 // one mesh slot
                            1,                          // present
                            0xff, 0xff, 0xff, 0x7f};    // 2^31 - 1 values
  base_file in(base_file::memory_buffer, sizeof(record), record);
  mesh_set_cache copy;
  EXPECT_FALSE(copy.input_cached_data(&in));
}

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
