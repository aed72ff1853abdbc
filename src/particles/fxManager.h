// particle::fxManager: the process-wide particle manager. It owns the pool
// of 32 emitters (2048 particles each, made once), the live systems, the
// vertex staging buffer and the render context; systems it updates and
// draws itself are advanced by update and drawn by render, and a system no
// one updates for four manager updates is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "particles/fxRenderContext.h"
#include "particles/fxSystem.h"

namespace render {
class Texture;
}

namespace particle {

class fxEmitter;

constexpr int kMaxEmitters = 32;
constexpr int kStagingBytes = 524288;
constexpr int kMinFreeEmittersForSystem = 5;

// How sprites find their textures: by file name; null when there is none.
// The default reads the engine's content (VFS) and loads DDS or JPEG.
using SpriteTextureLoader = render::Texture* (*)(const char* fileName);
void setSpriteTextureLoader(SpriteTextureLoader loader);   // null: the default
render::Texture* loadSpriteTexture(const char* fileName);

class fxManager {
public:
    explicit fxManager(fxRenderContext* context);   // takes the context
    ~fxManager();
    fxManager(const fxManager&) = delete;
    fxManager& operator=(const fxManager&) = delete;

    static fxManager* instance();

    void setViewport(int width, int height) { m_context->init(width, height); }
    fxSystem* getSystem(const char* name, bool autostart, bool unique);
    void update(float dt);
    void render();
    void stopAll();
    bool destroySystem(fxSystem* system);
    bool isLive(const fxSystem* system) const;

    fxEmitter* takeEmitter();
    void returnEmitter(fxEmitter* emitter);

    // A drawing batch for systems drawn by someone else (particle layers).
    void beginBatch() { m_context->begin(); }
    void endBatch() { m_context->end(); }
    void drawEmitter(const fxEmitter& emitter);

    int particleCount() const;
    int systemCount() const { return int(m_systems.size()); }
    int emitterCount() const;
    int freeEmitterCount() const { return m_freeCount; }
    const std::vector<fxSystem*>& systems() const { return m_systems; }
    fxRenderContext& context() { return *m_context; }
    // Why the last getSystem that loaded a file failed ("" after a success).
    const std::string& lastLoadMessage() const { return m_lastLoadMessage; }

private:
    void destroy(fxSystem* system);

    std::unique_ptr<fxRenderContext> m_context;
    std::unique_ptr<fxEmitter[]> m_emitters;
    int m_freeStack[kMaxEmitters];
    int m_freeCount = 0;
    bool m_inUse[kMaxEmitters] = {};
    std::vector<fxSystem*> m_systems;
    std::unique_ptr<float[]> m_staging;
    std::string m_lastLoadMessage;
};

}  // namespace particle
