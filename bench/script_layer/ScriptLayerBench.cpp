// A script layer with 500 elements, every one moved from Lua each frame,
// next to the same movement done on the display list from C++: the ratio
// is the cost of the element and binding layers. Both then advance the
// movie; nothing is drawn (a null render handler), so the numbers are CPU.
#include <benchmark/benchmark.h>

#include <string>

#include "layers/ScriptLayerScript.h"
#include "script/ScriptHost.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/render/null_handler.h"
#include "swf/format/settings.h"
#include "swf/vm/player.h"
#include "swfbuild/Movie.h"

namespace {

// The clips form a grid 25 columns wide: element i sits in column i % 25 and row i / 25, so e26 is
// at (40, 36) px and 500 elements fill 20 rows.
constexpr int kElements = 500;

// The static local is filled by the lambda on the first call only, so every Scene and every file
// open reuse one byte buffer.
swfbuild::Bytes& movieBytes() {
    static swfbuild::Bytes bytes = [] {
        using namespace swfbuild;
        Movie m;
        m.frameSize(Rect::fromXYWH(0, 0, px(1024), px(768)));
        m.defineShape(1, Shape::filledRect(0, 0, px(20), px(20), {200, 80, 40, 255}), 3);
        Sprite clip;
        clip.place(1, 1).showFrame();
        m.defineSprite(2, clip);
        for (int i = 0; i < kElements; ++i) {
            // Depths run from 1 to 500, one per clip, and names run from e0 to e499.
            Place p = Place::add(2, uint16_t(i + 1));
            p.name = "e" + std::to_string(i);
            p.matrix = Matrix::translate(px((i % 25) * 40), px((i / 25) * 36));
            m.place(p);
        }
        m.showFrame();
        return m.bytes();
    }();
    return bytes;
}

// The path is ignored, and every open gets a new memory file over the same generated movie.
swf::base_file* openMovie(const char*) {
    const swfbuild::Bytes& b = movieBytes();
    return new swf::base_file(swf::base_file::memory_buffer, int(b.size()), b.data());
}

// Logging, the file opener, the render handler and the player are set up before the Lua that
// creates and inits the layer. The destructor undoes them after deleting the layer and shutting
// the host down.
struct Scene {
    swf::gc_ptr<swf::player> player = new swf::player;
    swf::null_handler handler;
    RenderLayerScript* layer = nullptr;

    Scene() {
        swf::register_log_callback(nullptr);
        swf::register_file_opener_callback(openMovie);
        swf::set_render_handler(&handler);
        RenderLayerSWF::setPlayer(player.get());
        script::init();
        // The elements are gathered into a table once. move_all shifts x by (t % 2) * 2 - 1, which
        // is +1 when t = 1 and -1 when t = 2, so the clips oscillate and never drift.
        script::execString("scene = new_layer('scene') scene:init() scene:setActive(true)\n"
                           "elements = {} for i = 0, scene:getElementCount() - 1 do\n"
                           "  elements[#elements + 1] = scene:getElementAt(i) end\n"
                           "t = 0\n"
                           "function move_all()\n"
                           "  t = t + 1\n"
                           "  for _, e in ipairs(elements) do\n"
                           "    local p = e:getPos(false)\n"
                           "    e:setPos(Vec2(p.x + ((t % 2) * 2 - 1), p.y), false)\n"
                           "  end\n"
                           "end\n");
        script::getGlobal("scene");
        // The layer object is read from the top of the stack, and setStackTop(0) then clears the
        // stack.
        layer = script::toObject<RenderLayerScript>(-1);
        script::setStackTop(0);
    }
    ~Scene() {
        delete layer;
        script::shutdown();
        RenderLayerSWF::setPlayer(nullptr);
        swf::set_render_handler(nullptr);
        swf::register_file_opener_callback(nullptr);
    }
};

void BM_ScriptLayerMovesElementsFromLua(benchmark::State& state) {
    Scene scene;
    int ref = script::getGlobalFunctionRef("move_all");
    for (auto _ : state) {
        // Each frame runs move_all with no arguments, then one update and one render step of 1/30
        // s, the same as the C++ benchmark.
        script::pushRef(ref);
        script::protectedCall(0);
        scene.layer->update(1.0f / 30);
        scene.layer->render(1.0f / 30);
    }
    script::releaseRef(ref);
    // This counter shows how many elements the layer really holds.
    state.counters["elements"] = scene.layer->getElementCount();
}
BENCHMARK(BM_ScriptLayerMovesElementsFromLua)->Unit(benchmark::kMicrosecond);

// The same clips moved through their matrices from C++, the same advance.
void BM_DisplayListMovedFromCpp(benchmark::State& state) {
    Scene scene;
    swf::sprite_instance* movie = scene.layer->root()->get_root_movie();
    int t = 0;
    for (auto _ : state) {
        ++t;
        // The list is read again each frame from the root movie, and every character on it is
        // shifted.
        const swf::display_list& list = movie->get_display_list();
        for (int i = 0; i < list.size(); ++i) {
            swf::character* ch = list.get(i);
            swf::matrix m = ch->get_matrix();
            // Entry [0][2] is the x translation. It alternates +20 and -20 with the same parity
            // rule as move_all, so here too the clips return to where they started.
            m.m[0][2] += float(((t % 2) * 2 - 1) * 20);
            ch->set_matrix(m);
        }
        scene.layer->update(1.0f / 30);
        scene.layer->render(1.0f / 30);
    }
}
BENCHMARK(BM_DisplayListMovedFromCpp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
