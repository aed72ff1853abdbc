// The particle manager at its limits: 32 emitters of 2048 particles each
// (65536 particles), under the offscreen GL context (Mesa llvmpipe).
//   FullPoolUpdate        the manager's update of all 32 emitters
//   BareLoopSameArrays    the same per-particle arithmetic as a bare loop over
//                         the same particle arrays, no curves or tables
//   FullPoolUpdateAndDraw update plus drawing every particle through GL
// Each benchmark counts the allocations made during its measured frames
// (a replaced global operator new); the counter "allocs_per_frame" must be 0.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ImageFixtures.h"
#include "particles/EffectLoader.h"
#include "particles/Tables.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"
#include "render/Content.h"
#include "render/Display.h"
#include "render/Texture.h"

namespace {
std::atomic<long> g_allocations{0};
}

// GCC pairs the replaced operator new with its own delete and warns about
// the free below; both sides here are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace particle;

// An effect with every force curve in use, emitting far faster than 2048 per
// second so that the pool stays full, particles living long enough.
const char* kEffect =
    "Particle: (effect: (effect: (Blend: 2048, "
    "Alpha: (TimeMark: (ElapsedTime: 0, Value: 1), TimeMark: (ElapsedTime: 100, Value: 0)), "
    "ColorB: (TimeMark: (ElapsedTime: 0, Value: 1)), "
    "ColorG: (TimeMark: (ElapsedTime: 0, Value: 0.5), TimeMark: (ElapsedTime: 100, Value: 1)), "
    "ColorR: (TimeMark: (ElapsedTime: 0, Value: 1)), Direction: 0, "
    "EmmiterSettings: (Emission: 100000, Lifetime: -1), "
    "Gravity: (TimeMark: (ElapsedTime: 0, Value: 30)), ImitterMode: 0, ImitterRadius: (x: 200, y: 100), "
    "ParticleLifeTime: (x: 1000, y: 1000), RadialAccel: (TimeMark: (ElapsedTime: 0, Value: 5)), "
    "Rubbing: (TimeMark: (ElapsedTime: 0, Value: 1)), "
    "Size: (TimeMark: (ElapsedTime: 0, Value: 0.5), TimeMark: (ElapsedTime: 100, Value: 1)), Speed: 20, "
    "Spin: (TimeMark: (ElapsedTime: 0, Value: -1), TimeMark: (ElapsedTime: 0, Value: 1)), Spread: 360, "
    "T1: (x: 0, y: 8), T2: (x: 0, y: 8), TangentialAccel: (TimeMark: (ElapsedTime: 0, Value: 3)), "
    "TextureName: dot.dds, Wind: (TimeMark: (ElapsedTime: 0, Value: 2)), "
    "WindDirection: (TimeMark: (ElapsedTime: 0, Value: 90)))))";

std::vector<uint8_t>& dotTexture() {
    static std::vector<uint8_t> bytes = fixtures::solidDds(fixtures::DdsKind::Bgra32, 8, 8, {255, 255, 255, 255});
    return bytes;
}

bool openFile(const char* name, render::ContentFile& file) {
    if (std::string(name) == "dot.dds") {
        file.data = dotTexture().data();
        file.size = dotTexture().size();
        return true;
    }
    if (std::string(name) == "bench.effect") {
        file.data = reinterpret_cast<const uint8_t*>(kEffect);
        file.size = std::strlen(kEffect);
        return true;
    }
    return false;
}
void closeFile(render::ContentFile&) {}

bool openDisplay() {
    static bool ok = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        render::ContentSource source;
        source.open = openFile;
        source.close = closeFile;
        render::setContentSource(source);
        return render::initDisplay();
    }();
    return ok;
}

// 32 emitters in 32 / 4 systems... a system needs 5 free emitters to load,
// so the pool is filled by one file of 32 entries.
std::string fullFile() {
    std::string text = kEffect;
    std::string entry = text.substr(std::strlen("Particle: ("), text.size() - std::strlen("Particle: (") - 1);
    std::string out = "Particle: (";
    for (int i = 0; i < kMaxEmitters; ++i)
        out += (i ? ", " : "") + entry;
    return out + ")";
}

struct Pool {
    std::unique_ptr<fxManager> manager;
    fxSystem* system = nullptr;
};

Pool& pool(bool gl) {
    static Pool withGl, withoutGl;
    Pool& p = gl ? withGl : withoutGl;
    if (!p.manager) {
        seedRandom(3);
        p.manager.reset(new fxManager(gl ? static_cast<fxRenderContext*>(new fxGLRenderContext)
                                         : new fxNullRenderContext));
        p.manager->setViewport(1024, 768);
        p.system = new fxSystem(*p.manager, "bench");
        std::string text = fullFile();
        loadEffectText(text.data(), text.size(), "bench.effect", *p.system, nullptr);
        p.system->setPosition(512, 384);
        p.system->start();
        for (int i = 0; i < 3; ++i)
            p.system->update(1.0f / 60);   // 100000 / 60 per frame: full at once
    }
    return p;
}

void reportAllocations(benchmark::State& state, long before) {
    long made = g_allocations.load() - before;
    state.counters["allocs_per_frame"] = double(made) / double(state.iterations());
    state.counters["particles"] = double(pool(false).system->particleCount());
    if (made != 0)
        state.SkipWithError("allocations during measured frames");
}

void FullPoolUpdate(benchmark::State& state) {
    if (!openDisplay()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Pool& p = pool(false);
    long before = g_allocations.load();
    for (auto _ : state)
        p.system->update(1.0f / 60);
    reportAllocations(state, before);
}

// The same arrays, one fixed acceleration and step, no curve, no table.
void BareLoopSameArrays(benchmark::State& state) {
    Pool& p = pool(false);
    long before = g_allocations.load();
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        for (auto& e : p.system->entries()) {
            Particle* ps = e.emitter->particles();
            int n = e.emitter->particleCount();
            for (int i = 0; i < n; ++i) {
                Particle& q = ps[i];
                q.age += dt;
                q.vy += dt * 30.0f;
                q.x += q.vx * dt;
                q.y += q.vy * dt;
            }
        }
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}

void FullPoolUpdateAndDraw(benchmark::State& state) {
    if (!openDisplay()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Pool& p = pool(true);
    auto frame = [&] {
        p.system->update(1.0f / 60);
        render::clearFrame(false);
        p.manager->beginBatch();
        p.system->render();
        p.manager->endBatch();
        render::present();
    };
    // The GL driver compiles its pipeline variants (llvmpipe: with LLVM, in
    // C++) on the first frames; they are not ours to count.
    for (int i = 0; i < 10; ++i)
        frame();
    long before = g_allocations.load();
    for (auto _ : state)
        frame();
    reportAllocations(state, before);
}

BENCHMARK(FullPoolUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoopSameArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(FullPoolUpdateAndDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
