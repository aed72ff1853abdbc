/*
 * Keeps a fixed table of particle systems the layer draws and a table of links that tie some of
 * them to movie characters. addEffect starts a system from the particle manager and holds it only
 * after registering as its owner; a later systemGone then calls forget, which drops it from both
 * tables. linkEffect adds a link only when addEffect held a new system. update moves linked
 * systems to their characters' world positions, and render draws every held system inside one
 * manager batch.
 */
#include "layers/RenderLayerParticles.h"

#include "layers/ScriptLayerCVars.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"
#include "swf/display/character.h"

using particle::fxManager;
using particle::fxSystem;

RenderLayerParticles::RenderLayerParticles(const char* name) : RenderLayer(name) {}

// Deregisters from each system so none calls systemGone on a freed layer; the systems keep
// running.
RenderLayerParticles::~RenderLayerParticles() {
    for (int i = 0; i < m_systemCount; ++i)
        m_systems[i]->removeOwner(this);
}

bool RenderLayerParticles::addEffect(float x, float y, const char* effect, bool shared) {
    fxManager* manager = fxManager::instance();
    if (cvars::d_noParticles->value.b || !manager || !effect)
        return false;
    fxSystem* system = manager->getSystem(effect, true, !shared);
    if (!system)
        return false;
    // A system already held answers false, so one shared system is never counted twice.
    for (int i = 0; i < m_systemCount; ++i)
        if (m_systems[i] == system)
            return false;
    system->setPosition(x, y);
    system->start();
    system->setFlag(fxSystem::DRAWN_BY_MANAGER, false);
    // Only a system the layer will hear from is held.
    if (m_systemCount < kMaxSystems && system->addOwner(this, &RenderLayerParticles::systemGone))
        m_systems[m_systemCount++] = system;
    // The system was started even when the table was full or registering failed; the call still
    // answers true, though the layer then does not hold it.
    return true;
}

// A full systems array refuses the link rather than tying the character to
// an older system.
bool RenderLayerParticles::linkEffect(const char* effect, swf::character* character, bool smooth) {
    // A null or empty effect name counts as success and does nothing.
    if (!effect || !*effect)
        return true;
    int before = m_systemCount;
    if (!addEffect(0.0f, 0.0f, effect, false))
        return false;
    // A link is made only when addEffect held a new system, which then sits last in the table. At
    // 32 links the effect still runs, unlinked.
    if (m_systemCount > before && m_linkCount < kMaxLinks) {
        Link& link = m_links[m_linkCount++];
        link.system = m_systems[m_systemCount - 1];
        link.character = character;
        link.smooth = smooth;
    }
    return true;
}

bool RenderLayerParticles::removeLinkedEffect(const swf::character* character) {
    if (!character)
        return false;
    // Only the first link to the character is removed, and its system leaves the layer's table as
    // well.
    for (int i = 0; i < m_linkCount; ++i)
        if (m_links[i].character.get() == character) {
            fxSystem* system = m_links[i].system;
            system->removeOwner(this);
            forget(system);
            return true;
        }
    return false;
}

bool RenderLayerParticles::stopLinkedEffect(const swf::character* character) {
    if (!character)
        return false;
    // Stops the first linked system of the character with stop(0), but it stays held and linked.
    for (int i = 0; i < m_linkCount; ++i)
        if (m_links[i].character.get() == character) {
            m_links[i].system->stop(0);
            return true;
        }
    return false;
}

bool RenderLayerParticles::stopEffects() {
    fxManager* manager = fxManager::instance();
    // The layer deregisters from each system and empties its tables before any system is
    // destroyed. Destroying a system therefore cannot call back into tables that are still being
    // walked.
    fxSystem* held[kMaxSystems];
    int count = m_systemCount;
    for (int i = 0; i < count; ++i) {
        held[i] = m_systems[i];
        held[i]->removeOwner(this);
    }
    m_systemCount = 0;
    m_linkCount = 0;
    for (Link& link : m_links)
        link = Link{};
    for (int i = 0; i < count; ++i)
        if (manager)
            manager->destroySystem(held[i]);
    return true;
}

void RenderLayerParticles::update(float) {
    for (int i = 0; i < m_linkCount; ++i) {
        Link& link = m_links[i];
        swf::character* ch = link.character.get();
        if (!ch)
            continue;   // the clip is gone: the system stays where it was
        swf::matrix world = ch->get_world_matrix();
        float x = world.m[0][2] / 20.0f, y = world.m[1][2] / 20.0f;
        // Smooth links move the whole system with setPosition; the others move each emitter with
        // jumpTo. A world translation of 2000 twips gives 100 pixels.
        if (link.smooth)
            link.system->setPosition(x, y);
        else
            for (fxSystem::Entry& e : link.system->entries())
                e.emitter->jumpTo(x, y);
    }
}

void RenderLayerParticles::render(float) {
    fxManager* manager = fxManager::instance();
    // Nothing is drawn while the layer is hidden, holds no systems or has no particle manager.
    if (!m_visible || m_systemCount == 0 || !manager)
        return;
    manager->beginBatch();
    for (int i = 0; i < m_systemCount; ++i)
        m_systems[i]->render();
    manager->endBatch();
}

void RenderLayerParticles::systemGone(fxSystem* system, void* layer) {
    static_cast<RenderLayerParticles*>(layer)->forget(system);
}

// Removes the first match in each table by swapping in the last entry, so order is lost: removing
// A from A, B, C leaves C, B.
void RenderLayerParticles::forget(fxSystem* system) {
    for (int i = 0; i < m_systemCount; ++i)
        if (m_systems[i] == system) {
            m_systems[i] = m_systems[--m_systemCount];
            m_systems[m_systemCount] = nullptr;
            break;
        }
    for (int i = 0; i < m_linkCount; ++i)
        if (m_links[i].system == system) {
            m_links[i] = m_links[--m_linkCount];
            m_links[m_linkCount] = Link{};
            break;
        }
}
