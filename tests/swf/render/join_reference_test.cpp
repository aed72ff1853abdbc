// The tessellator resumes its joining passes where the last join happened
// instead of starting over. This compares its output with a literal
// implementation of the rule (every pass from the first path, stopping at
// the first success) on random open paths whose ends meet often.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "swf/render/tesselate.h"
#include "swf/render/triangulate.h"
#include "tess_test_util.h"

namespace swf::tesselate {
namespace {

// A fill index of -1 means no fill on that side; a path absorbed by a join gets fill1 = -1, and
// used marks a closed path already triangulated.
struct ref_path {
  int fill0, fill1;
  bool closed = false, used = false;
  std::vector<tess_point> pts;
};

bool same(const tess_point& a, const tess_point& b) { return a.x == b.x && a.y == b.y; }

// Makes one join per call, scanning from the first path and stopping at the first success. A path
// whose ends meet is closed. Otherwise it is joined to another open path with the same fill1 where
// one's end meets the other's start. The shared point is not duplicated: A→B plus B→C gives A→B→C.
// The absorbed path is marked with fill1 = -1.
bool reference_pass(std::vector<ref_path>& paths) {
  for (size_t i = 0; i < paths.size(); ++i) {
    ref_path& p = paths[i];
    if (p.closed || p.fill1 < 0 || p.pts.empty()) continue;
    if (same(p.pts.front(), p.pts.back())) {
      p.closed = true;
      return true;
    }
    for (size_t j = 0; j < paths.size(); ++j) {
      ref_path& o = paths[j];
      if (j == i || o.closed || o.fill1 != p.fill1 || o.pts.empty()) continue;
      if (same(p.pts.back(), o.pts.front())) {
        p.pts.insert(p.pts.end(), o.pts.begin() + 1, o.pts.end());
        o.fill1 = -1;
        return true;
      }
      if (same(p.pts.front(), o.pts.back())) {
        o.pts.insert(o.pts.end(), p.pts.begin() + 1, p.pts.end());
        p.fill1 = -1;
        return true;
      }
    }
  }
  return false;
}

// Normalise, join with restarting passes, triangulate per fill.
std::vector<testing::recorded_trilist> reference(std::vector<ref_path> paths) {
  // Only the original paths are normalised; twins appended below already have their fill on the
  // fill1 side.
  const size_t count = paths.size();
  for (size_t i = 0; i < count; ++i) {
    if (paths[i].fill0 < 0) continue;
    // A path filled only on fill0 is reversed so its fill moves to fill1.
    if (paths[i].fill1 < 0) {
      paths[i].fill1 = paths[i].fill0;
      paths[i].fill0 = -1;
      std::reverse(paths[i].pts.begin(), paths[i].pts.end());
    } else {
      // A path filled on both sides gets a reversed twin carrying fill0 as its fill1, so every
      // path has at most one fill, on fill1.
      ref_path twin{-1, paths[i].fill0, false, false, {paths[i].pts.rbegin(), paths[i].pts.rend()}};
      paths[i].fill0 = -1;
      paths.push_back(twin);
    }
  }
  // Passes repeat until one makes no join.
  while (reference_pass(paths)) {
  }
  std::vector<testing::recorded_trilist> out;
  // Each group starts at the first unused closed path and takes every later closed path with the
  // same fill into one triangulator; groups come out in that first-path order, and a group with no
  // triangles is dropped.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!paths[i].closed || paths[i].used || paths[i].fill1 < 0 || paths[i].pts.empty()) continue;
    triangulator t;
    for (size_t j = i; j < paths.size(); ++j) {
      ref_path& p = paths[j];
      if (!p.closed || p.used || p.fill1 != paths[i].fill1 || p.pts.empty()) continue;
      p.used = true;
      // A closed path's last point repeats its first, so it is left out.
      t.add_contour(p.pts.data(), int(p.pts.size()) - 1);
    }
    std::vector<float> tris;
    int n = t.triangulate(tris);
    if (n > 0) out.push_back({paths[i].fill1, n, tris});
  }
  return out;
}

TEST(JoinReference, ResumingJoinsMatchesRestartingPasses) {
  std::mt19937 rng(99);
  int compared_triangles = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<ref_path> paths;
    // There are 2 to 15 paths of 2 to 4 points on a 4 × 4 grid spaced 10 apart, so ends coincide
    // often; fills range from -1 to 1.
    const int n = 2 + int(rng() % 14);
    for (int k = 0; k < n; ++k) {
      ref_path p{int(rng() % 3) - 1, int(rng() % 3) - 1, false, false, {}};
      const int len = 2 + int(rng() % 3);
      for (int i = 0; i < len; ++i) p.pts.push_back({float(rng() % 4) * 10, float(rng() % 4) * 10});
      paths.push_back(p);
    }
    testing::recording_accepter acc;
    path_tessellator t;
    t.begin_shape(&acc, 1);
    for (const ref_path& p : paths) {
      t.begin_path(p.fill0, p.fill1, -1, p.pts[0].x, p.pts[0].y);
      for (size_t i = 1; i < p.pts.size(); ++i) t.add_line_segment(p.pts[i].x, p.pts[i].y);
      t.end_path();
    }
    t.end_shape();
    std::vector<testing::recorded_trilist> want = reference(paths);
    ASSERT_EQ(acc.trilists.size(), want.size()) << "round " << round;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(acc.trilists[i].style, want[i].style) << "round " << round;
      EXPECT_EQ(acc.trilists[i].coords, want[i].coords) << "round " << round;
      compared_triangles += want[i].declared_triangles;
    }
  }
  // Makes sure the random rounds actually produced enough triangles for the comparison to mean
  // something.
  EXPECT_GT(compared_triangles, 100);
}

}  // namespace
}  // namespace swf::tesselate
