// What scripts see of particle layers, and start_effect_on_sidebar, which
// gives an effect's emitters the outline of a movie character.
#include <vector>

#include "layers/ParticleLayerScript.h"
#include "layers/ScriptLayerScript.h"
#include "layers/SwfLayerScript.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"
#include "swf/base/array.h"

namespace {

// Null when the argument is not a character handle or when the handle's character has gone.
swf::character* argCharacter(int index) {
    SwfCharacterHandle* handle = script::toObject<SwfCharacterHandle>(index);
    return handle ? handle->character.get() : nullptr;
}

// A missing name becomes the empty string before the new layer is pushed as a script reference.
int newLayerParticles(lua_State*) {
    const char* name = script::argString(1);
    script::pushReference<RenderLayerParticles>(new RenderLayerParticles(name ? name : ""));
    return 1;
}

// The layer is argument 1; x, y, the effect file and the shared flag are arguments 2 to 5.
// addEffect's answer goes back to the script.
int addEffect(RenderLayerParticles& layer) {
    script::pushBool(layer.addEffect(float(script::argNumber(2)), float(script::argNumber(3)),
                                     script::argString(4), script::argBool(5)));
    return 1;
}

int linkEffect(RenderLayerParticles& layer) {
    // The effect name is argument 2, the character handle 3 and the smooth flag 4; an argument
    // that is not a character links null.
    script::pushBool(layer.linkEffect(script::argString(2), argCharacter(3), script::argBool(4)));
    return 1;
}

int removeLinkedEffect(RenderLayerParticles& layer) {
    script::pushBool(layer.removeLinkedEffect(argCharacter(2)));
    return 1;
}

int stopLinkedEffect(RenderLayerParticles& layer) {
    script::pushBool(layer.stopLinkedEffect(argCharacter(2)));
    return 1;
}

int setVisible(RenderLayerParticles& layer) {
    layer.setVisible(script::argBool(2));
    return 0;
}

int isVisible(RenderLayerParticles& layer) {
    script::pushBool(layer.isVisible());
    return 1;
}

int stopEffects(RenderLayerParticles& layer) {
    script::pushBool(layer.stopEffects());
    return 1;
}

// Answers nil when no parent layer is set.
int getParentLayer(RenderLayerParticles& layer) {
    if (RenderLayerScript* parent = layer.parentLayer())
        script::pushReference<RenderLayerScript>(parent);
    else
        script::pushNil();
    return 1;
}

int setParentLayer(RenderLayerParticles& layer) {
    layer.setParentLayer(script::toObject<RenderLayerScript>(2));
    return 0;
}

// Each script method name maps onto the wrapper above with the same name; every wrapper gets the
// layer as its first argument.
const script::Class<RenderLayerParticles> particlesLayerClass{
    script::method<&addEffect>("addEffect"),
    script::method<&linkEffect>("linkEffect"),
    script::method<&removeLinkedEffect>("removeLinkedEffect"),
    script::method<&stopLinkedEffect>("stopLinkedEffect"),
    script::method<&setVisible>("setVisible"),
    script::method<&isVisible>("isVisible"),
    script::method<&stopEffects>("stopEffects"),
    script::method<&getParentLayer>("getParentLayer"),
    script::method<&setParentLayer>("setParentLayer"),
};

// The character's triangles in screen pixels become the spawn polygon of
// every emitter of the effect; the answer is the effect's file name.
int startEffectOnSidebar(lua_State*) {
    particle::fxManager* manager = particle::fxManager::instance();
    const char* name = script::argString(1);
    swf::character* character = argCharacter(2);
    // The script gets an empty string when the manager, the name, the character or the system is
    // missing.
    particle::fxSystem* system = manager && name && character ? manager->getSystem(name, false, false) : nullptr;
    if (!system) {
        script::pushString("");
        return 1;
    }
    swf::array<swf::point> points;
    character->get_triangles_in_pixels(&points);
    std::vector<float> xy;
    // Points are flattened into x,y pairs, so two triangles give 6 points and 12 floats; the count
    // passed on is the number of points.
    xy.reserve(points.size() * 2);
    for (const swf::point& p : points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    for (particle::fxSystem::Entry& e : system->entries())
        e.emitter->setSpawnPolygon(xy.data(), int(points.size()));
    script::pushString(system->fileName().c_str());
    return 1;
}

// Global script functions: the layer constructor and the sidebar effect starter.
const script::Functions particleLayerFunctions{
    {"new_layer_particles", newLayerParticles},
    {"start_effect_on_sidebar", startEffectOnSidebar},
};

}  // namespace
