// Arbitrary bytes as an effect file: loaded into a system (every sprite
// texture found), started, moved, run for a few frames and written as
// vertices, so that whatever the loader accepts is also simulated.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "particles/EffectLoader.h"
#include "particles/Tables.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"
#include "render/Texture.h"

namespace {

render::Texture g_texture;

render::Texture* anyTexture(const char*) {
    ++g_texture.refCount;
    return &g_texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static particle::fxManager manager(nullptr);
    static std::unique_ptr<float[]> vertices(
        new float[particle::kMaxParticles * particle::kVerticesPerParticle * particle::kFloatsPerVertex]);
    particle::setSpriteTextureLoader(anyTexture);
    particle::seedRandom(1);
    {
        particle::fxSystem system(manager, "fuzz");
        std::string message;
        if (particle::loadEffectText(reinterpret_cast<const char*>(data), size, "fuzz.effect", system, &message)) {
            system.setPosition(100, 100);
            system.start();
            for (int frame = 0; frame < 4; ++frame) {
                system.update(0.25f);
                system.setPosition(float(frame * 10), 50);
            }
            for (auto& e : system.entries())
                e.emitter->writeVertices(vertices.get());
        }
    }
    g_texture.refCount = 1 << 20;
    return 0;
}
