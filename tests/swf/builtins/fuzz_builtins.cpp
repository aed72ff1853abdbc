// Fuzz target: built-in methods called with random argument lists (every
// value type, huge numbers, NaN, infinities, long texts, clips, arrays) on
// random receivers, over a small movie with a clip, advanced between calls
// so timers and loaders run too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/builtins/builtins.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"
#include "swf/vm/builtin_tables.h"
#include "swfbuild/Movie.h"

namespace {

using namespace swf;

// Cursor over the fuzzer input: each read consumes one byte, and once the input is used up every
// read returns 0, so decoding never runs past the end.
struct reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  double number() {
    static const double k_special[] = {0, -0.0, 1, -1, 0.5, 1e308, -1e308, 1e-320, 2147483648.0,
                                       4294967296.0, 16384, -16384, NAN, INFINITY, -INFINITY, 255};
    uint8_t b = byte();
    // Bytes under 64 pick one of the 16 special values by b % 16, so each value comes from four
    // different bytes; other bytes scale a signed second byte by b - 64, so b = 70 and 0xFF give
    // -1 * 6 = -6.
    if (b < 64) return k_special[b % 16];
    return double(int8_t(byte())) * (b - 64);
  }
};

// Names come from the built-in tables plus the extra names, so a random pick often hits a real
// member; duplicates are kept.
std::vector<std::string> method_names() {
  std::vector<std::string> names;
  for (member_hash* t : {&builtin_string_methods(), &builtin_number_methods(), &builtin_boolean_methods(),
                         &builtin_sprite_methods(), &builtin_object_methods()}) {
    for (const auto& e : *t) names.push_back(e.first.c_str());
  }
  for (const char* extra : {"push", "pop", "join", "sort", "splice", "loadFromString", "length", "toString",
                            "Array", "Object", "MovieClip", "TextField", "TextFormat", "MovieClipLoader",
                            "setInterval", "setTimeout", "clearInterval", "parseInt", "parseFloat", "isNaN",
                            "Number", "Boolean", "ASSetPropFlags", "isDown", "addListener", "loadClip",
                            "getProgress", "unloadClip", "fromCharCode"}) {
    names.push_back(extra);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<std::string> names;
  static swfbuild::Bytes bytes;
  register_log_callback(nullptr);
  // Built once and kept in statics across inputs: a red square (shape 1) inside a two-frame sprite
  // (2) that is placed as "clip".
  if (bytes.empty()) {
    swfbuild::Movie m;
    swfbuild::Shape s;
    s.fill0(s.addFill(swfbuild::FillStyle::solid({255, 0, 0}))).rectangle(0, 0, swfbuild::px(10), swfbuild::px(10));
    m.defineShape(1, s);
    swfbuild::Sprite clip;
    clip.place(1, 1).showFrame().showFrame();
    m.defineSprite(2, clip);
    swfbuild::Place p = swfbuild::Place::add(2, 1);
    p.name = "clip";
    m.place(p).showFrame();
    bytes = m.bytes();
  }
  // Each input gets its own player, definition and root; only the names and movie bytes carry over
  // between inputs.
  gc_ptr<player> pl = new player;
  install_builtins(pl.get());
  if (names.empty()) names = method_names();
  gc_ptr<movie_def_impl> def = new movie_def_impl;
  def->read(new base_file(base_file::memory_buffer, int(bytes.size()), bytes.data()));
  gc_ptr<root> r = new root(pl.get(), def.get());
  set_root(pl.get(), r.get());
  as_environment& env = *r->get_root_movie()->get_environment();
  as_object* global = pl->get_global();

  reader in{data, size};
  // The first three entries (global, the root clip and "clip") are never erased, because trimming
  // starts at index 3.
  std::vector<as_value> pool = {as_value(global), as_value(r->get_root_movie()),
                                as_value(r->get_root_movie()->get_character_by_name("clip", false, nullptr))};
  for (int step = 0; step < 64 && in.n; ++step) {
    std::vector<as_value> args;
    int nargs = in.byte() % 8;
    for (int i = 0; i < nargs; ++i) {
      // There are nine kinds of argument; cases 7 and 8 both take a pool entry.
      switch (in.byte() % 9) {
        case 0: args.push_back(as_value()); break;
        case 1: args.push_back(as_value(static_cast<as_object*>(nullptr))); break;
        case 2: args.push_back(as_value(in.number())); break;
        case 3: args.push_back(as_value(bool(in.byte() & 1))); break;
        // A text of up to 255 * 64 characters, all the same letter.
        case 4: args.push_back(as_value(std::string(size_t(in.byte()) * 64, char('a' + in.byte() % 26)).c_str())); break;
        case 5: args.push_back(as_value(names[in.byte() % names.size()].c_str())); break;
        case 6: args.push_back(as_value("_root.clip")); break;
        default: args.push_back(pool[in.byte() % pool.size()]); break;
      }
    }
    // An odd byte picks the receiver from the pool; otherwise the receiver is the first argument,
    // or "text" when there are no arguments.
    const as_value& self = in.byte() & 1 ? pool[in.byte() % pool.size()] : (args.empty() ? as_value("text") : args[0]);
    as_value fn;
    base_stringi name(names[in.byte() % names.size()].c_str());
    // Objects are asked for the member directly; other values look it up through the player's
    // built-in value members.
    if (as_object* obj = self.to_object()) obj->get_member(name, &fn);
    else get_builtin_value_member(pl.get(), self, name, &fn);
    // Arguments go on last first, leaving args[0] on top, and call_method takes the index of that
    // top slot; drop afterwards removes all of them.
    for (int i = int(args.size()) - 1; i >= 0; --i) env.push(args[i]);
    as_value result = call_method(fn, &env, self, int(args.size()), env.get_top_index());
    env.drop(int(args.size()));
    // Every result is converted to a string, which also exercises the conversion on whatever came
    // back.
    result.to_string();
    if (result.to_object()) {
      // Kept where the collector sees it too, as a game's values are: an
      // object only this harness held would be collected at the next
      // advance and then used on outside the heap.
      pool.push_back(result);
      global->set_member(base_stringi(("pool" + std::to_string(step)).c_str()), result);
    }
    // Keeps the pool at 32 entries by dropping the oldest entry after the fixed three.
    if (pool.size() > 32) pool.erase(pool.begin() + 3);
    // On about a quarter of the steps the root advances by byte / 20, from 0 to 12.75 seconds, so
    // timers and loaders run.
    if (in.byte() % 4 == 0) r->advance(float(in.byte()) / 20.0f);
  }
  // The root is detached from the player before the last reference to it is dropped.
  set_root(pl.get(), nullptr);
  r = nullptr;
  return 0;
}
