// Feeds arbitrary path programs to the tessellator and the mesh-set builder.
// Every byte string is a valid program; the checks are that nothing crashes,
// hangs or trips a sanitizer, and that every triangle corner lies inside the
// bounding box of the points that went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "swf/render/mesh_set.h"
#include "swf/render/tesselate.h"

namespace {

using namespace swf;

class bounds_checker : public tesselate_new::mesh_accepter {
 public:
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  void grow(float x, float y) {
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  void begin_trilist(int, int) override {}
  void accept_trilist_batch(const float* c, int n) override {
    for (int i = 0; i < n; ++i)
      if (c[2 * i] < x0 || c[2 * i] > x1 || c[2 * i + 1] < y0 || c[2 * i + 1] > y1) std::abort();
  }
  void end_trilist() override {}
  void accept_line_strip(int, const float*, int) override {}
  void end_shape() override {}
};

struct reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() { return n ? (--n, *p++) : 0; }
  // Coordinates on a coarse grid so that points repeat and edges touch,
  // which is where the interesting cases are.
  float coord() {
    int v = int8_t(byte());
    return float(v * 16);
  }
};

// Replays the program into any accepter.
void run(const uint8_t* data, size_t size, tesselate_new::mesh_accepter* acc, bounds_checker* bounds) {
  reader r{data, size};
  float tolerance = float(r.byte()) / 8.0f;
  tesselate::begin_shape(acc, tolerance);
  for (int ops = 0; ops < 2000 && r.n > 0; ++ops) {
    uint8_t op = r.byte();
    switch (op % 6) {
      case 0: {
        int f0 = int(r.byte() % 4) - 1, f1 = int(r.byte() % 4) - 1, line = int(r.byte() % 3) - 1;
        float x = r.coord(), y = r.coord();
        if (bounds) bounds->grow(x, y);
        tesselate::begin_path(f0, f1, line, x, y);
        break;
      }
      case 1: case 2: {
        float x = r.coord(), y = r.coord();
        if (bounds) bounds->grow(x, y);
        tesselate::add_line_segment(x, y);
        break;
      }
      case 3: {
        float cx = r.coord(), cy = r.coord(), x = r.coord(), y = r.coord();
        if (bounds) bounds->grow(cx, cy), bounds->grow(x, y);
        tesselate::add_curve_segment(cx, cy, x, y);
        break;
      }
      case 4:
        tesselate::end_path();
        break;
      default:
        tesselate::end_shape();
        tesselate::begin_shape(acc, tolerance);
        break;
    }
  }
  tesselate::end_shape();
}

class nested_shape : public tesselate::tesselating_shape {
 public:
  const uint8_t* data;
  size_t size;
  void tesselate(float, tesselate_new::mesh_accepter* acc) const override { run(data, size, acc, nullptr); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bounds_checker bounds;
  run(data, size, &bounds, &bounds);
  nested_shape shape;
  shape.data = data;
  shape.size = size;
  delete build_mesh_set(&shape, 1.0f);
  return 0;
}
