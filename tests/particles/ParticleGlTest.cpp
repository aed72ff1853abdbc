// Particles drawn by the real GL context: where a particle lands, its
// colour and size, and its place between other layers.
#include <gtest/gtest.h>

#include "EffectText.h"
#include "layers/LayerManager.h"
#include "layers/RenderLayerParticles.h"
#include "layers/SwfLayerFixture.h"
#include "swf/display/sprite_instance.h"
#include "particles/Tables.h"
#include "particles/fxManager.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GlTestSupport.h"
#include "render/ImageFixtures.h"
#include "render/Quad.h"

using namespace particle;
using gltest::near;
using gltest::readPixel;

namespace {

// A white 8 x 8 sprite; one particle, size 2 (a 16 x 16 quad), red, opaque,
// kept alive and still.
std::string onePixelEffect(const char* blend) {
    // The blend value goes into the text unchanged, so one set of keys serves both files. The test
    // below expects both blends to draw the same opaque red on a black frame.
    return fxtest::file({fxtest::entry(std::string("Blend: ") + blend + ", Alpha: " + fxtest::curve({{0, 1}}) +
                                       ", ColorR: " + fxtest::curve({{0, 1}}) +
                                       ", EmmiterSettings: (Emission: 1, Lifetime: -1), "
                                       "ParticleLifeTime: (x: 100, y: 100), Size: " +
                                       fxtest::curve({{0, 2}}) +
                                       ", T1: (x: 0, y: 8), T2: (x: 0, y: 8), TextureName: white.dds")});
}

// The text's bytes are stored under the given name in the in-memory file table, replacing any
// earlier entry with that name.
void addFile(const char* name, const std::string& text) {
    gltest::memoryFiles()[name] = std::vector<uint8_t>(text.begin(), text.end());
}

// A layer that fills a rectangle with one colour.
class FillLayer : public RenderLayer {
public:
    // m_rect keeps x0, y0, x1, y1 in that order, which is the order setQuadRect takes them in
    // render.
    FillLayer(render::Rgba colour, float x0, float y0, float x1, float y1)
        : RenderLayer("fill"), m_colour(colour), m_rect{x0, y0, x1, y1} {}
    // The frame time is ignored. The rectangle is drawn as an overlay quad between beginOverlay
    // and endOverlay, so the layer's draw position alone decides what it covers.
    void render(float) override {
        render::beginOverlay();
        render::ScreenQuad quad;
        render::setQuadRect(quad, m_colour, m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
        render::drawQuad(quad);
        render::endOverlay();
    }
    // The layer has no state to advance, and setVisible is ignored, so it always draws.
    void update(float) override {}
    bool isVisible() override { return true; }
    void setVisible(bool) override {}

private:
    render::Rgba m_colour;
    float m_rect[4];
};

class ParticleGl : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display, SetUp stops here and leaves manager empty. Each test starts with
        // REQUIRE_GL before it touches the manager.
        if (!gltest::openDisplay())
            return;
        // A fixed seed makes every spawn reproducible from run to run.
        seedRandom(5);
        // The sprite is solid white, so a particle's colour comes only from its curves: red with
        // ColorR 1, and black where nothing is drawn.
        gltest::memoryFiles()["white.dds"] =
            fixtures::solidDds(fixtures::DdsKind::Bgra32, 8, 8, {255, 255, 255, 255});
        addFile("dot.effect", onePixelEffect("2048"));
        addFile("addDot.effect", onePixelEffect("0"));
        // The in-memory files are switched in only after all three are registered. TearDown
        // switches back to the VFS after the manager is gone.
        gltest::useMemoryFiles();
        // Unlike the other particle tests, this manager gets a GL render context, so
        // manager->render() really draws.
        manager.reset(new fxManager(new fxGLRenderContext));
        // The tests read pixels at the same coordinates they pass to setPosition.
        manager->setViewport(render::logicalWidth(), render::logicalHeight());
    }
    void TearDown() override {
        manager.reset();
        gltest::useVfs();
    }
    std::unique_ptr<fxManager> manager;
};

}  // namespace

TEST_F(ParticleGl, OneParticleLandsAtItsSpawnPointWithItsColourAndSize) {
    REQUIRE_GL();
    // The same checks run once for each blend file.
    for (const char* name : {"dot", "addDot"}) {
        fxSystem* s = manager->getSystem(name, true, true);
        ASSERT_NE(s, nullptr) << manager->lastLoadMessage();
        s->setPosition(200, 100);
        s->start();
        // One update of 1/8 s spawns the single particle (Emission 1).
        manager->update(0.125f);
        ASSERT_EQ(manager->particleCount(), 1);
        render::clearFrame(false);
        manager->render();
        // The 16 px quad is centred on (200, 100) and spans about 192 to 207 on each axis. (193,
        // 93) and (206, 106) lie inside it; x 210 and y 90 are 10 px off, past the 8 px
        // half-width.
        EXPECT_TRUE(near(readPixel(200, 100), 255, 0, 0)) << name;
        EXPECT_TRUE(near(readPixel(193, 93), 255, 0, 0)) << name << ": corner inside the 16 px quad";
        EXPECT_TRUE(near(readPixel(206, 106), 255, 0, 0)) << name;
        EXPECT_TRUE(near(readPixel(210, 100), 0, 0, 0)) << name << ": outside";
        EXPECT_TRUE(near(readPixel(200, 90), 0, 0, 0)) << name;
        // Stopping everything before the second name keeps particleCount at exactly one for it.
        manager->stopAll();
    }
}

TEST_F(ParticleGl, AHiddenOrUnstartedEffectDrawsNothing) {
    REQUIRE_GL();
    RenderLayerParticles layer("fx");
    // The effect is added unshared at (300, 300). The manager's update below spawns its particle,
    // but only the layer draws it.
    ASSERT_TRUE(layer.addEffect(300, 300, "dot", false));
    manager->update(0.125f);
    layer.setVisible(false);
    render::clearFrame(false);
    // The hidden layer's render must leave the frame black.
    layer.render(0.125f);
    manager->render();   // the layer's systems are not the manager's to draw
    EXPECT_TRUE(near(readPixel(300, 300), 0, 0, 0));
    layer.setVisible(true);
    // The frame is not cleared again, so the red here comes only from this render of the now
    // visible layer.
    layer.render(0.125f);
    EXPECT_TRUE(near(readPixel(300, 300), 255, 0, 0));
}

TEST_F(ParticleGl, LayerOrderPutsParticlesBetweenLayers) {
    REQUIRE_GL();
    LayerManager layers;
    FillLayer below({0, 0, 255, 255}, 0, 0, 1024, 768);   // blue everywhere
    FillLayer above({0, 255, 0, 255}, 0, 0, 400, 768);    // green on the left
    RenderLayerParticles fx("fx");
    // The numbers give the draw order the assertions expect: blue first, particles next, green
    // last.
    layers.addLayer(&below, 1);
    layers.addLayer(&fx, 2);
    layers.addLayer(&above, 3);
    // The particle's quad spans about 388 to 403 across, and green covers x below 400. So 392
    // reads green and 401 reads red.
    ASSERT_TRUE(fx.addEffect(396, 200, "dot", false));   // half under the green
    ASSERT_TRUE(fx.addEffect(600, 200, "dot", false));
    manager->update(0.125f);
    render::clearFrame(false);
    // This is the only call between the clear and the reads, so LayerManager::update is what draws
    // the three layers here.
    layers.update(0.125f);
    EXPECT_TRUE(near(readPixel(392, 200), 0, 255, 0)) << "the layer above covers the particle";
    EXPECT_TRUE(near(readPixel(401, 200), 255, 0, 0)) << "the particle covers the layer below";
    EXPECT_TRUE(near(readPixel(600, 200), 255, 0, 0));
    EXPECT_TRUE(near(readPixel(600, 250), 0, 0, 255));
    layers.removeLayer(&below, true);
    layers.removeLayer(&fx, true);
    layers.removeLayer(&above, true);
}

TEST_F(ParticleGl, AnEffectOnAMovingClipFollowsIt) {
    REQUIRE_GL();
    swflayer::PlayerScope scope;
    RenderLayerSWF movie("menu");
    ASSERT_TRUE(movie.init());
    swf::character* button = movie.root()->get_root_movie()->get_character_by_name(swf::base_string("button"), true, nullptr);
    ASSERT_NE(button, nullptr);
    RenderLayerParticles fx("fx");
    // The last argument true makes the link smooth: the particles move with the clip, as the next
    // loop checks.
    ASSERT_TRUE(fx.linkEffect("dot", button, true));
    struct Step {
        float x, y;   // where the clip is moved, pixels
    };
    const Step steps[] = {{50, 50}, {250, 120}, {600, 400}};
    float lastX = -1, lastY = -1;
    for (const Step& st : steps) {
        swf::matrix m = button->get_matrix();
        // The clip's translation is in twips, 20 per pixel; 250 px becomes 5000.
        m.m[0][2] = st.x * 20;
        m.m[1][2] = st.y * 20;
        button->set_matrix(m);
        // fx.update reads the clip's new place before the manager advances the particles, and the
        // layer then draws them.
        fx.update(0.125f);
        manager->update(0.125f);
        render::clearFrame(false);
        fx.render(0.125f);
        EXPECT_TRUE(near(readPixel(int(st.x), int(st.y)), 255, 0, 0)) << st.x << ", " << st.y;
        // From the second step on, the spot where the clip was must be black again: the smooth
        // link carried the particle along.
        if (lastX >= 0) {
            EXPECT_TRUE(near(readPixel(int(lastX), int(lastY)), 0, 0, 0)) << "nothing left at " << lastX;
        }
        lastX = st.x;
        lastY = st.y;
    }
}
