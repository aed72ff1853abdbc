// ActionScript byte code against Lua 5.1 through the engine's Lua host:
// the same three loops (numbers, string building, function calls) written
// both ways, run in the same process. Compare AS_* with Lua_* of the same
// loop for the ratio. CorpusSixtyFrames plays every corpus movie with its
// scripts for 60 frames and reports the cost per movie and per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/ScriptHost.h"
#include "swf/action/action.h"
#include "swf/format/action_buffer.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swfbuild/Movie.h"

namespace {

using swfbuild::Actions;
using swfbuild::Op;

// This must match the Lua loops, which run i from 0 to 999 (1000 passes), so that the
// items-per-second figures compare.
constexpr int kLoops = 1000;

// for (i = 0; i < kLoops; i++) { body }
Actions loop(const Actions& body) {
  Actions a;
  // The stack ops do i = 0, then at "top" push i < 1000, negate it, and branch to "end" when true.
  // With i = 999 the body runs, and with i = 1000 the loop exits, so the body runs 1000 times.
  a.push({"i", 0}).op(Op::SetVariable)
      .label("top")
      .push("i").op(Op::GetVariable).push(kLoops).op(Op::Less2).op(Op::Not).branchIfTrue("end");
  a.raw(body.bytes(false));
  // GetVariable replaces the second "i" with its value, Increment adds 1, and SetVariable pops the
  // value and then the name "i".
  a.push({"i", "i"}).op(Op::GetVariable).op(Op::Increment).op(Op::SetVariable)
      .jump("top")
      .label("end");
  return a;
}

Actions numericCode() {
  Actions body;   // s = s + i * 2
  // The first "s" stays below as the name for SetVariable. GetVariable turns the second into s's
  // value, and i * 2 is then added to it.
  body.push({"s", "s"}).op(Op::GetVariable).push("i").op(Op::GetVariable).push(2)
      .op(Op::Multiply).op(Op::Add2).op(Op::SetVariable);
  Actions a;
  a.push({"s", 0}).op(Op::SetVariable).raw(loop(body).bytes(false));
  return a;
}

Actions stringCode() {
  Actions body;   // t = t + "x"
  body.push({"t", "t"}).op(Op::GetVariable).push("x").op(Op::Add2).op(Op::SetVariable);
  Actions a;
  // t starts as an empty string, so Add2 concatenates and builds a 1000-character string.
  a.push({"t", ""}).op(Op::SetVariable).raw(loop(body).bytes(false));
  return a;
}

Actions callCode() {
  Actions f;   // function f(a) { return a + 1; }
  f.push("a").op(Op::GetVariable).push(1).op(Op::Add2).op(Op::Return);
  Actions body;   // s = f(s)
  // Pushing {1, "f"} leaves the argument count under the name. CallFunction takes the name, the
  // count and one argument (the value of s) and leaves f's result for SetVariable.
  body.push({"s", "s"}).op(Op::GetVariable).push({1, "f"}).op(Op::CallFunction).op(Op::SetVariable);
  Actions a;
  // f is defined before the loop, so each pass only calls it.
  a.defineFunction("f", {"a"}, f).push({"s", 0}).op(Op::SetVariable).raw(loop(body).bytes(false));
  return a;
}

struct Stage {
  swfbuild::Bytes bytes;
  swf::gc_ptr<swf::player> player;
  swf::gc_ptr<swf::movie_def_impl> def;
  swf::gc_ptr<swf::root> root;
  // The action interpreter is installed before anything is loaded. The empty one-frame movie gives
  // a root movie whose environment the byte code runs in.
  Stage() {
    swf::register_log_callback(nullptr);
    swf::install_action_interpreter();
    swfbuild::Movie m;
    m.showFrame();
    bytes = m.bytes();
    player = new swf::player;
    def = new swf::movie_def_impl;
    def->read(new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data()));
    root = new swf::root(player.get(), def.get());
  }
};

void runActions(benchmark::State& state, const Actions& code) {
  Stage stage;
  swfbuild::Bytes bytes = code.bytes();
  // The buffer is built once, and each iteration runs the same byte code again.
  swf::gc_ptr<swf::action_buffer> buf = new swf::action_buffer;
  buf->set_code(bytes.data(), int(bytes.size()));
  swf::sprite_instance* movie = stage.root->get_root_movie();
  for (auto _ : state) {
    swf::execute_block(buf.get(), movie->get_environment(), movie);
    // The player's garbage step runs after each pass, inside the timing, so its cost counts in
    // each iteration.
    stage.player->set_as_garbage();
    stage.player->clear_garbage();
  }
  state.SetItemsProcessed(state.iterations() * kLoops);
}

void AS_NumericLoop(benchmark::State& state) { runActions(state, numericCode()); }
void AS_StringBuilding(benchmark::State& state) { runActions(state, stringCode()); }
void AS_FunctionCalls(benchmark::State& state) { runActions(state, callCode()); }
BENCHMARK(AS_NumericLoop);
BENCHMARK(AS_StringBuilding);
BENCHMARK(AS_FunctionCalls);

// f is local, so function_calls reaches it as an upvalue rather than through a global lookup.
const char* const kLuaLoops = R"(
function numeric_loop()
  local s = 0
  for i = 0, 999 do s = s + i * 2 end
  return s
end
function string_building()
  local t = ""
  for i = 0, 999 do t = t .. "x" end
  return t
end
local function f(a) return a + 1 end
function function_calls()
  local s = 0
  for i = 0, 999 do s = f(s) end
  return s
end
)";

void runLua(benchmark::State& state, const char* function) {
  // Each Lua benchmark starts and stops its own host. The loop functions ignore the 0 passed by
  // callNumber.
  script::init();
  script::execString(kLuaLoops);
  int ref = script::getGlobalFunctionRef(function);
  // A negative reference means the name was not found as a global function.
  if (ref < 0) state.SkipWithError("no such Lua function");
  for (auto _ : state) script::callNumber(ref, 0);
  script::releaseRef(ref);
  script::shutdown();
  state.SetItemsProcessed(state.iterations() * kLoops);
}

void Lua_NumericLoop(benchmark::State& state) { runLua(state, "numeric_loop"); }
void Lua_StringBuilding(benchmark::State& state) { runLua(state, "string_building"); }
void Lua_FunctionCalls(benchmark::State& state) { runLua(state, "function_calls"); }
BENCHMARK(Lua_NumericLoop);
BENCHMARK(Lua_StringBuilding);
BENCHMARK(Lua_FunctionCalls);

// ---- the corpus, 60 frames per movie with scripts ----

std::vector<std::vector<unsigned char>> corpusMovies() {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  // The error_code overloads give an empty list instead of throwing when the corpus folder is
  // missing. Only subfolders holding a regular test.swf are taken.
  for (const auto& e : fs::directory_iterator(PH_SWF_CORPUS_DIR, ec))
    if (fs::is_regular_file(e.path() / "test.swf", ec)) paths.push_back(e.path() / "test.swf");
  // Sorting keeps the play order the same from run to run.
  std::sort(paths.begin(), paths.end());
  std::vector<std::vector<unsigned char>> movies;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    movies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return movies;
}

void CorpusSixtyFrames(benchmark::State& state) {
  // The static local reads the corpus from disk only once, outside the timing.
  static const std::vector<std::vector<unsigned char>> movies = corpusMovies();
  if (movies.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  swf::register_log_callback(nullptr);
  swf::install_action_interpreter();
  // The old action time limit is saved here and restored after the loop.
  double savedLimit = swf::get_action_time_limit();
  swf::set_action_time_limit(0.5);
  for (auto _ : state) {
    for (const auto& bytes : movies) {
      // Each movie gets a new player, definition and root, so parsing and setup are timed along
      // with the 60 advances.
      swf::gc_ptr<swf::player> p = new swf::player;
      swf::gc_ptr<swf::movie_def_impl> def = new swf::movie_def_impl;
      def->read(new swf::base_file(swf::base_file::memory_buffer, int(bytes.size()), bytes.data()));
      swf::gc_ptr<swf::root> r = new swf::root(p.get(), def.get());
      for (int i = 0; i < 60; ++i) r->advance(1.0f / 30);
    }
  }
  swf::set_action_time_limit(savedLimit);
  double movieCount = double(movies.size());
  // kIsRate with kInvert reports seconds per unit. With one iteration, 20 movies and 2 s,
  // per_movie is 0.1 s and per_frame is 2 / 1200 s.
  state.counters["per_movie"] =
      benchmark::Counter(double(state.iterations()) * movieCount, benchmark::Counter::kIsRate |
                                                                      benchmark::Counter::kInvert);
  state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * movieCount * 60,
                                                   benchmark::Counter::kIsRate |
                                                       benchmark::Counter::kInvert);
}
// One iteration is one pass over the whole corpus.
BENCHMARK(CorpusSixtyFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
