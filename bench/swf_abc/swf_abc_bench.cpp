// Parsing a large generated ABC block, next to inflating the same block
// compressed with zlib (as it would sit in a "CWS" movie) in the same run:
// reading the byte code should cost about as much as getting it off disk.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "swf/abc/abc_def.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/format/inflater.h"
#include "swfbuild/Abc.h"
#include "swfbuild/Movie.h"

namespace {

using namespace swfbuild;

// classes classes of ten methods each, with strings, numbers and names.
Bytes build_block(int classes) {
  Abc abc;
  uint32_t empty = abc.method({}, AbcCode(abc).returnVoid());
  for (int c = 0; c < classes; ++c) {
    std::string name = "game.scene" + std::to_string(c % 17) + ".Class" + std::to_string(c);
    AbcClass k;
    k.name = name;
    k.superName = "flash.display.MovieClip";
    k.cinit = empty;
    for (int m = 0; m < 10; ++m) {
      AbcCode code(abc);
      code.getLocal(0).pushScope()
          .findPropStrict("trace").pushString(name + " method " + std::to_string(m)).callPropVoid("trace", 1)
          .pushInt(c * 1000 + m).pushDouble(c + m / 10.0).op(AbcOp::Add).setLocal(1)
          .getLocal(1).pushByte(3).op(AbcOp::LessThan).ifFalse("skip")
          .getLocal(0).pushString("frame").callPropVoid("gotoAndStop", 1)
          .label("skip").returnVoid();
      uint32_t method = abc.method({1, "m" + std::to_string(m), 0, 3}, code);
      k.instanceTraits.push_back(AbcTrait::method("m" + std::to_string(m), method));
    }
    k.instanceTraits.push_back(AbcTrait::slot("score"));
    k.iinit = abc.method({}, AbcCode(abc).getLocal(0).constructSuper(0).returnVoid());
    uint32_t index = abc.addClass(k);
    abc.addScript(empty, {AbcTrait::classSlot(name, index)});
  }
  return abc.bytes();
}

// The block behind a zlib stream, inflated through the player's inflater.
void BM_InflateBlock(benchmark::State& state) {
  Bytes block = build_block(int(state.range(0)));
  Bytes packed = zlibCompress(block);
  Bytes out(block.size());
  for (auto _ : state) {
    swf::base_file f(swf::base_file::memory_buffer, int(packed.size()), packed.data());
    swf::base_file* inflater = swf::make_inflater(&f);
    int n = inflater->read_bytes(out.data(), int(out.size()));
    benchmark::DoNotOptimize(n);
    delete inflater;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
  state.SetLabel(std::to_string(block.size()) + " bytes");
}

void BM_ParseBlock(benchmark::State& state) {
  swf::register_log_callback(nullptr);
  Bytes block = build_block(int(state.range(0)));
  for (auto _ : state) {
    swf::gc_ptr<swf::abc_def> d = new swf::abc_def;
    bool ok = d->read(block.data(), int(block.size()), false);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
  state.SetLabel(std::to_string(block.size()) + " bytes");
}

BENCHMARK(BM_ParseBlock)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InflateBlock)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
