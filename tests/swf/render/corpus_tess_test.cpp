// Tessellates every shape and morph of every movie of the shared SWF corpus
// at several scales, through the same display path a frame takes (with a
// recording handler instead of GL), and checks the meshes for sanity.
// Skipped when the corpus is not beside the checkout.
#include <gtest/gtest.h>

#include "MissingPart.h"

#include "null_handler.h"
#include "swf/Corpus.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/define/mesh_set.h"
#include "swf/define/morph.h"
#include "swf/load/movie_def_impl.h"
#include "swf/render/render_handler.h"
#include "swf/render/shape_display.h"
#include "swf/define/shape.h"

namespace swf {
namespace {

namespace fs = std::filesystem;


class counting_handler : public null_handler {
 public:
  long triangles_drawn = 0;
  void draw_triangles(const int16_t*, int n) override { triangles_drawn += n / 3; }
};

double mesh_area(const array<int16_t>& v) {
  double sum = 0;
  for (int i = 0; i + 5 < v.size(); i += 6) {
    double a = (double(v[i + 2]) - v[i]) * (double(v[i + 5]) - v[i + 1]) -
               (double(v[i + 4]) - v[i]) * (double(v[i + 3]) - v[i + 1]);
    sum += std::fabs(a) * 0.5;
  }
  return sum;
}

// Every triangle list holds whole triangles, and a fill never covers more
// than the shape's bound (its even-odd interior lies inside the outline).
int count_bad_meshes(shape_character_def& def) {
  const rect& b = def.get_bound();
  const double bound_area = double(b.width()) * double(b.height());
  int bad = 0;
  for (const mesh_set* set : def.get_cached_meshes()) {
    for (const mesh_layer& layer : set->layers()) {
      for (const mesh* m : layer.m_meshes) {
        if (!m) continue;
        if (m->m_triangle_strip.size() % 6 != 0) ++bad;
        else if (bound_area > 0 && mesh_area(m->m_triangle_strip) > bound_area * 1.01 + 400) ++bad;
      }
    }
  }
  return bad;
}

matrix scaled(float s) {
  matrix m;
  m.m[0][0] = m.m[1][1] = s;
  return m;
}

TEST(CorpusTessellation, EveryShapeAndMorphTessellatesSanely) {
  if (!corpus::present()) PH_SKIP_OR_FAIL("no corpus at " << corpus::directory());
  counting_handler handler;
  set_render_handler(&handler);
  register_log_callback([](bool, const char*) {});   // loader chatter about unknown tags
  int movies = 0, shapes = 0, morphs = 0;
  for (const fs::path& path : corpus::movies()) {
    std::vector<unsigned char> bytes = corpus::readFile(path);
    gc_ptr<movie_def_impl> def = new movie_def_impl;
    def->read(new base_file(base_file::memory_buffer, int(bytes.size()), bytes.data()));
    ++movies;
    for (const auto& e : def->get_dictionary()) {
      character_def* ch = e.second.get();
      if (auto* morph = dynamic_cast<morph2_character_def*>(ch)) {
        for (float ratio : {0.0f, 0.5f, 1.0f}) display_morph(*morph, ratio, scaled(1), color_transform(), 1);
        EXPECT_EQ(count_bad_meshes(*morph), 0) << path << " morph " << e.first;
        ++morphs;
      } else if (auto* sh = dynamic_cast<shape_character_def*>(ch)) {
        for (float scale : {0.25f, 1.0f, 8.0f}) display_shape(*sh, scaled(scale), color_transform());
        EXPECT_EQ(count_bad_meshes(*sh), 0) << path << " shape " << e.first;
        ++shapes;
      }
    }
  }
  set_render_handler(nullptr);
  register_log_callback(nullptr);
  EXPECT_GT(movies, 0);
  std::printf("%d movies, %d shapes, %d morphs, %ld triangles drawn\n", movies, shapes, morphs,
              handler.triangles_drawn);
}

}  // namespace
}  // namespace swf
