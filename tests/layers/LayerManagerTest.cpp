/*
 * Tests the layer manager, which keeps a table of (layer, depth) entries sorted by ascending
 * depth, with a newer layer placed before older ones at the same depth. update walks the table
 * twice: an update pass from the last entry to the first, then a render pass from the first to the
 * last. removeLayer deletes the layer unless asked to keep it, while forgetLayer drops every entry
 * of a layer and never deletes it. The Probe layers record each call in the shared g_log, so a
 * test can compare the exact call order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layers/LayerManager.h"
#include "layers/RenderLayer.h"

namespace {

// Call log shared by every Probe; SetUp clears it before each test.
std::vector<std::string> g_log;

// Records every call; an optional action runs inside update.
class Probe : public RenderLayer {
public:
    explicit Probe(const char* name, bool* destroyed = nullptr) : RenderLayer(name), m_destroyed(destroyed) {}
    ~Probe() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void render(float) override { g_log.push_back("R " + name()); }
    void update(float) override {
        g_log.push_back("U " + name());
        if (onUpdate)
            onUpdate();
    }
    bool isVisible() override { return true; }
    void setVisible(bool) override {}

    // Lets a test change the manager from inside an update pass, while the pass is still
    // iterating.
    std::function<void()> onUpdate;

private:
    bool* m_destroyed;
};

class LayerManagerTest : public testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    LayerManager manager;
};

// Formats each entry as "name@depth" in table order.
std::vector<std::string> names(const LayerManager& m) {
    std::vector<std::string> out;
    for (int i = 0; i < m.count(); ++i)
        out.push_back(m.entry(i).layer->name() + "@" + std::to_string(m.entry(i).depth));
    return out;
}

TEST_F(LayerManagerTest, SingletonIsTheLatestManager) {
    // Constructing a manager makes it the instance, so the fixture's manager is current here.
    EXPECT_EQ(LayerManager::instance(), &manager);
}

TEST_F(LayerManagerTest, EqualDepthsStandNewestFirst) {
    Probe first("first"), second("second"), low("low");
    manager.addLayer(&first, 10);
    manager.addLayer(&low, 5);
    manager.addLayer(&second, 10);
    // second was added after first at the same depth 10, so it stands before first; low at 5
    // precedes both.
    EXPECT_EQ(names(manager), (std::vector<std::string>{"low@5", "second@10", "first@10"}));
    manager.update(0.1f);
    // Update goes from the last entry to the first, and render goes from the first to the last.
    EXPECT_EQ(g_log, (std::vector<std::string>{"U first", "U second", "U low",
                                               "R low", "R second", "R first"}));
    manager.removeLayer(&first, true);
    manager.removeLayer(&second, true);
    manager.removeLayer(&low, true);
}

TEST_F(LayerManagerTest, OrderingTable) {
    struct Case { std::vector<int> depths; std::vector<std::string> expected; };
    // Layer names are their insertion indices; for {-5, 0, -5}, layer 2 joins depth -5 after layer
    // 0 and so stands before it.
    const Case cases[] = {
        {{3, 1, 2}, {"1@1", "2@2", "0@3"}},
        {{-5, 0, -5}, {"2@-5", "0@-5", "1@0"}},
        {{7, 7, 7}, {"2@7", "1@7", "0@7"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        LayerManager m;
        std::vector<std::unique_ptr<Probe>> layers;
        for (size_t i = 0; i < c.depths.size(); ++i) {
            layers.push_back(std::make_unique<Probe>(std::to_string(i).c_str()));
            m.addLayer(layers.back().get(), c.depths[i]);
        }
        EXPECT_EQ(names(m), c.expected);
        // For the empty case this checks that an update with zero entries runs without touching
        // anything.
        m.update(0.0f);   // an empty manager does nothing
    }
}

TEST_F(LayerManagerTest, FullTableDropsTheNewLayer) {
    std::vector<std::unique_ptr<Probe>> layers;
    // Depths ascend with i, so each new layer is appended at the end; the 513th add finds 512
    // entries and is dropped, leaving layers[511] last.
    for (int i = 0; i < 513; ++i) {
        layers.push_back(std::make_unique<Probe>("x"));
        manager.addLayer(layers.back().get(), i);
    }
    EXPECT_EQ(manager.count(), 512);
    EXPECT_EQ(manager.entry(511).layer, layers[511].get());
    for (int i = 0; i < 512; ++i)
        manager.removeLayer(layers[size_t(i)].get(), true);
    EXPECT_EQ(manager.count(), 0);
}

TEST_F(LayerManagerTest, RemoveDeletesUnlessKept) {
    bool keptDestroyed = false, removedDestroyed = false, strangerDestroyed = false;
    auto* kept = new Probe("kept", &keptDestroyed);
    auto* removed = new Probe("removed", &removedDestroyed);
    Probe stranger("stranger", &strangerDestroyed);
    manager.addLayer(kept, 1);
    manager.addLayer(removed, 2);

    // Removing a layer that has no entry must not delete it, even with keep false; stranger is a
    // stack object.
    manager.removeLayer(&stranger, false);   // not in the table: untouched
    EXPECT_FALSE(strangerDestroyed);
    EXPECT_EQ(manager.count(), 2);

    // keep true drops only the entry; the same pointer can be added again afterwards.
    manager.removeLayer(kept, true);
    EXPECT_FALSE(keptDestroyed);
    EXPECT_EQ(manager.count(), 1);
    manager.addLayer(kept, 3);               // can come back later
    EXPECT_EQ(manager.getLayer("kept"), kept);

    // keep false deletes the heap probe, and getLayer no longer finds it by name.
    manager.removeLayer(removed, false);
    EXPECT_TRUE(removedDestroyed);
    EXPECT_EQ(manager.getLayer("removed"), nullptr);
    manager.removeLayer(kept, false);
    EXPECT_TRUE(keptDestroyed);
    EXPECT_EQ(manager.count(), 0);
}

TEST_F(LayerManagerTest, LayerAddedTwiceRunsTwiceAndLeavesOneEntryAtATime) {
    Probe twice("twice");
    manager.addLayer(&twice, 4);
    // The same pointer now has two entries (depths 4 and 1), so one update logs two U and two R
    // lines.
    manager.addLayer(&twice, 1);
    manager.update(0.0f);
    EXPECT_EQ(g_log.size(), 4u);
    // Each removal drops one entry, the first match in table order, which is the depth-1 entry.
    manager.removeLayer(&twice, true);       // the lowest entry goes
    ASSERT_EQ(manager.count(), 1);
    EXPECT_EQ(manager.entry(0).depth, 4);
    manager.removeLayer(&twice, true);
}

TEST_F(LayerManagerTest, GetLayerPrefersLowerDepthThenNewer) {
    Probe a("same"), b("same"), c("same");
    manager.addLayer(&a, 5);
    manager.addLayer(&b, 2);
    // getLayer returns the first entry in table order whose name matches, so b at depth 2 wins
    // over a at 5.
    EXPECT_EQ(manager.getLayer("same"), &b);
    manager.addLayer(&c, 2);
    // c joins depth 2 after b and so stands before it.
    EXPECT_EQ(manager.getLayer("same"), &c);
    EXPECT_EQ(manager.getLayer("Same"), nullptr);   // byte-wise, case-sensitive
    EXPECT_EQ(manager.getLayer("missing"), nullptr);
    for (Probe* p : {&a, &b, &c})
        manager.removeLayer(p, true);
}

TEST_F(LayerManagerTest, LayerDeletedDuringAPassIsNotCalledAgain) {
    bool destroyed = false;
    auto* victim = new Probe("victim", &destroyed);
    Probe killer("killer");
    Probe newcomer("newcomer");
    // Deletes victim and adds newcomer once, all during the update pass.
    killer.onUpdate = [&] {
        manager.removeLayer(victim, false);
        if (manager.getLayer("newcomer") == nullptr)
            manager.addLayer(&newcomer, 0);
    };
    manager.addLayer(victim, 1);
    // killer at depth 2 is the last entry, so the top-down update pass reaches it first; victim at
    // 1 is deleted before its turn, and newcomer at 0 is rendered but not updated in this frame.
    manager.addLayer(&killer, 2);   // updated first (top down)
    manager.update(0.0f);
    EXPECT_TRUE(destroyed);
    // The victim is neither updated nor drawn; the newcomer waits for the next frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"U killer", "R newcomer", "R killer"}));
    manager.removeLayer(&killer, true);
    manager.removeLayer(&newcomer, true);
}

TEST_F(LayerManagerTest, DestroyingTheManagerLeavesLayersAlive) {
    bool destroyed = false;
    Probe survivor("survivor", &destroyed);
    {
        // Its destructor deletes no layers and clears instance(), which then reads nullptr instead
        // of the fixture's older manager.
        LayerManager temporary;
        temporary.addLayer(&survivor, 0);
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(LayerManager::instance(), nullptr);
}

// A layer that lives inside its owner (as a script value holds the cursor
// and the console) is forgotten, never deleted, and leaves no entry behind
// even when it was added twice.
TEST_F(LayerManagerTest, ForgettingALayerDropsEveryEntryAndKeepsItAlive) {
    bool destroyed = false;
    Probe twice("twice", &destroyed), other("other");
    manager.addLayer(&twice, 1);
    manager.addLayer(&other, 2);
    manager.addLayer(&twice, 3);
    // Every entry of twice goes at once, at depths 1 and 3, and the layer is not deleted.
    manager.forgetLayer(&twice);
    EXPECT_EQ(names(manager), (std::vector<std::string>{"other@2"}));
    EXPECT_FALSE(destroyed);
    // Forgetting a layer with no entries changes nothing.
    manager.forgetLayer(&twice);   // nothing left to forget
    EXPECT_EQ(manager.count(), 1);
    manager.removeLayer(&other, true);
}

}  // namespace
