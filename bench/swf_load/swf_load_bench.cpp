// Movies loaded per second for built movies with many shapes, next to the
// cost of only reading (and, for "CWS" files, inflating) the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/load/create_movie.h"
#include "swf/format/inflater.h"
#include "swf/load/movie_def_impl.h"
#include "swf/format/settings.h"
#include "swfbuild/Movie.h"

namespace {

using namespace swfbuild;

// A UI-like movie: shapes with solid, gradient and outlined rectangles and
// curves, a sprite per ten shapes, placements and labels.
std::vector<uint8_t> build_movie(int shapes, bool compressed) {
  Movie m;
  m.compressed(compressed);
  for (int i = 0; i < shapes; ++i) {
    Shape s;
    // The red channel wraps past 255, so shape 300 gets red 44; the colours differ only so that
    // the fill styles are not all alike.
    int solid = s.addFill(FillStyle::solid({uint8_t(i), 80, 160}));
    int line = s.addLine(LineStyle::solid(20, {0, 0, 0}));
    // Widths cycle from 40 to 89 px with the index, for example shape 57 is 47 px wide, so shapes
    // are not all the same size.
    s.fill0(solid).line(line).rectangle(0, 0, px(40 + i % 50), px(20));
    s.moveTo(0, 0).curveTo(px(10), px(30), px(20), 0).curveTo(px(30), -px(30), px(40), 0);
    // Every fourth shape (0, 4, 8, …) gets a second fill: a linear gradient rectangle 50 px to the
    // right.
    if (i % 4 == 0) {
      int grad = s.addFill(FillStyle::linear(Matrix::scale(0.01, 0.01), {{0, {255, 0, 0}}, {255, {0, 0, 255}}}));
      s.fill0(grad).rectangle(px(50), 0, px(20), px(20));
    }
    m.defineShape(uint16_t(i + 1), s, 3);
    // Each shape is placed at a depth equal to its id, in rows of 20 with 10 px steps; shape 45
    // sits at (50, 20) px.
    m.place(uint16_t(i + 1), uint16_t(i + 1), Matrix::translate(px(i % 20 * 10), px(i / 20 * 10)));
    // After every tenth shape a sprite is defined with id 10000 + i, for example 10009 for i = 9.
    // It stays above every shape id, since there are at most 1000 shapes.
    if (i % 10 == 9) {
      Sprite sp;
      sp.place(uint16_t(i + 1), 1).showFrame().frameLabel("end").showFrame();
      m.defineSprite(uint16_t(10000 + i), sp);
    }
  }
  m.frameLabel("start").showFrame();
  return m.bytes();
}

// Built movies are kept here by name so that memory_opener can hand them to the loader.
std::map<std::string, std::vector<uint8_t>> g_files;

swf::base_file* memory_opener(const char* path) {
  auto it = g_files.find(path);
  if (it == g_files.end()) return nullptr;
  auto* f = new swf::base_file(swf::base_file::memory_buffer, int(it->second.size()), it->second.data());
  f->set_name(path);
  return f;
}

void setup() {
  swf::register_log_callback(nullptr);
  swf::register_file_opener_callback(memory_opener);
}

void BM_LoadMovie(benchmark::State& state) {
  // The log and opener callbacks are global, so they are registered again for each run.
  setup();
  int shapes = int(state.range(0));
  bool compressed = state.range(1) != 0;
  // Each run replaces the bytes under the one name with its own shape count and compression.
  g_files["bench.swf"] = build_movie(shapes, compressed);
  for (auto _ : state) {
    swf::gc_ptr<swf::movie_def_impl> m = swf::create_movie("bench.swf");
    benchmark::DoNotOptimize(m->get_frame_count());
  }
  state.counters["movies/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // The byte rate counts the stored file size, so CWS runs report compressed input bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_files["bench.swf"].size()));
  state.SetLabel(compressed ? "CWS" : "FWS");
}

// Reading the same file through a stream only: 4096-byte reads, inflated
// for compressed files.
void BM_ReadBytesOnly(benchmark::State& state) {
  int shapes = int(state.range(0));
  bool compressed = state.range(1) != 0;
  std::vector<uint8_t> data = build_movie(shapes, compressed);
  std::vector<uint8_t> out(4096);
  for (auto _ : state) {
    swf::base_file f(swf::base_file::memory_buffer, int(data.size()), data.data());
    swf::base_file* stream = &f;
    swf::base_file* inflater = nullptr;
    if (compressed) {
      // The inflater starts after the 8-byte SWF header, which a CWS file keeps uncompressed.
      f.set_position(8);
      inflater = swf::make_inflater(&f);
      stream = inflater;
    }
    // Reads go on until read_bytes returns 0.
    int total = 0;
    while (int n = stream->read_bytes(out.data(), int(out.size()))) total += n;
    benchmark::DoNotOptimize(total);
    // For FWS files inflater is still null here, and deleting null does nothing.
    delete inflater;
  }
  state.counters["movies/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.SetLabel(compressed ? "CWS" : "FWS");
}

// Three shape counts times two compression flags give six runs.
BENCHMARK(BM_LoadMovie)->ArgsProduct({{10, 100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBytesOnly)->ArgsProduct({{10, 100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
