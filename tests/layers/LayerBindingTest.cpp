// The layer manager as scripts see it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/LayerScript.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"

namespace {

// Shared record of probe calls; every probe in a test appends to the same log, so one vector shows
// the order across layers.
struct Calls {
    std::vector<std::string> log;
};

// Logs "U name dt" or "R name dt"; std::to_string prints six decimals, so dt 0.5 becomes
// "0.500000". The optional flag is set by the destructor, so a test can tell whether the manager
// deleted the layer.
class ScriptProbe : public RenderLayer {
public:
    ScriptProbe(const char* name, Calls& calls, bool* destroyed = nullptr)
        : RenderLayer(name), m_calls(calls), m_destroyed(destroyed) {}
    ~ScriptProbe() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void render(float dt) override { m_calls.log.push_back("R " + name() + " " + std::to_string(dt)); }
    void update(float dt) override { m_calls.log.push_back("U " + name() + " " + std::to_string(dt)); }
    bool isVisible() override { return true; }
    void setVisible(bool) override {}

private:
    Calls& m_calls;
    bool* m_destroyed;
};

class LayerScripts : public testing::Test {
protected:
    void SetUp() override {
        // Created before the script host starts, so layer_mgr() in scripts finds it;
        // NoManagerGivesNil deletes it early and leaves nullptr, which TearDown's delete accepts.
        manager = new LayerManager;
        ASSERT_TRUE(script::init());
    }
    void TearDown() override {
        script::shutdown();
        delete manager;
    }
    // Binds a C++ layer to a Lua global by reference, so the script acts on the test's own object.
    void expose(const char* global, RenderLayer* layer) {
        script::pushReference<RenderLayer>(layer);
        script::setGlobal(global);
    }
    void run(const char* code) { ASSERT_EQ(script::execString(code), 0) << code; }
    // Evaluates a Lua expression through tostring into the global __r and reads it back, so a nil
    // result comes back as the string "nil".
    std::string text(const char* expr) {
        run((std::string("__r = tostring(") + expr + ")").c_str());
        lua_getglobal(script::currentState(), "__r");
        std::string out = lua_tostring(script::currentState(), -1);
        lua_pop(script::currentState(), 1);
        return out;
    }

    LayerManager* manager = nullptr;
    Calls calls;
};

TEST_F(LayerScripts, AddTruncatesDepthAndGetLayerFindsByName) {
    ScriptProbe a("alpha", calls), b("beta", calls);
    expose("a", &a);
    expose("b", &b);
    // Depths are truncated toward zero: 3.9 gives 3 and -2.7 gives -2 (flooring would give -3); b
    // then sorts first because -2 < 3.
    run("local m = layer_mgr() m:addLayer(a, 3.9) m:addLayer(b, -2.7)");
    ASSERT_EQ(manager->count(), 2);
    EXPECT_EQ(manager->entry(0).depth, -2);
    EXPECT_EQ(manager->entry(1).depth, 3);
    EXPECT_EQ(text("layer_mgr():getLayer('alpha'):getName()"), "alpha");
    EXPECT_EQ(text("layer_mgr():getLayer('gamma')"), "nil");
    // Both calls must run without a script error, and neither adds an entry.
    run("layer_mgr():addLayer(nil, 1) layer_mgr():addLayer(5, 1)");   // not layers: ignored
    EXPECT_EQ(manager->count(), 2);
    // true keeps the layers alive, which is needed because a and b live on the stack.
    run("layer_mgr():removeLayer(a, true) layer_mgr():removeLayer(b, true)");
    EXPECT_EQ(manager->count(), 0);
}

TEST_F(LayerScripts, UpdateRunsBothPassesAndLayerUpdateOnlyOne) {
    ScriptProbe a("alpha", calls);
    expose("a", &a);
    // A single manager update from Lua calls update before render on the same layer with the same
    // dt.
    run("layer_mgr():addLayer(a, 0) layer_mgr():update(0.5)");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"U alpha 0.500000", "R alpha 0.500000"}));
    calls.log.clear();
    run("layer_mgr():getLayer('alpha'):update(0.25)");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"U alpha 0.250000"}));
    run("layer_mgr():removeLayer(a, true)");
}

TEST_F(LayerScripts, RemoveWithoutKeepDeletes) {
    bool destroyed = false;
    auto* doomed = new ScriptProbe("doomed", calls, &destroyed);
    expose("d", doomed);
    // Without the keep argument removal deletes the layer, which is why doomed is heap-allocated
    // and never deleted by the test.
    run("layer_mgr():addLayer(d, 1) layer_mgr():removeLayer(d)");
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager->count(), 0);
}

TEST_F(LayerScripts, NoManagerGivesNil) {
    // With no manager alive, layer_mgr() yields nil rather than failing.
    delete manager;
    manager = nullptr;
    EXPECT_EQ(text("layer_mgr()"), "nil");
}

}  // namespace
