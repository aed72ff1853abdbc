// What scripts see of the particle manager: the manager object and the
// global functions that start, stop and count effects.
#include "particles/ParticleScript.h"
#include "script/ValueTypes.h"

using particle::fxManager;
using particle::fxSystem;

namespace {

// Takes the time step from script argument 2, passes it to the manager as a float and pushes no
// results.
int update(fxManager& m) {
    m.update(float(script::argNumber(2)));
    return 0;
}

int render(fxManager& m) {
    m.render();
    return 0;
}

const script::Class<fxManager> managerClass{
    script::method<&update>("update"),
    script::method<&render>("render"),
};

// Pushes a reference to the manager, or nil when no instance exists, so a script can test for it;
// either way exactly one value is returned.
int particleMgr(lua_State*) {
    if (fxManager* m = fxManager::instance())
        script::pushReference<fxManager>(m);
    else
        script::pushNil();
    return 1;
}

// Expects a system name in argument 1 and a position in argument 2. It silently does nothing when
// there is no manager, the name is missing or getSystem returns null. Otherwise it places the
// system and then starts it.
int startEffectAt(lua_State*) {
    fxManager* m = fxManager::instance();
    const char* name = script::argString(1);
    if (!m || !name)
        return 0;
    Vec2 at = script::readCopy<Vec2>(2);
    if (fxSystem* s = m->getSystem(name, true, true)) {
        s->setPosition(at.x, at.y);
        s->start();
    }
    return 0;
}

int stopEffect(lua_State*) {
    fxManager* m = fxManager::instance();
    const char* name = script::argString(1);
    if (!m || !name)
        return 0;
    // Looks the system up with a different last flag than start_effect_at, then stops it with
    // argument 0.
    if (fxSystem* s = m->getSystem(name, true, false))
        s->stop(0);
    return 0;
}

int stopAllEffects(lua_State*) {
    if (fxManager* m = fxManager::instance())
        m->stopAll();
    return 0;
}

// All three counters push 0 when there is no manager, so a script always gets one number back.
int particlesCount(lua_State*) {
    fxManager* m = fxManager::instance();
    script::pushNumber(m ? m->particleCount() : 0);
    return 1;
}

int systemsCount(lua_State*) {
    fxManager* m = fxManager::instance();
    script::pushNumber(m ? m->systemCount() : 0);
    return 1;
}

int effectsCount(lua_State*) {
    fxManager* m = fxManager::instance();
    script::pushNumber(m ? m->emitterCount() : 0);
    return 1;
}

// These are the global names scripts call. The "effects" counter reports the manager's emitter
// count.
const script::Functions particleFunctions{
    {"particle_mgr", particleMgr},
    {"start_effect_at", startEffectAt},
    {"stop_effect", stopEffect},
    {"stop_all_effects", stopAllEffects},
    {"get_FXparticles_count", particlesCount},
    {"get_FXsystems_count", systemsCount},
    {"get_FXeffects_count", effectsCount},
};

}  // namespace
