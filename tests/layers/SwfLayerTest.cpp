// The SWF layer through the engine's C++ API and the swf::character script
// class, on a movie built with swfbuild; no GL (nothing is drawn).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "SwfLayerFixture.h"
#include "input/InputHub.h"
#include "layers/SwfLayerScript.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "script/LuaEval.h"

namespace {

using luatest::run;
using luatest::text;

using swflayer::PlayerScope;

// The script host starts and stops per test. The input listener list is emptied on both sides, so
// listenerCount counts only the layers of the current test. The PlayerScope member serves
// "menu.swf".
class SwfLayer : public testing::Test {
protected:
    void SetUp() override {
        input::clearListeners();
        ASSERT_TRUE(script::init());
    }
    void TearDown() override {
        script::shutdown();
        input::clearListeners();
    }
    // Pushes a handle for the character, or for null, and binds it to a Lua global. A null
    // character reads back as nil.
    void exposeClip(const char* global, swf::character* ch) {
        pushSwfCharacter(ch);
        script::setGlobal(global);
    }

    PlayerScope scope;
};

// Looks a named clip up under the root movie. Tests use it to get "button" and "late".
swf::character* child(RenderLayerSWF& layer, const char* name) {
    return layer.root()->get_root_movie()->get_character_by_name(swf::base_string(name), true, nullptr);
}

TEST_F(SwfLayer, InitLoadsTheLayersMovieStoppedOnItsFirstFrame) {
    RenderLayerSWF layer("menu");
    ASSERT_TRUE(layer.init());
    EXPECT_TRUE(layer.isVisible());
    // Init adds the layer to the input listeners exactly once.
    EXPECT_EQ(input::listenerCount(), 1);
    swf::sprite_instance* movie = layer.root()->get_root_movie();
    // Five updates at 30 fps leave both the root and its child clip on frame 0. Nothing plays
    // until told to.
    for (int i = 0; i < 5; ++i)
        layer.update(1.0f / 30);
    EXPECT_EQ(movie->get_current_frame(), 0);
    EXPECT_EQ(movie->get_play_state(), swf::STOP);
    EXPECT_EQ(child(layer, "button")->get_play_state(), swf::STOP);
    EXPECT_EQ(movie->get_loop_count(), 0);
    // A second load replaces the movie; the layer stays in the chain once.
    ASSERT_TRUE(layer.init());
    EXPECT_EQ(input::listenerCount(), 1);
}

// openMovie returns null for a name it does not hold, so init fails. The layer stays hidden and
// unregistered. The later calls must go through on a layer with no movie, and the topmost entity
// stays null.
TEST_F(SwfLayer, AMovieThatFailsToLoadLeavesTheLayerInert) {
    RenderLayerSWF layer("missing");
    EXPECT_FALSE(layer.init());
    EXPECT_FALSE(layer.isVisible());
    EXPECT_EQ(input::listenerCount(), 0);
    layer.update(0.1f);
    layer.render(0.1f);
    layer.setVisible(true);
    EXPECT_EQ(layer.getTopmostEntity(), nullptr);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    layer.onEvent(e);
}

TEST_F(SwfLayer, OnlyThePointerAndTheLeftButtonReachTheMovie) {
    RenderLayerSWF layer("menu");
    ASSERT_TRUE(layer.init());
    // Formats the movie's mouse state as "x,y:buttons".
    auto mouse = [&] {
        int x = 0, y = 0, buttons = 0;
        layer.root()->get_mouse_state(&x, &y, &buttons);
        return std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(buttons);
    };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 10, e.button.y = 20;
    layer.onEvent(e);
    // A right press changes neither position nor buttons.
    EXPECT_EQ(mouse(), "0,0:0");
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 30, e.motion.y = 40;
    e.motion.state = SDL_BUTTON_RMASK;   // held right button counts as pressed
    layer.onEvent(e);
    // Motion passes its button mask through: SDL_BUTTON_RMASK is 4.
    EXPECT_EQ(mouse(), "30,40:4");
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 60, e.button.y = 70;
    layer.onEvent(e);
    // A left press moves the pointer and sets button 1. The key event that follows leaves both
    // alone.
    EXPECT_EQ(mouse(), "60,70:1");
    e.type = SDL_KEYDOWN;
    layer.onEvent(e);
    EXPECT_EQ(mouse(), "60,70:1");
    // A hidden layer's movie hears nothing.
    layer.setVisible(false);
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 5, e.motion.y = 5;
    layer.onEvent(e);
    EXPECT_EQ(mouse(), "60,70:1");
}

TEST_F(SwfLayer, TopmostEntityIsTheCharacterUnderThePointer) {
    RenderLayerSWF layer("menu");
    ASSERT_TRUE(layer.init());
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100, e.motion.y = 100;
    // (100, 100) lies in the button's square (50..150). The hit is the inner shape, whose parent
    // is the clip. The update lets the movie see the new pointer before the query.
    layer.onEvent(e);
    layer.update(0);
    swf::character* hit = layer.getTopmostEntity();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->get_parent(), child(layer, "button"));
    // (390, 290) is inside the 400 x 300 stage but over no clip. "late" does not exist on frame 0.
    e.motion.x = 390, e.motion.y = 290;
    layer.onEvent(e);
    layer.update(0);
    EXPECT_EQ(layer.getTopmostEntity(), nullptr);
}

// Event ids seen by recordHook, in order. The test clears it just before the press.
std::vector<int> g_hookEvents;
int recordHook(swf::character*, const swf::event_id& id) {
    g_hookEvents.push_back(id.id);
    return 0;
}

// Platform events polled by the input hub reach the movie: the character
// under the pointer becomes the topmost entity and gets roll over and press.
TEST_F(SwfLayer, PointerEventsFromTheHubReachTheMovie) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Queued events and hub state left from earlier tests are dropped, so only the two pushed
    // events arrive.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    input::resetState();
    RenderLayerSWF layer("menu");
    ASSERT_TRUE(layer.init());
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 120, e.motion.y = 80;
    SDL_PushEvent(&e);
    // The hub polls the SDL queue and hands the motion to the layer, which registered itself on
    // init.
    input::update();
    layer.update(0);
    swf::character* hit = layer.getTopmostEntity();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->get_parent(), child(layer, "button"));
    hit->set_event_hook(recordHook);
    g_hookEvents.clear();
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 120, e.button.y = 80;
    SDL_PushEvent(&e);
    input::update();
    layer.update(0);
    // The hook is set after the roll over, so only the press is recorded.
    EXPECT_EQ(g_hookEvents, std::vector<int>{swf::event_id::PRESS});
    SDL_Quit();
}

TEST_F(SwfLayer, ScriptsDriveClipsThroughSwfCharacter) {
    RenderLayerSWF layer("menu");
    ASSERT_TRUE(layer.init());
    exposeClip("root", layer.root()->get_root_movie());
    exposeClip("button", child(layer, "button"));
    struct Case {
        const char* code;
        const char* expr;
        const char* want;
    } cases[] = {
        {"", "button:get_name()", "button"},
        {"", "root:get_frame_count()", "3"},
        {"", "root:get_labeled_frame('middle')", "1"},
        {"", "root:get_labeled_frame('nowhere')", "-1"},
        {"", "root:goto_labeled_frame('nowhere')", "false"},
        {"ok = root:goto_labeled_frame('end')", "root:get_current_frame()", "2"},
        {"root:goto_frame(0)", "root:get_current_frame()", "0"},
        {"root:set_play_state(0, true)", "button:get_play_state()", "0"},
        {"", "root:get_play_recursive()", "true"},
        {"root:set_frames_for_play(1, 2, false)", "root:getStartFrame() .. '-' .. root:getStopFrame()", "1-2"},
        {"root:set_looped(3, true)", "button:getLoopCount()", "3"},
        {"button:set_visible(false)", "button:get_visible()", "false"},
        {"button:set_visible(true)", "button:get_visible()", "true"},
    };
    for (const Case& c : cases) {
        run(c.code);
        EXPECT_EQ(text(c.expr), c.want) << c.code << " / " << c.expr;
    }
}

TEST_F(SwfLayer, PlayingStartsOnlyWhenAScriptSaysSo) {
    RenderLayerSWF layer("menu");
    ASSERT_TRUE(layer.init());
    exposeClip("root", layer.root()->get_root_movie());
    // Stopped, a 1/12 s update stays on frame 0. After play state 0 without recursion, the same
    // update moves to frame 1.
    layer.update(1.0f / 12);
    EXPECT_EQ(text("root:get_current_frame()"), "0");
    run("root:set_play_state(0, false)");
    layer.update(1.0f / 12);
    EXPECT_EQ(text("root:get_current_frame()"), "1");
}

// Handles never keep a character alive, and calls on one that is gone
// answer the defaults (checked under AddressSanitizer in CI).
TEST_F(SwfLayer, HandlesOnRemovedClipsAreSafe) {
    auto layer = std::make_unique<RenderLayerSWF>("menu");
    ASSERT_TRUE(layer->init());
    // A handle for null reads as nil.
    exposeClip("late", nullptr);
    EXPECT_EQ(text("late"), "nil");
    // "late" exists only from frame 1.
    layer->root()->get_root_movie()->goto_frame(1);
    exposeClip("late", child(*layer, "late"));
    EXPECT_EQ(text("late:get_name()"), "late");
    layer->root()->get_root_movie()->goto_frame(0);   // going back removes it,
    layer->update(1.0f);                              // and the next frame lets it go
    // Once "late" is gone, each getter answers its default ("", -1, false), and the setters on the
    // next line do nothing.
    EXPECT_EQ(text("late:get_name()"), "");
    EXPECT_EQ(text("late:get_frame_count()"), "-1");
    EXPECT_EQ(text("late:goto_labeled_frame('start')"), "false");
    run("late:set_play_state(0, true); late:goto_frame(3); late:set_visible(true)");
    exposeClip("button", child(*layer, "button"));
    // Destroying the layer and clearing the player's heap frees every clip. The "button" handle
    // then reads as not visible, and garbage collection finalises the stale handles.
    layer.reset();   // the whole movie goes, its clips with the player's heap
    scope.player->clear_heap();
    EXPECT_EQ(text("button:get_visible()"), "false");
    run("collectgarbage()");
}

TEST_F(SwfLayer, ScriptsSeeTheLayerClass) {
    RenderLayerSWF layer("menu");
    ASSERT_TRUE(layer.init());
    // Exposes the layer object itself. setReloadTex from Lua reaches the C++ flag, and with no
    // pointer input the topmost entity is nil.
    script::pushReference<RenderLayerSWF>(&layer);
    script::setGlobal("layer");
    EXPECT_EQ(text("layer:isVisible()"), "true");
    EXPECT_EQ(text("layer:getName()"), "menu");
    run("layer:setReloadTex(false)");
    EXPECT_FALSE(layer.reloadsTex());
    EXPECT_EQ(text("layer:getTopmostEntity()"), "nil");
    run("layer:unloadTex(); layer:reloadTex()");
}

}  // namespace
