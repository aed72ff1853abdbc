// Advancing a movie with a few thousand placed characters in nested clips,
// next to a bare loop that touches the same number of objects.
//
// The movie: 30 "branch" clips on the root, each holding 10 "leaf" clips,
// each leaf holding 10 squares that it moves on its second frame:
// 30 + 300 clips and 3000 shapes.
#include <benchmark/benchmark.h>

#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swfbuild/Movie.h"

namespace {

using namespace swfbuild;

constexpr int BRANCHES = 30;
constexpr int LEAVES = 10;
constexpr int SHAPES = 10;
constexpr int CHARACTERS = BRANCHES + BRANCHES * LEAVES + BRANCHES * LEAVES * SHAPES;

Bytes build_movie() {
  Movie m;
  m.frameRate(30);
  Shape s;
  s.fill0(s.addFill(FillStyle::solid({0, 128, 255}))).rectangle(0, 0, px(4), px(4));
  m.defineShape(1, s);
  Sprite leaf;
  for (int i = 0; i < SHAPES; ++i) leaf.place(1, uint16_t(i + 1), Matrix::translate(px(i * 5), 0));
  leaf.showFrame();
  for (int i = 0; i < SHAPES; ++i) {
    Place move = Place::moveAt(uint16_t(i + 1));
    move.matrix = Matrix::translate(px(i * 5), px(3));
    leaf.place(move);
  }
  leaf.showFrame();
  m.defineSprite(2, leaf);
  Sprite branch;
  for (int i = 0; i < LEAVES; ++i) branch.place(2, uint16_t(i + 1), Matrix::translate(0, px(i * 6)));
  branch.showFrame();
  m.defineSprite(3, branch);
  for (int i = 0; i < BRANCHES; ++i) m.place(3, uint16_t(i + 1), Matrix::translate(px(i * 12), 0));
  m.showFrame();
  return m.bytes();
}

struct loaded_movie {
  Bytes bytes = build_movie();
  swf::gc_ptr<swf::player> the_player = new swf::player;
  swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
  swf::gc_ptr<swf::root> the_root;
  loaded_movie() {
    swf::register_log_callback(nullptr);
    def->read(new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data()));
    the_root = new swf::root(the_player.get(), def.get());
    the_root->advance(0);
  }
};

void BM_RootAdvanceFrame(benchmark::State& state) {
  loaded_movie movie;
  movie.the_root->notify_mouse_state(100, 100, 0, 0);
  for (auto _ : state) movie.the_root->advance(1.0f / 30);
  state.SetItemsProcessed(state.iterations() * CHARACTERS);
  state.counters["characters"] = CHARACTERS;
}
BENCHMARK(BM_RootAdvanceFrame)->Unit(benchmark::kMicrosecond);

// Only the mouse search and state machine: less than a frame's time.
void BM_RootAdvanceMouseOnly(benchmark::State& state) {
  loaded_movie movie;
  movie.the_root->notify_mouse_state(100, 20, 0, 0);
  for (auto _ : state) movie.the_root->advance(0);
  state.SetItemsProcessed(state.iterations() * CHARACTERS);
}
BENCHMARK(BM_RootAdvanceMouseOnly)->Unit(benchmark::kMicrosecond);

// The floor: a virtual call and a matrix touch per object, nothing else.
struct bare_object {
  virtual ~bare_object() = default;
  virtual void advance(float dt) {
    frame += 1;
    tx += dt;
  }
  int frame = 0;
  float tx = 0;
};

void BM_BareLoop(benchmark::State& state) {
  std::vector<bare_object*> objects;
  for (int i = 0; i < CHARACTERS; ++i) objects.push_back(new bare_object);
  for (auto _ : state) {
    for (bare_object* o : objects) o->advance(1.0f / 30);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * CHARACTERS);
  for (bare_object* o : objects) delete o;
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
