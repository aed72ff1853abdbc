// Effect files read into systems: layout, defaults, order of keys, limits
// and bad input, each failing or degrading the documented way.
#include <gtest/gtest.h>

#include <cmath>

#include "EffectText.h"
#include "particles/EffectLoader.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"

using namespace particle;
using fxtest::curve;
using fxtest::entry;
using fxtest::num;
using fxtest::vec;

namespace {

render::Texture g_texture;   // stands in for every sprite texture

// Every load in these tests goes through this loader: a name starting with "missing" returns
// nullptr, which the loader reports as a missing sprite texture, and any other name returns the
// one shared texture after raising its reference count.
render::Texture* fakeTexture(const char* name) {
    if (std::string(name).rfind("missing", 0) == 0)
        return nullptr;
    ++g_texture.refCount;
    return &g_texture;
}

// Performs one load in its constructor, so each case gets a fresh manager and system; manager is
// declared before system because system is built from it. The fake texture loader is installed
// only while the object lives, and the destructor resets it to nullptr.
struct Loaded {
    fxManager manager{nullptr};
    fxSystem system{manager, "test"};
    bool ok = false;
    std::string message;

    explicit Loaded(const std::string& text) {
        setSpriteTextureLoader(fakeTexture);
        ok = loadEffectText(text.data(), text.size(), "test.effect", system, &message);
    }
    ~Loaded() { setSpriteTextureLoader(nullptr); }
    // Returns nullptr both for an index past the last entry and for an entry whose emitter never
    // received an EffectInfo, which is how the tests tell a kept but empty entry from a loaded
    // one.
    const EffectInfo* info(size_t i = 0) const {
        return i < system.entries().size() ? system.entries()[i].emitter->info() : nullptr;
    }
};

// The given keys come first and the usual sprite keys after them, so TextureName closes the block.
std::string oneEntry(const std::string& keys) { return fxtest::file({entry(keys + ", " + fxtest::sprite())}); }

}  // namespace

TEST(EffectLoader, FileLevelCases) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        size_t entries;
        const char* message;
    };
    // Only a lexer error or a missing Particle list makes the load return false; unbalanced
    // brackets, a missing texture or an entry without TextureName still return true, keep the
    // entries that were opened and report the problem through the message alone.
    const Case cases[] = {
        {"bare list", "Particle: (", true, 0, ""},
        {"no Particle", "version: 1, Emitters: ()", false, 0, "no Particle list"},
        {"empty file", "", false, 0, "no Particle list"},
        {"lexer error", "Particle: ( @ )", false, 0, "Lexer Error"},
        {"unterminated string", "Particle: ( \"abc", false, 0, "Lexer Error"},
        {"Particle without brackets", "Particle x y", true, 0, ""},
        {"two entries", fxtest::file({entry(fxtest::sprite()), entry(fxtest::sprite())}), true, 2, ""},
        {"unbalanced open", "Particle: ( effect: ( effect: ( ( ( (", true, 1,
         "can't find EffectInfo in EffectInfo"},
        {"unbalanced close", "Particle: ) ) ) effect: ) )", true, 0, ""},
        {"entry without block", "Particle: ( effect: ( ) )", true, 1, "can't find EffectInfo in EffectInfo"},
        {"missing texture", fxtest::file({entry("TextureName: missing.dds")}), true, 1,
         "missing sprite texture 'missing.dds'"},
        {"no texture name", fxtest::file({entry("Speed: 3")}), true, 1, "can't find EffectInfo in EffectInfo"},
    };
    for (const Case& c : cases) {
        Loaded l(c.text);
        EXPECT_EQ(l.ok, c.ok) << c.what;
        EXPECT_EQ(l.system.entries().size(), c.entries) << c.what;
        EXPECT_EQ(l.message, c.message) << c.what;
        if (c.entries && std::string(c.message).size()) {
            EXPECT_EQ(l.info(), nullptr) << c.what << ": the emitter stays without parameters";
        }
    }
}

TEST(EffectLoader, FileNotFoundNamesTheFile) {
    // Content reads go to the in-memory map, where nowhere.effect is absent, so the lookup fails
    // in openFile.
    fxtest::useFiles();
    fxManager manager(nullptr);
    fxSystem system(manager, "x");
    std::string message;
    EXPECT_FALSE(loadEffect("nowhere.effect", system, &message));
    EXPECT_EQ(message, "File Not Found: nowhere.effect");
    // An empty source replaces the map so later tests do not read through it.
    render::setContentSource({});
}

TEST(EffectLoader, ValuesOfEveryKind) {
    // The keys follow the fixed order the reader walks, starting at Blend; oneEntry appends the
    // sprite keys, so the width 16 and height 8 checked below come from its T1 and T2.
    Loaded l(oneEntry("Blend: 2048, Alpha: " + curve({{0, 1}, {100, 0}}) + ", C: " + vec(2, 4) +
                      ", ColorR: " + curve({{0, 0.5f}}) + ", Direction: 90, " +
                      "EmmiterSettings: (Emission: 12, Lifetime: -1, AbsoluteLifetime: 2.5), " +
                      "ImitterMode: 259, ImitterPoints: (0: (x: 1, y: -2), 1: (x: 3, y: 4)), " +
                      "ImitterRadius: " + vec(5, 6) + ", ParticleLifeTime: " + vec(0.5f, 1.5f) + ", Speed: 40, " +
                      "Spin: " + curve({{0, 1}, {0, 2}}) + ", Spread: 30"));
    ASSERT_TRUE(l.ok);
    const EffectInfo* e = l.info();
    ASSERT_NE(e, nullptr) << l.message;
    EXPECT_EQ(e->blend, 2048);
    EXPECT_EQ(e->alpha.count, 2);
    EXPECT_FLOAT_EQ(e->alpha.points[1].time, 100);
    EXPECT_FLOAT_EQ(e->c.y, 4);
    EXPECT_FLOAT_EQ(e->colorR.firstValue(), 0.5f);
    EXPECT_FLOAT_EQ(e->direction, 90);
    EXPECT_EQ(e->settings.emission, 12);
    EXPECT_FLOAT_EQ(e->settings.lifetime, -1);
    EXPECT_FLOAT_EQ(e->settings.absoluteLifetime, 2.5f);
    // 259 is 256 + 3, so keeping the low eight bits leaves 3.
    EXPECT_EQ(e->imitterMode, 3) << "kept as an 8-bit value";
    ASSERT_EQ(e->imitterPoints.size(), 2u);
    EXPECT_EQ(e->imitterPoints[0].y, -2);
    EXPECT_EQ(e->imitterPoints[1].x, 3);
    EXPECT_FLOAT_EQ(e->imitterRadius.x, 5);
    EXPECT_FLOAT_EQ(e->particleLifeTime.y, 1.5f);
    EXPECT_FLOAT_EQ(e->speed, 40);
    EXPECT_EQ(e->spin.count, 2);
    EXPECT_FLOAT_EQ(e->spread, 30);
    EXPECT_EQ(e->textureName, "spark.dds");
    EXPECT_EQ(l.system.entries()[0].emitter->sprite().width, 16);
    EXPECT_EQ(l.system.entries()[0].emitter->sprite().height, 8);
    EXPECT_EQ(l.message, "");
}

// The rectangle's edges are truncated to whole pixels, and the size is the
// distance between the truncated edges: left 0.5 and width 10.7 reach to
// 11.2, so the sprite spans pixels 0 to 11.
TEST(EffectLoader, SpriteSizeIsTheDistanceBetweenTruncatedEdges) {
    struct Case {
        float left, width, top, height;
        int spriteLeft, spriteWidth, spriteTop, spriteHeight;
    };
    // Third case: the right edge 2.75 + 3.5 = 6.25 truncates to 6 and the left to 2, width 4; the
    // bottom 1.25 + 0.5 = 1.75 and the top both truncate to 1, height 0. Fourth: 3.9 + 0.2 = 4.1
    // gives edges 3 and 4, so a height of 0.2 still spans 1 pixel.
    const Case cases[] = {
        {0, 16, 0, 8, 0, 16, 0, 8},
        {0.5f, 10.7f, 0.5f, 10.2f, 0, 11, 0, 10},
        {2.75f, 3.5f, 1.25f, 0.5f, 2, 4, 1, 0},
        {3, 0, 3.9f, 0.2f, 3, 0, 3, 1},
    };
    for (const Case& c : cases) {
        // T1 carries left and width as its x and y, T2 top and height.
        Loaded l(fxtest::file({entry("T1: " + vec(c.left, c.width) + ", T2: " + vec(c.top, c.height) +
                                     ", TextureName: spark.dds")}));
        ASSERT_EQ(l.system.entries().size(), 1u) << c.left;
        ASSERT_NE(l.info(), nullptr) << c.left << " " << l.message;
        const Sprite& sprite = l.system.entries()[0].emitter->sprite();
        EXPECT_EQ(sprite.left, c.spriteLeft) << c.left;
        EXPECT_EQ(sprite.width, c.spriteWidth) << c.left << " + " << c.width;
        EXPECT_EQ(sprite.top, c.spriteTop) << c.top;
        EXPECT_EQ(sprite.height, c.spriteHeight) << c.top << " + " << c.height;
    }
}

TEST(EffectLoader, KeyCases) {
    struct Case {
        const char* what;
        std::string keys;
        float speed, direction, spread;
        int alphaPoints;
        const char* texture;
    };
    // Twenty time marks at times 0 to 19, more than a curve keeps, so the first case checks that
    // the count stops at 16 while the rest of the block still loads.
    std::string twenty = "(";
    for (int i = 0; i < 20; ++i)
        twenty += std::string(i ? ", " : "") + "TimeMark: (ElapsedTime: " + num(float(i)) + ", Value: 1.0)";
    twenty += ")";
    // A case with an empty texture expects no EffectInfo: a key out of the fixed order or an
    // unknown key stops the reader before TextureName, so the speed, direction and spread given
    // for those cases are never compared.
    const Case cases[] = {
        {"20 points keep 16", "Alpha: " + twenty + ", T1: (x: 0, y: 1), T2: (x: 0, y: 1), TextureName: a.dds",
         0, 0, 0, 16, "a.dds"},
        {"bare texture name", "T1: (x: 0, y: 1), T2: (x: 0, y: 1), TextureName: plain", 0, 0, 0, 0, "plain"},
        {"Speed before Direction stops the block",
         "Speed: 5, Direction: 90, Spread: 10, T1: (x: 0, y: 1), T2: (x: 0, y: 1), TextureName: a.dds", 5, 0, 0,
         0, ""},
        {"unknown key stops the block", "Direction: 45, Sparkle: 3, Speed: 9, TextureName: a.dds", 0, 45, 0, 0, ""},
        {"malformed number reads as zero", "Direction: (, Speed: 7, TextureName: a.dds", 0, 0, 0, 0, ""},
        {"non-finite number reads as zero", "Direction: 1.0e99, Spread: -1.0e99, TextureName: a.dds", 0, 0, 0, 0,
         "a.dds"},
    };
    for (const Case& c : cases) {
        Loaded l(fxtest::file({entry(c.keys)}));
        ASSERT_TRUE(l.ok) << c.what;
        const EffectInfo* e = l.info();
        if (!*c.texture) {
            EXPECT_EQ(e, nullptr) << c.what << ": without its texture the block is not found";
            continue;
        }
        ASSERT_NE(e, nullptr) << c.what << " " << l.message;
        // In the non-finite case 1.0e99 and -1.0e99 lie beyond the float range and are expected as
        // 0, while the TextureName after them is still read.
        EXPECT_FLOAT_EQ(e->speed, c.speed) << c.what;
        EXPECT_FLOAT_EQ(e->direction, c.direction) << c.what;
        EXPECT_FLOAT_EQ(e->spread, c.spread) << c.what;
        EXPECT_EQ(e->alpha.count, c.alphaPoints) << c.what;
        EXPECT_EQ(e->textureName, c.texture) << c.what;
    }
}

TEST(EffectLoader, SpeedBeforeDirectionReadsOnlySpeed) {
    // The reader looks for Direction, sees Speed, and every later key of the
    // block is looking at the key that should have come earlier.
    Loaded l(oneEntry("Speed: 5, Direction: 90"));
    // TextureName comes after Direction, so the sprite is never read.
    EXPECT_EQ(l.info(), nullptr);
}

TEST(EffectLoader, PlacementKeys) {
    struct Case {
        const char* placement;
        bool isStatic;
        float px, py;
    };
    // Placement keys sit in the outer entry block ahead of the inner EffectInfo block. Only the
    // exact word true turns on a static position, so yes and TRUE leave it false, and without a
    // Position key the position stays at 0, 0.
    const Case cases[] = {
        {"Parallax: (x: 1, y: 2), Position: (x: 3, y: 4), Staticposition: true", true, 3, 4},
        {"Position: (x: -5, y: 6), Staticposition: yes", false, -5, 6},
        {"Staticposition: TRUE", false, 0, 0},
    };
    for (const Case& c : cases) {
        Loaded l(fxtest::file({entry(fxtest::sprite(), c.placement)}));
        ASSERT_EQ(l.system.entries().size(), 1u) << c.placement;
        const EntryPlacement& p = l.system.entries()[0].placement;
        EXPECT_EQ(p.staticPosition, c.isStatic) << c.placement;
        EXPECT_FLOAT_EQ(p.position.x, c.px) << c.placement;
        EXPECT_FLOAT_EQ(p.position.y, c.py) << c.placement;
        EXPECT_NE(l.info(), nullptr) << c.placement;
    }
}

TEST(EffectLoader, AutostartStartsTheEmitters) {
    // The autostart flag in the file header makes the load itself start each emitter, so with no
    // update run it is already active and its age reads -1.
    Loaded l(fxtest::file({entry("EmmiterSettings: (Emission: 1, Lifetime: -1), " + fxtest::sprite())}, true));
    ASSERT_EQ(l.system.entries().size(), 1u);
    EXPECT_TRUE(l.system.entries()[0].emitter->active());
    EXPECT_FLOAT_EQ(l.system.entries()[0].emitter->age(), -1);
}

TEST(EffectLoader, MoreEntriesThanEmittersStopAtThePool) {
    // Forty entries exceed the manager's pool of kMaxEmitters: the load still returns true, keeps
    // as many entries as the pool holds and reports the shortfall through the message, and cleanup
    // then returns every emitter to the pool.
    std::string text = "Particle: (";
    for (int i = 0; i < 40; ++i)
        text += std::string(i ? ", " : "") + entry(fxtest::sprite());
    text += ")";
    Loaded l(text);
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.system.entries().size(), size_t(kMaxEmitters));
    EXPECT_EQ(l.manager.freeEmitterCount(), 0);
    EXPECT_EQ(l.message, "no free emitter for an entry");
    l.system.cleanup();
    EXPECT_EQ(l.manager.freeEmitterCount(), kMaxEmitters) << "a destroyed system returns its emitters";
}
