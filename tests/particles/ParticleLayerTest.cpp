// Particle layers from C++ and from scripts: adding shared and unshared
// effects, d_noParticles, systems attached to movie clips, removal when a
// system finishes, and layers that go before their systems.
#include <gtest/gtest.h>

#include "EffectText.h"
#include "config/Config.h"
#include "layers/RenderLayerParticles.h"
#include "layers/ScriptLayerCVars.h"
#include "layers/SwfLayerFixture.h"
#include "layers/ParticleLayerScript.h"
#include "layers/SwfLayerScript.h"
#include "particles/Tables.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"
#include "script/LuaEval.h"
#include "swf/display/sprite_instance.h"

using namespace particle;

namespace {

// fakeTexture hands back this one texture for every sprite name and counts each load, so no image
// file is ever read.
render::Texture g_texture;

render::Texture* fakeTexture(const char*) {
    ++g_texture.refCount;
    return &g_texture;
}

// kForever emits 16 per second with no end, and its particles live 100 s. kShort emits for 1/8 s
// with 0.25 s particles, so a system of it ends within the 6 updates of 1/8 s (0.75 s) the tests
// run.
const std::string kForever = "EmmiterSettings: (Emission: 16, Lifetime: -1), ParticleLifeTime: (x: 100, y: 100)";
const std::string kShort = "EmmiterSettings: (Emission: 1, Lifetime: 0.125), ParticleLifeTime: (x: 0.25, y: 0.25)";

class ParticleLayer : public ::testing::Test {
protected:
    // Each test starts with particles allowed and a fresh script state. If script::init fails, the
    // test stops here.
    void SetUp() override {
        seedRandom(99);
        setSpriteTextureLoader(fakeTexture);
        fxtest::useFiles();
        fxtest::files()["glow.effect"] = fxtest::file({fxtest::entry(kForever + ", " + fxtest::sprite())});
        fxtest::files()["blip.effect"] = fxtest::file({fxtest::entry(kShort + ", " + fxtest::sprite())});
        cvars::d_noParticles->value.b = false;
        ASSERT_TRUE(script::init());
    }
    // TearDown undoes SetUp: the loader is cleared, the content source is reset and d_noParticles
    // is set back to false.
    void TearDown() override {
        script::shutdown();
        setSpriteTextureLoader(nullptr);
        render::setContentSource({});
        cvars::d_noParticles->value.b = false;
    }
    // The layers are never given this manager, yet the counts below read it after calls on the
    // layers. The layers' systems therefore end up in it.
    fxManager manager{nullptr};
    swflayer::PlayerScope scope;
};

swf::character* child(RenderLayerSWF& layer, const char* name) {
    return layer.root()->get_root_movie()->get_character_by_name(swf::base_string(name), true, nullptr);
}

}  // namespace

TEST_F(ParticleLayer, AddingSharedAndUnsharedEffects) {
    RenderLayerParticles layer("fx");
    EXPECT_TRUE(layer.addEffect(10, 20, "glow", true));
    // A second shared add of the same file gets the existing system and reports false.
    EXPECT_FALSE(layer.addEffect(10, 20, "glow", true)) << "the manager returns the same system";
    EXPECT_TRUE(layer.addEffect(30, 40, "glow", false)) << "an unshared one is a new system";
    EXPECT_FALSE(layer.addEffect(0, 0, "nothing", false)) << "no such file";
    // The two systems are the shared glow and the unshared glow. The missing file added none.
    EXPECT_EQ(layer.systemCount(), 2);
    fxSystem* s = layer.systemAt(0);
    EXPECT_FALSE(s->hasFlag(fxSystem::DRAWN_BY_MANAGER)) << "the layer draws it";
    EXPECT_TRUE(s->hasFlag(fxSystem::UPDATED_BY_MANAGER));
    EXPECT_FLOAT_EQ(s->entries()[0].emitter->currentX(), 10);
    // With d_noParticles on, addEffect refuses and the manager keeps its two systems.
    cvars::d_noParticles->value.b = true;
    EXPECT_FALSE(layer.addEffect(0, 0, "glow", false));
    EXPECT_EQ(manager.systemCount(), 2) << "nothing started";
    // stopEffects clears both the layer and the manager.
    EXPECT_TRUE(layer.stopEffects());
    EXPECT_EQ(layer.systemCount(), 0);
    EXPECT_EQ(manager.systemCount(), 0);
}

TEST_F(ParticleLayer, AFinishedSystemLeavesTheLayerAndItsLink) {
    RenderLayerSWF movie("menu");
    ASSERT_TRUE(movie.init());
    swf::character* button = child(movie, "button");
    ASSERT_NE(button, nullptr);
    RenderLayerParticles layer("fx");
    EXPECT_TRUE(layer.linkEffect("blip", button, true));
    // An empty name returns true but makes no link, so linkCount stays 1.
    EXPECT_TRUE(layer.linkEffect("", button, true)) << "an empty name does nothing";
    EXPECT_EQ(layer.linkCount(), 1);
    // Six updates of 1/8 s (0.75 s) outlast kShort's 0.125 s of emission plus its 0.25 s particle.
    for (int i = 0; i < 6; ++i)
        manager.update(0.125f);
    EXPECT_EQ(manager.systemCount(), 0);
    EXPECT_EQ(layer.systemCount(), 0);
    // Once the finished system has dropped its link, there is nothing left to stop.
    EXPECT_FALSE(layer.stopLinkedEffect(button));
}

TEST_F(ParticleLayer, LinkedSystemsFollowTheirClips) {
    RenderLayerSWF movie("menu");
    ASSERT_TRUE(movie.init());
    swf::character* button = child(movie, "button");
    swf::character* late = nullptr;
    RenderLayerParticles layer("fx");
    ASSERT_TRUE(layer.linkEffect("glow", button, true));
    fxSystem* smooth = layer.systemAt(0);
    manager.update(0.125f);
    layer.update(0.125f);
    fxEmitter& e = *smooth->entries()[0].emitter;
    // The button starts at (50, 50) in the movie, and the emitter takes that place after one layer
    // update.
    EXPECT_FLOAT_EQ(e.currentX(), 50);
    EXPECT_FLOAT_EQ(e.currentY(), 50);
    manager.update(0.125f);
    ASSERT_GT(e.particleCount(), 0);
    float before = e.particle(0).x;
    swf::matrix m = button->get_matrix();
    // 30 px is 600 twips; the emitter goes from 50 to 80.
    m.m[0][2] += 20 * 30;   // 30 px to the right
    button->set_matrix(m);
    layer.update(0.125f);
    EXPECT_FLOAT_EQ(e.currentX(), 80);
    EXPECT_FLOAT_EQ(e.particle(0).x, before + 30) << "smooth: particles come along";

    // false links with a jump: the emitter moves but its particles stay.
    ASSERT_TRUE(layer.linkEffect("glow", button, false));
    fxEmitter& jump = *layer.systemAt(1)->entries()[0].emitter;
    manager.update(0.125f);
    layer.update(0.125f);
    manager.update(0.125f);
    float kept = jump.particle(0).x;
    m.m[0][2] += 20 * 100;
    button->set_matrix(m);
    layer.update(0.125f);
    // 80 + 100 = 180.
    EXPECT_FLOAT_EQ(jump.currentX(), 180);
    EXPECT_FLOAT_EQ(jump.particle(0).x, kept) << "a jump leaves the particles where they were";

    // Two links share the button. Removing one leaves the layer with one system, while the manager
    // still runs both.
    EXPECT_TRUE(layer.stopLinkedEffect(button));
    EXPECT_TRUE(layer.removeLinkedEffect(button));
    EXPECT_EQ(layer.systemCount(), 1);
    EXPECT_EQ(manager.systemCount(), 2) << "a removed system keeps running in the manager";
    // A null clip matches no link.
    EXPECT_FALSE(layer.removeLinkedEffect(late));
}

// The layer is deleted while its system still runs. The manager's later updates must finish and
// destroy that system without reaching the deleted layer.
TEST_F(ParticleLayer, ALayerDeletedBeforeItsSystemsIsNotCalled) {
    auto* layer = new RenderLayerParticles("fx");
    ASSERT_TRUE(layer->addEffect(0, 0, "blip", false));
    delete layer;
    for (int i = 0; i < 6; ++i)
        manager.update(0.125f);   // the system finishes and is destroyed
    EXPECT_EQ(manager.systemCount(), 0);
}

TEST_F(ParticleLayer, ScriptSurface) {
    RenderLayerSWF movie("menu");
    ASSERT_TRUE(movie.init());
    // The button clip is pushed onto the Lua stack and stored as the global "button" for the rows
    // below.
    pushSwfCharacter(child(movie, "button"));
    script::setGlobal("button");
    struct Row {
        const char* expr;
        const char* expected;
    };
    luatest::run("fx = new_layer_particles('fx')");
    // The rows run in order, and each one sees the state left by the ones before. Before
    // stopEffects there are 2 systems: the shared glow and the glow whose link was removed.
    // stopEffects drops the layer's one, leaving 1. start_effect_on_sidebar returns the file name,
    // or an empty string for a nil clip or a missing file.
    const Row rows[] = {
        {"fx:getName()", "fx"},
        {"fx:isVisible()", "true"},
        {"fx:addEffect(1, 2, 'glow', true)", "true"},
        {"fx:addEffect(1, 2, 'glow', true)", "false"},
        {"fx:linkEffect('glow', button, true)", "true"},
        {"fx:linkEffect('missing', button, true)", "false"},
        {"fx:stopLinkedEffect(button)", "true"},
        {"fx:removeLinkedEffect(button)", "true"},
        {"fx:removeLinkedEffect(button)", "false"},
        {"fx:removeLinkedEffect(nil)", "false"},
        {"get_FXsystems_count()", "2"},
        {"get_FXeffects_count()", "2"},
        {"fx:getParentLayer()", "nil"},
        {"fx:stopEffects()", "true"},
        {"get_FXsystems_count()", "1"},
        {"start_effect_on_sidebar('glow', button)", "glow.effect"},
        {"start_effect_on_sidebar('glow', nil)", ""},
        {"start_effect_on_sidebar('nothing', button)", ""},
        {"particle_mgr() ~= nil", "true"},
        {"(function() start_effect_at('glow', Vec2(5, 6)); return get_FXsystems_count() end)()", "2"},
        {"(function() stop_all_effects(); return get_FXsystems_count() end)()", "0"},
        {"get_FXparticles_count()", "0"},
    };
    // luatest::text turns each expression's value into text, so booleans, nil and numbers compare
    // as strings.
    for (const Row& r : rows)
        EXPECT_EQ(luatest::text(r.expr), r.expected) << r.expr;
    luatest::run("fx:setVisible(false)");
    EXPECT_EQ(luatest::text("fx:isVisible()"), "false");
    // Deleted by the test, as the layer manager would.
    lua_getglobal(script::currentState(), "fx");
    // The layer object made from Lua is deleted from C++ through the pointer held by the global
    // fx.
    delete script::toObject<RenderLayerParticles>(-1);
    lua_pop(script::currentState(), 1);
}
