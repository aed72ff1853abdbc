// The particle simulation against its formulas, with a fixed random
// sequence and frame times that are exact in binary (1/8 s).
#include <gtest/gtest.h>

#include <cmath>

#include "EffectText.h"
#include "particles/EffectLoader.h"
#include "particles/Tables.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"

using namespace particle;
using fxtest::curve;
using fxtest::entry;
using fxtest::vec;

namespace {

// 1/8 is exact in binary, so ages and positions summed over updates stay exact and EXPECT_FLOAT_EQ
// can compare them.
constexpr float kDt = 0.125f;
render::Texture g_texture;

render::Texture* fakeTexture(const char*) {
    ++g_texture.refCount;
    return &g_texture;
}

// A manager with the files of the test as content; systems made with
// getSystem(name) from files()[name + ".effect"].
class Sim : public ::testing::Test {
protected:
    // The file table is cleared so each test sees only the effects it writes itself.
    void SetUp() override {
        seedRandom(12345);
        setSpriteTextureLoader(fakeTexture);
        fxtest::useFiles();
        fxtest::files().clear();
    }
    void TearDown() override {
        setSpriteTextureLoader(nullptr);
        render::setContentSource({});
    }

    // One emitter with these EffectInfo keys (the sprite is added).
    fxSystem* start(const std::string& keys, float x = 100, float y = 50) {
        // Each call rewrites fx.effect, so a later start in the same test loads the new keys.
        fxtest::files()["fx.effect"] = fxtest::file({entry(keys + ", " + fxtest::sprite())});
        fxSystem* s = manager.getSystem("fx", true, true);
        EXPECT_NE(s, nullptr) << manager.lastLoadMessage();
        // On a failed load the EXPECT records the loader's message, and null is returned for the
        // caller's ASSERT to catch.
        if (s) {
            s->setPosition(x, y);
            s->start();
        }
        return s;
    }
    // Every test here writes a single entry, so the first emitter is the only one.
    fxEmitter& emitter(fxSystem* s) { return *s->entries()[0].emitter; }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            manager.update(kDt);
    }

    // A null render context: these tests only simulate and never draw.
    fxManager manager{nullptr};
};

const std::string kForever = "EmmiterSettings: (Emission: 1, Lifetime: -1)";
const std::string kLongLife = "ParticleLifeTime: (x: 100, y: 100)";

}  // namespace

// Alive count is emission × elapsed time. 16 × 1/8 = 2; 16 × 1 s = 16; 24 × 0.5 s = 12. Zero and
// negative emission make none, and 100000 × 2/8 is capped at kMaxParticles.
TEST_F(Sim, EmissionCountsOverTime) {
    struct Case {
        int emission;
        int steps;
        int alive;
    };
    const Case cases[] = {
        {16, 1, 2}, {16, 8, 16}, {24, 4, 12}, {0, 8, 0}, {1, 8, 1}, {-5, 8, 0}, {100000, 2, kMaxParticles},
    };
    for (const Case& c : cases) {
        fxSystem* s = start("EmmiterSettings: (Emission: " + std::to_string(c.emission) + ", Lifetime: -1), " +
                            kLongLife);
        ASSERT_NE(s, nullptr);
        step(c.steps);
        EXPECT_EQ(emitter(s).particleCount(), c.alive) << "emission " << c.emission << " after " << c.steps;
        // Stopping all systems keeps one case's particles out of the next case's counts.
        manager.stopAll();
    }
}

TEST_F(Sim, EmissionOneRespawnsTheParticleWhenItDies) {
    fxSystem* s = start(kForever + ", ParticleLifeTime: (x: 0.25, y: 0.25)");
    step();
    ASSERT_EQ(emitter(s).particleCount(), 1);
    // The particle lives 0.25 s (two updates), yet the count never drops to zero and its age stays
    // under its life: a new particle takes the dead one's place on the same update.
    for (int i = 0; i < 6; ++i) {
        step();
        EXPECT_EQ(emitter(s).particleCount(), 1);
        EXPECT_LT(emitter(s).particle(0).age, 0.25f);
    }
}

// Timeline: the particle spawns at 0.125 s, emission ends at 0.25 s, the particle dies at 0.5 s,
// and one more update removes the finished system and returns all its emitters to the pool.
TEST_F(Sim, LifetimeExpiryFinishesAndDestroysTheSystem) {
    fxSystem* s = start("EmmiterSettings: (Emission: 1, Lifetime: 0.25), ParticleLifeTime: (x: 0.5, y: 0.5)");
    step();   // spawns the particle; the emitter is 0.125 s old
    EXPECT_EQ(emitter(s).particleCount(), 1);
    step();   // 0.25 s: emission ends
    EXPECT_FLOAT_EQ(emitter(s).age(), fxEmitter::kNotEmitting);
    step(2);   // the particle is 0.375 s old
    EXPECT_EQ(emitter(s).particleCount(), 1);
    EXPECT_EQ(manager.systemCount(), 1);
    step();   // 0.5 s: the particle dies, the emitter goes inactive
    EXPECT_EQ(manager.particleCount(), 0);
    EXPECT_TRUE(s->isFinished());
    step();
    EXPECT_EQ(manager.systemCount(), 0);
    EXPECT_EQ(manager.freeEmitterCount(), kMaxEmitters);
}

// 16 per second × 0.25 s = 4 particles. After stop(0) none are added, the 0.5 s particles have all
// died by 0.625 s, and the system is gone one update later.
TEST_F(Sim, StopLetsParticlesLiveOut) {
    fxSystem* s = start("EmmiterSettings: (Emission: 16, Lifetime: -1), ParticleLifeTime: (x: 0.5, y: 0.5)");
    step(2);
    EXPECT_EQ(manager.particleCount(), 4);
    s->stop(0);
    step();
    EXPECT_EQ(manager.particleCount(), 4) << "no new particles, none dead yet";
    step(3);
    EXPECT_EQ(manager.particleCount(), 0);
    step();
    EXPECT_EQ(manager.systemCount(), 0);
}

TEST_F(Sim, PositionsUnderForces) {
    struct Case {
        const char* what;
        float direction;
        std::string gravity, rubbing;
        float speed;
        int steps;   // updates after the spawning one
        float dx, dy;
    };
    const std::string none;
    // A Rubbing of 1 lets the particle move its full step. The cases with other values show how
    // rubbing scales it.
    const std::string one = "Rubbing: " + curve({{0, 1}});
    const std::string g64 = "Gravity: " + curve({{0, 64}});
    // Gravity G: after n updates y has moved by G dt^2 n (n + 1) / 2.
    const Case cases[] = {
        {"straight right", 90, none, one, 80, 4, 40, 0},
        {"straight down", 180, none, one, 16, 2, 0, 4},
        {"gravity", 0, g64, one, 0, 3, 0, 6},
        {"rubbing halves the step", 90, none, "Rubbing: " + curve({{0, 0.5f}}), 80, 4, 20, 0},
        {"rubbing 0 holds it", 0, g64, "Rubbing: " + curve({{0, 0}}), 0, 3, 0, 0},
        {"negative rubbing holds it", 90, none, "Rubbing: " + curve({{0, -1}}), 80, 3, 0, 0},
        {"no rubbing curve holds it", 90, none, none, 80, 3, 0, 0},
    };
    for (const Case& c : cases) {
        std::string keys = "Direction: " + fxtest::num(c.direction) + ", " + kForever;
        if (!c.gravity.empty())
            keys += ", " + c.gravity;
        keys += ", " + kLongLife;
        if (!c.rubbing.empty())
            keys += ", " + c.rubbing;
        keys += ", Speed: " + fxtest::num(c.speed);
        fxSystem* s = start(keys, 100, 50);
        ASSERT_NE(s, nullptr) << c.what;
        step();
        ASSERT_EQ(emitter(s).particleCount(), 1) << c.what;
        // The particle spawns exactly at the system's position before any step moves it.
        EXPECT_FLOAT_EQ(emitter(s).particle(0).x, 100) << c.what;
        step(c.steps);
        EXPECT_NEAR(emitter(s).particle(0).x, 100 + c.dx, 1e-4f) << c.what;
        EXPECT_NEAR(emitter(s).particle(0).y, 50 + c.dy, 1e-4f) << c.what;
        manager.stopAll();
    }
}

TEST_F(Sim, ColourSizeAndAlphaFollowTheirCurvesOverLife) {
    // Life is 1 s. Red rises 0 to 1 over the whole life, alpha falls 1 to 0, and size goes 1 to 3
    // by half-life, then holds at 3.
    fxSystem* s = start("Alpha: " + curve({{0, 1}, {100, 0}}) + ", ColorB: " + curve({{0, 1}}) +
                        ", ColorR: " + curve({{0, 0}, {100, 1}}) + ", " + kForever +
                        ", ParticleLifeTime: (x: 1, y: 1), Size: " + curve({{0, 1}, {50, 3}}));
    step();
    const Particle& p = emitter(s).particle(0);
    EXPECT_FLOAT_EQ(p.size, 1) << "first point's value at spawn";
    EXPECT_FLOAT_EQ(p.alpha, 1);
    struct Row {
        float red, alpha, size;
    };
    // After update k the particle is k/8 s old and shows the curves at the
    // previous age.
    const Row rows[] = {{0, 1, 1}, {0.125f, 0.875f, 1.5f}, {0.25f, 0.75f, 2}, {0.375f, 0.625f, 2.5f},
                        {0.5f, 0.5f, 3}, {0.625f, 0.375f, 3}};
    for (const Row& r : rows) {
        // Example: after the third step the particle is 0.25 s old and shows age 0.125, so red is
        // 0.125, alpha 0.875 and size 1.5.
        step();
        EXPECT_FLOAT_EQ(p.red, r.red);
        EXPECT_FLOAT_EQ(p.green, 0);
        EXPECT_FLOAT_EQ(p.blue, 1);
        EXPECT_FLOAT_EQ(p.alpha, r.alpha);
        EXPECT_FLOAT_EQ(p.size, r.size);
    }
    // The cap is set after the curve has dropped alpha to 0.375, and the next alpha read is
    // exactly 0.1.
    emitter(s).opacityCap = 0.1f;
    step();
    EXPECT_FLOAT_EQ(p.alpha, 0.1f) << "alpha never exceeds the emitter's cap";
}

TEST_F(Sim, PoolLimits) {
    // A system needs 5 free emitters; the 33rd take finds none.
    fxEmitter* taken[kMaxEmitters] = {};
    // 28 emitters are taken by hand, leaving 4 free, one short of what a system needs.
    for (int i = 0; i < 28; ++i)
        taken[i] = manager.takeEmitter();
    fxtest::files()["fx.effect"] = fxtest::file({entry(kForever + ", " + fxtest::sprite())});
    EXPECT_EQ(manager.getSystem("fx", true, true), nullptr) << "28 in use: 4 free is not enough";
    for (int i = 28; i < kMaxEmitters; ++i)
        ASSERT_NE(taken[i] = manager.takeEmitter(), nullptr);
    EXPECT_EQ(manager.takeEmitter(), nullptr) << "the 33rd emitter";
    // All 32 go back, including those taken after the failed load.
    for (fxEmitter* e : taken)
        manager.returnEmitter(e);
    EXPECT_EQ(manager.freeEmitterCount(), kMaxEmitters);
    manager.returnEmitter(taken[0]);
    EXPECT_EQ(manager.freeEmitterCount(), kMaxEmitters) << "returning twice changes nothing";

    // The 2049th particle is not made.
    fxSystem* s = start("EmmiterSettings: (Emission: 100000, Lifetime: -1), " + kLongLife);
    step();
    EXPECT_EQ(emitter(s).particleCount(), kMaxParticles);
    step();
    EXPECT_EQ(emitter(s).particleCount(), kMaxParticles);
}

TEST_F(Sim, SystemsNobodyUpdatesGoAfterFourManagerUpdates) {
    fxtest::files()["idle.effect"] = fxtest::file({entry(kForever + ", " + fxtest::sprite())});
    // Neither bool is set, so the system's flags are 0. The shared lookup that follows returns
    // this same system.
    fxSystem* s = manager.getSystem("idle", false, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, 0u);
    s->start();
    EXPECT_EQ(manager.getSystem("idle", true, false), s) << "shared: the loaded system of that file";
    // The system survives four manager updates and is gone after the fifth.
    step(4);
    EXPECT_EQ(manager.systemCount(), 1);
    step();
    EXPECT_EQ(manager.systemCount(), 0);
}

TEST_F(Sim, MovingASystemDragsItsParticles) {
    // 16 per second × 2/8 s = 4 particles. With no Speed key they stay at the spawn point (10,
    // 20).
    fxSystem* s = start("EmmiterSettings: (Emission: 16, Lifetime: -1), " + kLongLife, 10, 20);
    step(2);
    ASSERT_EQ(emitter(s).particleCount(), 4);
    // setPosition moves every live particle by the same 30, 40 offset, so each ends at x 40 and
    // origin y 60.
    s->setPosition(40, 60);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(emitter(s).particle(i).x, 40);
        EXPECT_FLOAT_EQ(emitter(s).particle(i).originY, 60);
    }
    // jumpTo moves only the emitter; particle 0 stays at 40.
    emitter(s).jumpTo(0, 0);
    EXPECT_FLOAT_EQ(emitter(s).particle(0).x, 40) << "a jump leaves the particles";
    EXPECT_FLOAT_EQ(emitter(s).currentX(), 0);
}

TEST_F(Sim, SpawnShapesStayInsideTheirRadius) {
    struct Case {
        int mode;
        float minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {0, -10, 10, -4, 4}, {1, -10, 10, -4, 4}, {2, -10, 10, -4, 4}, {3, 0, 10, 0, 4}, {7, 0, 20, 0, 8},
    };
    for (const Case& c : cases) {
        // 800 per second × 1/8 s = 100 particles per mode, each checked against the bounds of its
        // case for radius (10, 4).
        fxSystem* s = start("EmmiterSettings: (Emission: 800, Lifetime: -1), ImitterMode: " +
                                std::to_string(c.mode) + ", ImitterRadius: " + vec(10, 4) + ", " + kLongLife,
                            0, 0);
        step();
        ASSERT_EQ(emitter(s).particleCount(), 100);
        for (int i = 0; i < 100; ++i) {
            const Particle& p = emitter(s).particle(i);
            EXPECT_TRUE(p.x >= c.minX - 1e-3f && p.x <= c.maxX + 1e-3f && p.y >= c.minY - 1e-3f &&
                        p.y <= c.maxY + 1e-3f)
                << "mode " << c.mode << ": " << p.x << ", " << p.y;
        }
        manager.stopAll();
    }
}

TEST_F(Sim, VerticesOfOneParticle) {
    fxSystem* s = start(kForever + ", " + kLongLife + ", Size: " + curve({{0, 1}}), 100, 50);
    step();
    std::unique_ptr<float[]> out(new float[kMaxParticles * kVerticesPerParticle * kFloatsPerVertex]);
    // One particle writes six vertices, two triangles, and reports a count of 1.
    ASSERT_EQ(emitter(s).writeVertices(out.get()), 1);
    // Each row is x, y, u, v. Size 1 gives a 16 × 8 quad centred on (100, 50): x 92 to 108, y 46
    // to 54, with v = 1 on the larger y.
    const float expected[6][4] = {{92, 54, 0, 1}, {108, 54, 1, 1}, {108, 46, 1, 0},
                                  {92, 54, 0, 1}, {108, 46, 1, 0}, {92, 46, 0, 0}};
    for (int v = 0; v < 6; ++v)
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(out[v * kFloatsPerVertex + k], expected[v][k]) << v << " " << k;
}

TEST(Tables, DegreesRoundAndWrap) {
    struct Case {
        float degrees;
        float sine, cosine;
    };
    // Angles are rounded to whole degrees (90.4 to 90, 179.6 to 180) and wrapped, so 450 and -270
    // match 90. NaN and infinity give sine 0, cosine 1.
    const Case cases[] = {{0, 0, 1}, {90.4f, 1, 0}, {-90, -1, 0}, {450, 1, 0}, {-270, 1, 0},
                          {720, 0, 1}, {NAN, 0, 1}, {INFINITY, 0, 1}, {179.6f, 0, -1}};
    for (const Case& c : cases) {
        float s, co;
        sinCosDegrees(c.degrees, s, co);
        EXPECT_NEAR(s, c.sine, 1e-5f) << c.degrees;
        EXPECT_NEAR(co, c.cosine, 1e-5f) << c.degrees;
    }
}

TEST(Tables, TheSameSeedGivesTheSameSequence) {
    seedRandom(7);
    float a = randomFloat();
    uint16_t b = randomInt();
    seedRandom(7);
    EXPECT_EQ(randomFloat(), a);
    EXPECT_EQ(randomInt(), b);
    // 70000 draws, more than 65536, check that every float stays in [0, 1] and every int stays
    // within 0 to 32767.
    for (int i = 0; i < 70000; ++i) {
        float f = randomFloat();
        ASSERT_TRUE(f >= 0.0f && f <= 1.0f);
        ASSERT_LE(randomInt(), 32767);
    }
}

TEST_F(Sim, ExtremeValuesStayInsideThePool) {
    // huge is just under the largest float, about 3.4e38.
    const std::string huge = "340000000000000000000000000000000000000.0";
    // Each case pushes one group of keys to an extreme: huge or negative lifetimes and emissions,
    // repeated or unordered curve points, extreme integer points, and forces of 1e30.
    const std::string cases[] = {
        "EmmiterSettings: (Emission: 99999999999, Lifetime: -1), ParticleLifeTime: (x: -5, y: " + huge + ")",
        "Direction: -" + huge + ", EmmiterSettings: (Emission: 2147483647, Lifetime: " + huge +
            "), ParticleLifeTime: (x: 1, y: 2), Size: " + curve({{-1e9f, 1e9f}, {1e9f, -1e9f}}) + ", Speed: " + huge +
            ", Spin: " + curve({{0, 1e9f}, {0, -1e9f}}) + ", Spread: " + huge,
        "EmitterCenterX: " + curve({{0, 0}, {0, 5}, {100, 7}}) + ", EmitterCenterY: " + curve({{0, 1}, {50, 2}}) +
            ", EmmiterSettings: (Emission: 50, Lifetime: -1, AbsoluteLifetime: 0), " + kLongLife,
        "EmmiterSettings: (Emission: 50, Lifetime: -1, AbsoluteLifetime: " + huge + "), ImitterMode: 3, " +
            "ImitterPoints: (0: (x: 2147483647, y: -2147483648)), " + kLongLife +
            ", Pointlist: (0: (x: -2147483648, y: 0), 1: (x: 2147483647, y: 5))",
        "Alpha: " + curve({{100, 1}, {0, 0}, {50, 0.5f}}) + ", EmmiterSettings: (Emission: 8, Lifetime: -1), " +
            "Gravity: " + curve({{0, 1e30f}}) + ", " + kLongLife + ", RadialAccel: " + curve({{0, -1e30f}}) +
            ", Rubbing: " + curve({{0, 1e30f}}) + ", TangentialAccel: " + curve({{0, 1e30f}}) +
            ", Wind: " + curve({{0, 1e30f}}) + ", WindDirection: " + curve({{0, 1e30f}}),
    };
    std::unique_ptr<float[]> out(new float[kMaxParticles * kVerticesPerParticle * kFloatsPerVertex]);
    for (const std::string& keys : cases) {
        fxSystem* s = start(keys);
        ASSERT_NE(s, nullptr) << keys;
        for (int i = 0; i < 12; ++i) {
            step();
            // Some cases end early. Once the manager no longer knows s, the emitter must not be
            // read.
            if (!manager.isLive(s))
                break;   // finished: nothing alive any more
            // Moving the system by up to 1.1e31 a step pushes the huge coordinates through the
            // position code, and the counts must still stay within the pool.
            s->setPosition(float(i) * 1e30f, -float(i));
            EXPECT_LE(emitter(s).particleCount(), kMaxParticles) << keys;
            EXPECT_LE(emitter(s).writeVertices(out.get()), kMaxParticles) << keys;
        }
        manager.stopAll();
    }
}
