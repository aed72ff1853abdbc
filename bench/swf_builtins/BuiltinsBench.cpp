// The built-in classes at work on 10^5 elements, next to the same work in
// Lua 5.1 in the same run, and a drawing-API clip redrawn with 200 curves
// per frame (canvas filled through the MovieClip methods and tessellated,
// as the render handler would have it each frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script/Lua.h"
#include "swf/base/base_file.h"
#include "swf/builtins/builtins.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/render/mesh_set.h"
#include "swf/render/shape_display.h"
#include "swf/define/shape.h"
#include "swf/vm/builtin_tables.h"
#include "swfbuild/Movie.h"

namespace {

using namespace swf;

constexpr int kElements = 100000;

// A player with its built-ins and an empty one-frame movie.
struct Stage {
  // The root is made first, and only then set on the player and the built-ins installed.
  gc_ptr<player> p = new player;
  swfbuild::Bytes bytes;
  gc_ptr<movie_def_impl> def = new movie_def_impl;
  gc_ptr<root> r;

  Stage() {
    swfbuild::Movie m;
    m.showFrame();
    bytes = m.bytes();
    def->read(new base_file(base_file::memory_buffer, int(bytes.size()), bytes.data()));
    r = new root(p.get(), def.get());
    set_root(p.get(), r.get());
    install_builtins(p.get());
  }
  ~Stage() { r = nullptr; }

  as_environment& env() { return *r->get_root_movie()->get_environment(); }

  // Objects answer through get_member. Primitive values such as strings go through the built-in
  // value lookup, so "text".split resolves. A name that is not found leaves v as
  // default-constructed.
  as_value member(const as_value& self, const char* name) {
    as_value v;
    if (as_object* obj = self.to_object()) obj->get_member(base_stringi(name), &v);
    else get_builtin_value_member(p.get(), self, base_stringi(name), &v);
    return v;
  }

  as_value call(const as_value& self, const char* name, std::initializer_list<as_value> args) {
    as_environment& e = env();
    std::vector<as_value> a(args);
    // Arguments are pushed last first, so the first argument sits at the top index passed to
    // call_method. For {a, b}, b is pushed and then a. drop then pops exactly those.
    for (int i = int(a.size()) - 1; i >= 0; --i) e.push(a[i]);
    as_value result = call_method(member(self, name), &e, self, int(a.size()), e.get_top_index());
    e.drop(int(a.size()));
    return result;
  }
};

struct Lua {
  lua_State* L = luaL_newstate();
  Lua() { luaL_openlibs(L); }
  ~Lua() { lua_close(L); }
  // The compiled chunk stays on the stack. run copies it with lua_pushvalue, so pcall consumes
  // only the copy and the chunk is reused each iteration.
  void load(const char* code) { luaL_loadstring(L, code); }
  bool run() {
    lua_pushvalue(L, -1);
    return lua_pcall(L, 0, 0, 0) == 0;
  }
};

void Swf_ArrayPushSortJoin(benchmark::State& state) {
  Stage s;
  // Array.NUMERIC is read once, outside the timing.
  as_value numeric = s.member(s.member(as_value(s.p->get_global()), "Array"), "NUMERIC");
  for (auto _ : state) {
    // Calling the global Array makes a new empty array each iteration, so push and sort always
    // start from empty.
    as_value a = s.call(as_value(s.p->get_global()), "Array", {});
    // The values are scattered: i = 13 gives 102947 % 100003 = 2944. The largest product, 99999 ×
    // 7919, still fits in an int.
    for (int i = 0; i < kElements; ++i) s.call(a, "push", {as_value((i * 7919) % 100003)});
    s.call(a, "sort", {numeric});
    as_value text = s.call(a, "join", {as_value(",")});
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(Swf_ArrayPushSortJoin)->Unit(benchmark::kMillisecond);

void Lua_ArrayPushSortJoin(benchmark::State& state) {
  Lua lua;
  lua.load("local t = {} for i = 0, 99999 do t[#t + 1] = (i * 7919) % 100003 end "
           "table.sort(t) local s = table.concat(t, ',')");
  for (auto _ : state) {
    if (!lua.run()) state.SkipWithError("lua failed");
  }
}
BENCHMARK(Lua_ArrayPushSortJoin)->Unit(benchmark::kMillisecond);

std::string words() {
  std::string text;
  // This builds "w0,w1,…,w99999", with a comma only before each word after the first.
  for (int i = 0; i < kElements; ++i) text += (i ? "," : "") + std::string("w") + std::to_string(i);
  return text;
}

// split into 10^5 pieces, 100 searches for the last word, 1000 substrings.
void Swf_StringSplitIndexOfSubstr(benchmark::State& state) {
  Stage s;
  as_value text(words().c_str());
  for (auto _ : state) {
    as_value pieces = s.call(text, "split", {as_value(",")});
    double found = 0;
    // w99999 is the last word, so each search scans almost the whole string.
    for (int i = 0; i < 100; ++i) found += s.call(text, "indexOf", {as_value("w99999")}).to_number();
    // substr takes start i * 50 and length 6. The Lua version uses 1-based i * 50 + 1 to i * 50 +
    // 6 for the same characters.
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(s.call(text, "substr", {as_value(i * 50), as_value(6)}));
    benchmark::DoNotOptimize(pieces);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(Swf_StringSplitIndexOfSubstr)->Unit(benchmark::kMillisecond);

void Lua_StringSplitIndexOfSubstr(benchmark::State& state) {
  Lua lua;
  lua_pushstring(lua.L, words().c_str());
  lua_setglobal(lua.L, "text");
  lua.load("local t = {} for w in string.gmatch(text, '[^,]+') do t[#t + 1] = w end "
           "local f = 0 for i = 1, 100 do f = f + string.find(text, 'w99999', 1, true) end "
           "for i = 0, 999 do local s = string.sub(text, i * 50 + 1, i * 50 + 6) end");
  for (auto _ : state) {
    if (!lua.run()) state.SkipWithError("lua failed");
  }
}
BENCHMARK(Lua_StringSplitIndexOfSubstr)->Unit(benchmark::kMillisecond);

// One frame: clear, a filled path of 200 curves with a line, tessellated
// at one-pixel tolerance. Items per second are frames per second.
void Swf_DrawingApi200Curves(benchmark::State& state) {
  Stage s;
  // The static_cast below relies on this clip being a sprite_instance.
  as_value clip = s.call(as_value(s.r->get_root_movie()), "createEmptyMovieClip", {as_value("pad"), as_value(1)});
  auto* sprite = static_cast<sprite_instance*>(clip.to_object());
  int frame = 0;
  for (auto _ : state) {
    s.call(clip, "clear", {});
    s.call(clip, "lineStyle", {as_value(2), as_value(0x000080)});
    s.call(clip, "beginFill", {as_value(0x80C0FF)});
    s.call(clip, "moveTo", {as_value(0), as_value(200)});
    for (int i = 0; i < 200; ++i) {
      // wobble steps through 0 to 60 with (i + frame) % 7, so the path changes every frame. For i
      // = 3 and frame 5, wobble is 10 and the control y is 140.
      double x = i * 2.0, wobble = ((i + frame) % 7) * 10.0;
      s.call(clip, "curveTo", {as_value(x + 1), as_value(150 - wobble), as_value(x + 2), as_value(200)});
    }
    s.call(clip, "endFill", {});
    tesselate::shape_outline outline(sprite->get_canvas(false));
    // The mesh is built from the clip's canvas and then deleted, so both building and freeing are
    // timed.
    mesh_set* mesh = build_mesh_set(&outline, 20.0f);
    benchmark::DoNotOptimize(mesh);
    delete mesh;
    ++frame;
  }
  // One item per iteration, so the items rate is frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Swf_DrawingApi200Curves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
