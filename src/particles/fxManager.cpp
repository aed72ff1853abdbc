/*
 * Keeps the process-wide particle manager: a fixed pool of emitters handed out through a stack of
 * free indices, the list of live systems, one staging buffer for vertices and the render context.
 * getSystem loads an effect into a new system, which takes emitters through takeEmitter and gives
 * them back through returnEmitter when destroy runs its cleanup. update first removes finished
 * systems and then advances the ones the manager updates; render draws the ones it draws between
 * one begin and end of the context. Sprite textures come from a replaceable loader function.
 */
#include "particles/fxManager.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "particles/Tables.h"
#include "particles/fxEmitter.h"
#include "render/Content.h"
#include "render/Texture.h"

namespace particle {

namespace {

fxManager* g_instance = nullptr;
SpriteTextureLoader g_loader = nullptr;

// The n >= m test keeps text + n - m inside the string; the comparison ignores case, so "A.JPG"
// matches ".jpg".
bool endsWith(const char* text, const char* suffix) {
    size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && strcasecmp(text + n - m, suffix) == 0;
}

// The content file is opened only to learn that it exists and is closed at once; the texture
// call's second argument is true just for .jpg and .jpeg names.
render::Texture* defaultLoader(const char* fileName) {
    render::ContentFile file;
    if (!render::openContent(fileName, file))
        return nullptr;
    render::closeContent(file);
    return render::getTexture(fileName, endsWith(fileName, ".jpg") || endsWith(fileName, ".jpeg"));
}

}  // namespace

void setSpriteTextureLoader(SpriteTextureLoader loader) { g_loader = loader; }

render::Texture* loadSpriteTexture(const char* fileName) {
    return (g_loader ? g_loader : defaultLoader)(fileName);
}

// A null context becomes a null render context, so m_context is never null; the unique_ptr owns
// whichever context is used.
fxManager::fxManager(fxRenderContext* context)
    : m_context(context ? context : new fxNullRenderContext),
      m_emitters(new fxEmitter[kMaxEmitters]),
      m_staging(new float[kStagingBytes / sizeof(float)]) {
    // The static flag makes only the first manager in the process seed the random generator.
    static bool seeded = false;
    if (!seeded) {
        seedRandom(uint32_t(std::time(nullptr)));
        seeded = true;
    }
    // Indices are pushed from 31 down to 0, so index 0 is on top of the stack and is handed out
    // first.
    for (int i = kMaxEmitters - 1; i >= 0; --i)
        m_freeStack[m_freeCount++] = i;
    m_systems.reserve(kMaxEmitters * 2);
    m_lastLoadMessage.reserve(256);
    // The most recently constructed manager becomes the instance.
    g_instance = this;
}

fxManager::~fxManager() {
    stopAll();
    if (g_instance == this)
        g_instance = nullptr;
}

fxManager* fxManager::instance() { return g_instance; }

fxSystem* fxManager::getSystem(const char* name, bool autostart, bool unique) {
    if (!name)
        return nullptr;
    std::string systemName = name;
    std::string fileName = systemName + ".effect";
    // A unique system gets a random number appended to its name and skips the search, so it never
    // shares an instance; otherwise an existing system with the same file name is returned as it
    // is.
    if (unique) {
        systemName += std::to_string(randomInt());
    } else {
        for (fxSystem* s : m_systems)
            if (s->fileName() == fileName)
                return s;
    }
    // At least kMinFreeEmittersForSystem (5) free emitters are required before a file is even
    // loaded.
    if (m_freeCount < kMinFreeEmittersForSystem) {
        m_lastLoadMessage = "no free emitters for " + fileName;
        return nullptr;
    }
    auto* system = new fxSystem(*this, systemName);
    // The flags are set before load so that they are already in place while the effect file is
    // read.
    if (autostart)
        system->flags = fxSystem::DRAWN_BY_MANAGER | fxSystem::UPDATED_BY_MANAGER;
    if (!system->load(fileName.c_str())) {
        m_lastLoadMessage = system->loadMessage();
        // The destructor runs cleanup, which gives back any emitters the failed load had already
        // taken.
        delete system;
        return nullptr;
    }
    m_lastLoadMessage.clear();
    m_systems.push_back(system);
    return system;
}

void fxManager::update(float dt) {
    size_t i = 0;
    while (i < m_systems.size()) {
        fxSystem* s = m_systems[i];
        // Checked before updating, so a system marked finished is removed on the next manager
        // update; erase shifts the rest down, so i is left unchanged.
        if (s->isFinished()) {
            m_systems.erase(m_systems.begin() + ptrdiff_t(i));
            destroy(s);
            continue;
        }
        if (s->hasFlag(fxSystem::UPDATED_BY_MANAGER))
            s->update(dt);
        // fxSystem::update resets idleUpdates to 0, so a system the manager updates never gets
        // above 1. A system nobody updates counts 1, 2, 3, 4 and is marked at 4, then destroyed on
        // the following update.
        if (++s->idleUpdates > 3)
            s->markFinished();
        ++i;
    }
}

void fxManager::render() {
    m_context->begin();
    for (fxSystem* s : m_systems)
        if (s->hasFlag(fxSystem::DRAWN_BY_MANAGER))
            s->render();
    m_context->end();
}

void fxManager::stopAll() {
    while (!m_systems.empty()) {
        fxSystem* s = m_systems.back();
        m_systems.pop_back();
        destroy(s);
    }
}

// The search runs before the null check, but a null pointer is never in the list, so null also
// returns false.
bool fxManager::destroySystem(fxSystem* system) {
    auto it = std::find(m_systems.begin(), m_systems.end(), system);
    if (!system || it == m_systems.end())
        return false;
    m_systems.erase(it);
    destroy(system);
    return true;
}

bool fxManager::isLive(const fxSystem* system) const {
    return system && std::find(m_systems.begin(), m_systems.end(), system) != m_systems.end();
}

void fxManager::destroy(fxSystem* system) {
    system->cleanup();
    delete system;
}

// Returns null when all 32 emitters are taken; m_inUse is what later lets returnEmitter reject a
// pointer that is not out.
fxEmitter* fxManager::takeEmitter() {
    if (m_freeCount == 0)
        return nullptr;
    int index = m_freeStack[--m_freeCount];
    m_inUse[index] = true;
    return &m_emitters[index];
}

void fxManager::returnEmitter(fxEmitter* emitter) {
    ptrdiff_t index = emitter - m_emitters.get();
    // Pointers outside the pool and emitters that are already free are ignored, so returning an
    // emitter twice does no harm.
    if (!emitter || index < 0 || index >= kMaxEmitters || !m_inUse[index])
        return;
    emitter->release();
    m_inUse[index] = false;
    m_freeStack[m_freeCount++] = int(index);
}

// Each vertex is 8 floats (32 bytes): texture coordinates start at byte 8, after x and y, and
// colour at byte 16, after u and v.
void fxManager::drawEmitter(const fxEmitter& emitter) {
    if (emitter.particleCount() == 0 || !emitter.info())
        return;
    int count = emitter.writeVertices(m_staging.get());
    m_context->setTexture(emitter.sprite().texture);
    m_context->draw(m_staging.get(), count * kVerticesPerParticle,
                    emitter.sprite().blend == 2048 ? uint32_t(DRAW_ALPHA_BLEND) : 0u,
                    kFloatsPerVertex * int(sizeof(float)), 0, 8, 16);
}

int fxManager::particleCount() const {
    int n = 0;
    for (const fxSystem* s : m_systems)
        n += s->particleCount();
    return n;
}

int fxManager::emitterCount() const {
    int n = 0;
    for (const fxSystem* s : m_systems)
        n += int(s->entries().size());
    return n;
}

// 2048 particles × 6 vertices × 8 floats × 4 bytes is 393216 bytes, which fits within 524288.
static_assert(kMaxParticles * kVerticesPerParticle * kFloatsPerVertex * sizeof(float) <= kStagingBytes,
              "one emitter's quads fit the staging buffer");

}  // namespace particle
