// Script layers and their elements, driven from Lua as a game drives them,
// on movies built with swfbuild; no GL (nothing is drawn).
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>

#include "SwfLayerFixture.h"
#include "input/InputHub.h"
#include "layers/LayerManager.h"
#include "layers/ScriptLayerScript.h"
#include "render/fonts/TextSprite.h"
#include "script/StringTable.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "script/LuaEval.h"

namespace {

using luatest::run;
using luatest::text;

using swflayer::PlayerScope;

// In-memory script files by name; a function-local static so it exists before any fixture uses it.
std::map<std::string, std::string>& scriptFiles() {
    static std::map<std::string, std::string> files;
    return files;
}

// File source for the script host: a name missing from the map reports failure and leaves contents
// unchanged.
bool readScript(const char* name, std::string& contents) {
    auto it = scriptFiles().find(name);
    if (it == scriptFiles().end())
        return false;
    contents = it->second;
    return true;
}

// "scene": a text field "label" (below), two clips named "button" (at (50, 50) and (250, 50) px, 100 px
// squares with a press handler, so that the player takes them as mouse
// targets), a clip "box" holding a clip "lid", and an unnamed square.
swfbuild::Movie sceneMovie() {
    using namespace swfbuild;
    Movie m;
    // px() gives movie units of twentieths of a pixel, as the label's 2410 units for 120.5 px
    // show.
    m.frameSize(Rect::fromXYWH(0, 0, px(400), px(300)));
    m.defineShape(1, Shape::filledRect(0, 0, px(100), px(100), {255, 0, 0, 255}), 3);
    Sprite square;
    square.place(1, 1).showFrame();
    m.defineSprite(2, square);
    Sprite box;
    // The lid square sits 10 px right of box's origin, so with box at (50, 180) its world position
    // is (60, 180).
    Place lid = Place::add(2, 1);
    lid.name = "lid";
    lid.matrix = Matrix::translate(px(10), px(0));
    box.place(lid).showFrame();
    m.defineSprite(3, box);
    auto named = [](uint16_t id, uint16_t depth, const char* name, int x, int y) {
        Place p = Place::add(id, depth);
        p.name = name;
        p.matrix = Matrix::translate(px(x), px(y));
        return p;
    };
    // Both clickable clips are named "button"; the empty press action is what makes the player
    // take them as mouse targets.
    auto clickable = [&](uint16_t depth, int x) {
        Place p = named(2, depth, "button", x, 50);
        p.clipActions.push_back({EventPress, 0, Actions().bytes()});
        return p;
    };
    m.place(clickable(1, 50)).place(clickable(2, 250));
    // The unnamed square at (300, 200) is no element, but process_layer_characters still visits
    // it.
    m.place(named(3, 3, "box", 50, 180)).place(1, 4, Matrix::translate(px(300), px(200)));
    // A text field "label", 120.5 x 30 px, with a key of the string table.
    EditText label;
    label.bounds = Rect::fromXYWH(0, 0, 2410, px(30));
    label.text = "ids_hello";
    label.fontClass = "dejavu";
    label.fontHeight = px(18);
    label.color = Rgba{10, 20, 30, 255};
    label.layout = TextLayout{};
    // Align 2 is what the text sprite reports as ALIGN_CENTER.
    label.layout->align = 2;
    m.defineEditText(4, label).place(named(4, 5, "label", 20, 20));
    // Two frames, so an active layer can advance the root from frame 0 to frame 1.
    m.showFrame().showFrame();
    return m;
}

class ScriptLayer : public testing::Test {
protected:
    void SetUp() override {
        // pointer() pushes SDL events, so the events subsystem must be up.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        input::clearListeners();
        swflayer::movies()["scene.swf"] = sceneMovie().bytes();
        swflayer::movies()["other.swf"] = sceneMovie().bytes();
        scriptFiles().clear();
        script::setFileSource(readScript);
        // Handler stamps are process-wide frame numbers: each test plays
        // frames no other test has played.
        static uint32_t firstFrame = 0;
        // Each test starts 1000 frames above the last one, so a stamp left by an earlier test can
        // never equal a frame of this test.
        firstFrame += 1000;
        frame = firstFrame;
        // Layers read the frame number through this pointer; TearDown clears it before the fixture
        // and its frame field go away.
        RenderLayerScript::setFrameCounter(&frame);
        input::resetState();
        ASSERT_TRUE(script::init());
        run("scene = new_layer('scene')");
        // Registers the scene layer in made, so TearDown deletes it.
        layer("scene");   // deleted by the test, as the layer manager would
    }
    void TearDown() override {
        // The layer is deactivated while scripts still run; the layers are deleted only after the
        // script host has shut down.
        run("if scene then scene:setActive(false) end");
        script::shutdown();
        script::setFileSource(nullptr);
        for (RenderLayerScript* layer : made)
            delete layer;
        RenderLayerScript::setFrameCounter(nullptr);
        input::clearListeners();
        SDL_Quit();
    }
    // Reads a Lua global as a script layer and records it once in made for deletion; a non-layer
    // value gives nullptr and is not recorded.
    RenderLayerScript* layer(const char* global) {
        script::getGlobal(global);
        auto* l = script::toObject<RenderLayerScript>(-1);
        lua_pop(script::currentState(), 1);
        if (l && std::find(made.begin(), made.end(), l) == made.end())
            made.push_back(l);
        return l;
    }
    void nextFrame() { ++frame; }
    // The pointer as the input hub delivers it to every layer listening.
    void pointer(int x, int y, bool down) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y;
        e.motion.state = down ? SDL_BUTTON_LMASK : 0;
        // The motion event carries the left-button state; input::update then delivers it to every
        // listening layer.
        SDL_PushEvent(&e);
        input::update();
    }

    PlayerScope scope;
    uint32_t frame = 0;
    std::vector<RenderLayerScript*> made;
};

TEST_F(ScriptLayer, ElementsAreTheNamedCharactersWithUniqueNames) {
    RenderLayerScript* l = layer("scene");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(text("scene:getElementCount()"), "0");   // nothing loaded yet
    EXPECT_EQ(text("scene:init()"), "true");
    // Five elements: the four named clips plus the label field; the unnamed square has no element.
    EXPECT_EQ(text("scene:getElementCount()"), "5");
    std::string names;
    for (int i = 0; i < 5; ++i)
        names += text("scene:getElementAt(" + std::to_string(i) + "):getName()") + " ";
    // Elements come in name order, and the second "button" is renamed "button_", the character's
    // own name included.
    EXPECT_EQ(names, "box button button_ label lid ");
    EXPECT_EQ(text("scene:getElementAt(5)"), "nil");
    // Indexes outside 0..count-1 on either side give nil.
    EXPECT_EQ(text("scene:getElementAt(-1)"), "nil");
    EXPECT_EQ(text("scene:getElement('button_'):getCharacter():get_name()"), "button_");
    EXPECT_EQ(text("scene:getElement('nothing')"), "nil");
    EXPECT_EQ(text("scene:getElement('lid'):getParent():get_name()"), "box");
    EXPECT_EQ(text("scene:getElement('box'):isParentOf(scene:getElement('lid'), false)"), "true");
    EXPECT_EQ(text("scene:getElement('lid'):isParentOf(scene:getElement('box'), true)"), "false");
    EXPECT_EQ(text("scene:getElement('box'):findChild('lid', false):getName()"), "lid");
    EXPECT_EQ(text("scene:getElement('box'):findChild('nothing', true)"), "nil");
    EXPECT_EQ(text("scene:getElement('box'):isVisible()"), "true");
    EXPECT_EQ(text("scene:getElement('box'):isActive()"), "false");
}

TEST_F(ScriptLayer, AMovieThatFailsToLoadGivesNoElements) {
    run("broken = new_layer('missing')");
    layer("broken");
    // init reports true even when the movie is missing; the layer then just has no elements and
    // cannot be activated.
    EXPECT_EQ(text("broken:init()"), "true");
    EXPECT_EQ(text("broken:getElementCount()"), "0");
    run("broken:setActive(true); broken:setVisible(false)");
    EXPECT_EQ(text("broken:isActive()"), "false");   // nothing loaded: nothing to activate
}

TEST_F(ScriptLayer, TheMovieAdvancesOnlyWhileTheLayerIsActive) {
    RenderLayerScript* l = layer("scene");
    run("scene:init(); root = scene:getElement('box'):getParent()");
    run("root:set_play_state(0, false)");
    l->update(1.0f);
    // Inactive layers do not advance the movie, so the frame stays 0.
    EXPECT_EQ(text("root:get_current_frame()"), "0");
    run("scene:setActive(true)");
    // The first advance plays frame 0, and only the second moves to frame 1.
    l->update(1.0f);   // the movie's first advance plays the frame it stands on
    l->update(1.0f);
    EXPECT_EQ(text("root:get_current_frame()"), "1");
}

TEST_F(ScriptLayer, LayerScriptRunsItsFileInitAndUpdateFunctions) {
    // Functions are found by the script name prefix: scene_INIT and scene_UPDATE, which receives
    // dt.
    scriptFiles()["scene.lua"] = "calls = {} function scene_INIT() calls[#calls + 1] = 'init' end "
                                 "function scene_UPDATE(dt) calls[#calls + 1] = 'update ' .. dt end";
    RenderLayerScript* l = layer("scene");
    run("scene:init(); scene:initScript(); scene:setActive(true)");
    EXPECT_EQ(text("scene:getScriptName()"), "scene");
    l->update(0.5f);
    EXPECT_EQ(text("table.concat(calls, ',')"), "init,update 0.5");
    // With true, initScript records no scene_INIT call.
    run("calls = {}; scene:initScript(true)");
    EXPECT_EQ(text("#calls"), "0");
    // Another script name; a missing file stops before its _INIT.
    run("function other_INIT() calls[#calls + 1] = 'other' end; scene:setScriptName('other'); scene:initScript()");
    EXPECT_EQ(text("#calls"), "0");
}

TEST_F(ScriptLayer, ElementHandlersRunForThePlayersMouseEvents) {
    RenderLayerScript* l = layer("scene");
    run("scene:init(); scene:setActive(true); log = {}");
    run("b = scene:getElement('button'); b:setActive(true)");
    struct { int id; const char* name; } handlers[] = {
        {0, "click"}, {2, "over"}, {3, "out"}, {6, "drag"}, {8, "release"}, {9, "dragout"},
        {10, "dragover"}, {11, "outside"}};
    for (auto& h : handlers)
        run("b:setEventHandler(" + std::to_string(h.id) + ", \"log[#log + 1] = '" + h.name + "'\")");
    // Id 12 is outside the accepted handler ids, so the call returns false.
    EXPECT_EQ(text("b:setEventHandler(12, 'x')"), "false");
    EXPECT_EQ(text("b:getEventHandler(2)"), "log[#log + 1] = 'over'");
    struct { int x, y; bool down; } steps[] = {
        {100, 100, false}, {100, 100, true}, {100, 100, true}, {100, 100, false}, {390, 290, false}};
    for (auto& s : steps) {
        nextFrame();
        pointer(s.x, s.y, s.down);
        l->update(0);
    }
    // The frame that sees the release still reports the drag first.
    EXPECT_EQ(text("table.concat(log, ',')"), "over,click,drag,drag,release,out");
    // An inactive element hears nothing.
    run("log = {}; b:setActive(false)");
    nextFrame();
    pointer(100, 100, false);
    l->update(0);
    // With the element inactive, moving over the button runs no handler.
    EXPECT_EQ(text("#log"), "0");
}

TEST_F(ScriptLayer, EachHandlerIdRunsForOneElementPerFrame) {
    RenderLayerScript* first = layer("scene");
    run("other = new_layer('other')");
    RenderLayerScript* second = layer("other");
    run("log = {}");
    for (const char* name : {"scene", "other"}) {
        const std::string n = name;
        run(n + ":init(); " + n + ":setActive(true); e = " + n + ":getElement('button'); e:setActive(true); "
            "e:setEventHandler(eiRollOver, \"log[#log + 1] = '" + n + "'\")");
    }
    nextFrame();
    pointer(100, 100, false);
    first->update(0);
    second->update(0);
    // Only one element per handler id runs per frame: the first layer updated takes the rollover,
    // and the second layer's is skipped.
    EXPECT_EQ(text("table.concat(log, ',')"), "scene");
}

TEST_F(ScriptLayer, UpdateHandlersAndProcessFunctionsGetTheElements) {
    RenderLayerScript* l = layer("scene");
    run("scene:init(); scene:setActive(true); ticks = {}; seen = {}; chars = 0");
    run("function on_tick(e, dt) ticks[#ticks + 1] = e:getName() .. dt end");
    // A handler given as a function name is called with the element and dt.
    run("scene:getElement('lid'):setEventHandler(eiUpdate, 'on_tick')");
    l->update(0.25f);
    EXPECT_EQ(text("table.concat(ticks, ',')"), "lid0.25");
    run("function visit(e) seen[#seen + 1] = e:getName() end");
    run("scene:processElements('visit')");
    // processElements calls the named function for every element in element order.
    EXPECT_EQ(text("table.concat(seen, ',')"), "box,button,button_,label,lid");
    run("seen = {}; scene:processElements('visit', scene:getElement('box'))");
    // Given a parent element, only its descendants are visited.
    EXPECT_EQ(text("table.concat(seen, ',')"), "lid");
    // An unknown function name must not raise an error, since run asserts success.
    run("scene:processElements('no_such_function')");
    run("function count(c) chars = chars + 1 end; process_layer_characters(scene, 'count')");
    EXPECT_EQ(text("chars"), "9");   // 4 named clips, 3 squares inside them, 1 unnamed square, the field
}

TEST_F(ScriptLayer, ElementGeometry) {
    layer("scene");
    run("scene:init(); b = scene:getElement('button'); lid = scene:getElement('lid')");
    // Cases run in order on the same elements, so later rows see earlier changes: setName('start')
    // is what getMember('_name') reads. Setting lid's world position to (100, 100) under box at
    // (50, 180) gives local (50, -80). Alpha is clamped to [0, 1], and after setAngle the y scale
    // reads 1 again.
    struct Case {
        const char* code;
        const char* expr;
        const char* want;
    } cases[] = {
        {"", "b:getPos(false).x .. ',' .. b:getPos(false).y", "50,50"},
        {"", "lid:getPos(true).x .. ',' .. lid:getPos(true).y", "60,180"},
        {"", "lid:getPos(false).x", "10"},
        {"p = b:getPos(false); b:setPos(Vec2(70, 20), false); q = b:getPos(false)", "p.x .. ',' .. q.y", "70,20"},
        {"lid:setPos(Vec2(100, 100), true)", "lid:getPos(false).x .. ',' .. lid:getPos(false).y", "50,-80"},
        {"", "b:getSize().x .. 'x' .. b:getSize().y", "100x100"},
        {"b:setScaleSeparated(1, 2)", "b:getScaleSeparated(false).y", "2"},
        {"b:setAngle(0.5)", "b:getScaleSeparated(false).y", "1"},
        {"", "string.format('%.2f', b:getAngle())", "0.50"},
        {"b:setScale(3)", "b:getScale(false)", "3"},
        {"b:setAlpha(1.5)", "b:getAlpha()", "1"},
        {"b:setAlpha(-1)", "b:getAlpha()", "0"},
        {"b:setVisible(false)", "b:getCharacter():get_visible()", "false"},
        {"b:setName('start')", "b:getCharacter():get_name()", "start"},
        {"", "b:getDepth()", "1"},
        {"", "b:getMember('_name')", "start"},
        {"", "b:getMember('no_member')", "nil"},
        {"", "b:getTextColor().mR", "255"},
    };
    for (const Case& c : cases) {
        run(c.code);
        EXPECT_EQ(text(c.expr), c.want) << c.code << " / " << c.expr;
    }
}

TEST_F(ScriptLayer, ReparentingKeepsTheCharacterWhereItWas) {
    layer("scene");
    run("scene:init(); b = scene:getElement('button_'); box = scene:getElement('box')");
    // Reparenting keeps the world position (250, 50), and the element ends at depth 2.
    run("b:setParent(box:getCharacter(), -1)");
    EXPECT_EQ(text("b:getParent():get_name()"), "box");
    EXPECT_EQ(text("b:getPos(true).x .. ',' .. b:getPos(true).y"), "250,50");
    EXPECT_EQ(text("b:getDepth()"), "2");
    EXPECT_EQ(text("box:isParentOf(b, false)"), "true");
}

// Hiding or deactivating a layer under the pointer reads as leaving its
// element; showing or activating it as entering.
TEST_F(ScriptLayer, HidingUnderThePointerRollsOut) {
    RenderLayerScript* l = layer("scene");
    run("scene:init(); scene:setActive(true); log = {}");
    run("b = scene:getElement('button'); b:setActive(true)");
    run("b:setEventHandler(eiRollOut, \"log[#log + 1] = 'out'\")");
    run("b:setEventHandler(eiDragOut, \"log[#log + 1] = 'dragout'\")");
    run("b:setEventHandler(eiRollOver, \"log[#log + 1] = 'over'\")");
    nextFrame();
    pointer(100, 100, false);
    l->update(0);
    nextFrame();
    // Hiding runs rollout and then dragout handlers at once, without waiting for an update.
    run("log = {}; scene:setVisible(false)");
    EXPECT_EQ(text("table.concat(log, ',')"), "out,dragout");
    EXPECT_FALSE(l->isVisible());
}

// Edit-text elements get a text sprite set up from the field and filled
// through the string table; other elements ignore the text methods.
TEST_F(ScriptLayer, TextFieldsBecomeTextSprites) {
    // A UTF-16 table: a BOM, then CRLF-separated lines of a header followed by key and value
    // pairs; sizeof minus 2 drops the terminating char16_t.
    const char16_t table[] = u"\uFEFFheader\r\nids_hello\r\nHallo\r\nids_a\r\nA\r\nids_b\r\nB\r\n";
    StringTable::loadFromMemory(reinterpret_cast<const char*>(table), sizeof table - 2);
    layer("scene");
    run("failed = {} warned = {}");
    run("function ids_fail(t) failed[#failed + 1] = t end function ids_warning(t) warned[#warned + 1] = t end");
    run("scene:init(); label = scene:getElement('label'); b = scene:getElement('button')");
    RenderLayerScript::Element* label = layer("scene")->getElement("label");
    ASSERT_NE(label, nullptr);
    render::TextSprite* sprite = label->textSprite();
    ASSERT_NE(sprite, nullptr);
    // The field is 120.5 px wide, and the sprite rounds this up to 121.
    EXPECT_EQ(sprite->width(), 121);    // rounded up
    EXPECT_EQ(sprite->height(), 30);
    EXPECT_EQ(sprite->fontSize(), 18);
    EXPECT_EQ(sprite->alignment(), render::TextSprite::ALIGN_CENTER);
    // The field's text "ids_hello" is a string-table key, shown as its value.
    EXPECT_EQ(sprite->text(), u"Hallo");
    EXPECT_EQ(text("label:getTextColor().mB"), "30");
    struct Case {
        const char* code;
        std::u16string shown;
        const char* failed;
        const char* warned;
    } cases[] = {
        {"label:setText('ids_a~ids_b', true)", u"A~B", "", ""},
        {"label:setText('ids_missing', false)", u"ids_missing", "ids_missing", ""},
        {"label:setText('plain words', false)", u"plain words", "", "plain words"},
        {"label:setText('', false)", u"plain words", "", ""},   // nothing to show: the old text stays
        {"label:setUnicodeSumbols('xu1055u1088u1080')", u"\u041f\u0440\u0438", "", ""},
    };
    // With true, keys joined by '~' are each translated; a missing key is shown raw and passed to
    // ids_fail; text that is not a key is passed to ids_warning; empty text keeps the old text.
    // setUnicodeSumbols reads decimal code points after each 'u': 1055, 1088 and 1080 are U+041F,
    // U+0440 and U+0438.
    for (const Case& c : cases) {
        run("failed = {} warned = {}");
        run(c.code);
        EXPECT_EQ(sprite->text(), c.shown) << c.code;
        EXPECT_EQ(text("table.concat(failed, ',')"), c.failed) << c.code;
        EXPECT_EQ(text("table.concat(warned, ',')"), c.warned) << c.code;
    }
    EXPECT_EQ(text("label:getCharacter():get_name()"), "label");
    run("label:setTextSize(24); label:setTextFace('serif'); label:setTextColor(1, 2, 3, 4)");
    EXPECT_EQ(sprite->fontSize(), 24);
    EXPECT_STREQ(sprite->fontName(), "serif");
    EXPECT_EQ(text("label:getTextColor().mG"), "2");
    // updateTextColor takes the colour from the field again, so green returns to 20 from Rgba{10,
    // 20, 30}.
    run("label:updateTextColor()");
    EXPECT_EQ(text("label:getTextColor().mG"), "20");
    run("label:setScaleSeparated(2, 0.5)");
    // The scale applies to the sprite size: 2 × 121 = 242 and 0.5 × 30 = 15.
    EXPECT_EQ(sprite->width(), 242);
    EXPECT_EQ(sprite->height(), 15);
    // Not a text field: nothing happens, the colour reads white.
    run("b:setText('x', false); b:setTextSize(3); b:setUnicodeSumbols('u65')");
    EXPECT_EQ(text("b:getTextColor().mR"), "255");
    // Cleared so later tests start without these strings.
    StringTable::clear();
}

std::vector<std::string>& consoleLines() {
    static std::vector<std::string> lines;
    return lines;
}
// Console writer that keeps every line for inspection.
void captureConsole(const char* text) { consoleLines().emplace_back(text); }

// A handler whose code fails is reported and the game goes on: the next
// event still runs its handler.
TEST_F(ScriptLayer, FailingHandlersAreReportedAndTheGameGoesOn) {
    consoleLines().clear();
    // Console output goes to consoleLines until the writer is reset below, before the assertions
    // run.
    script::setConsoleWriter(captureConsole);
    RenderLayerScript* l = layer("scene");
    run("scene:init(); scene:setActive(true); b = scene:getElement('button'); b:setActive(true); log = {}");
    // The rollover handler raises an error; the click on the next frame must still run its
    // handler.
    run("b:setEventHandler(eiRollOver, \"error('boom')\")");
    run("b:setEventHandler(eiLeftClick, \"log[#log + 1] = 'click'\")");
    nextFrame();
    pointer(100, 100, false);
    l->update(0);
    nextFrame();
    pointer(100, 100, true);
    l->update(0);
    script::setConsoleWriter(nullptr);
    EXPECT_EQ(text("table.concat(log, ',')"), "click");
    std::string all;
    for (const std::string& line : consoleLines())
        all += line + "\n";
    EXPECT_NE(all.find("boom"), std::string::npos) << all;
}

// A handler (or an update function) may remove its own layer from the
// layer manager, which deletes it; nothing of the layer is touched after.
TEST_F(ScriptLayer, ALayerMayBeDeletedFromItsOwnHandlers) {
    for (const char* how : {"click", "update"}) {
        run("doomed = new_layer('scene')");
        RenderLayerScript* l = layer("doomed");
        // Taken out of made because removeLayer with keep false deletes it; leaving it there would
        // delete it twice.
        made.pop_back();   // the layer manager deletes it
        // Constructed in each iteration, so layer_mgr() in scripts finds this manager.
        LayerManager manager;
        manager.addLayer(l, 1);
        run("doomed:init(); doomed:setActive(true); e = doomed:getElement('button'); e:setActive(true)");
        // Removes the layer with deletion and clears the global, so Lua keeps no reference to it.
        run("function drop() layer_mgr():removeLayer(doomed, false) doomed = nil end");
        if (std::string(how) == "click")
            run("e:setEventHandler(eiRollOver, 'drop()')");
        else
            run("e:setEventHandler(eiUpdate, 'drop')");
        nextFrame();
        pointer(100, 100, false);
        // The layer is deleted while the manager's update pass is still running its handlers.
        manager.update(0);
        EXPECT_EQ(manager.count(), 0) << how;
        EXPECT_EQ(text("doomed"), "nil") << how;
    }
}

// Elements are what the movie holds on its first frame, however deep; a
// character the movie removes later stays safe to use through its element.
TEST_F(ScriptLayer, ElementsOfNestedLaterAndRemovedCharacters) {
    using namespace swfbuild;
    Movie m;
    m.defineShape(1, Shape::filledRect(0, 0, px(10), px(10), {255, 0, 0, 255}), 3);
    Sprite inner;
    Place deep = Place::add(1, 1);
    deep.name = "deep";
    inner.place(deep).showFrame();
    m.defineSprite(2, inner);
    Place outer = Place::add(2, 1);
    outer.name = "outer";
    Place late = Place::add(1, 2);
    late.name = "late";
    // Frame 1 holds outer, which contains deep; frame 2 places late and removes depth 1, which is
    // outer.
    m.place(outer).showFrame().place(late).remove(1).showFrame();
    swflayer::movies()["timeline.swf"] = m.bytes();
    run("t = new_layer('timeline')");
    RenderLayerScript* l = layer("t");
    run("t:init(); t:setActive(true)");
    // Only what the first frame holds becomes an element: outer and the nested deep, not late.
    EXPECT_EQ(text("t:getElementCount()"), "2");
    EXPECT_EQ(text("t:getElement('deep'):getParent():get_name()"), "outer");
    EXPECT_EQ(text("t:getElement('late')"), "nil");
    run("t:getElement('outer'):getCharacter():get_name()");
    l->root()->get_root_movie()->set_play_state(swf::PLAY, false);
    // The first update plays the current frame, and the second reaches frame 2, which removes
    // outer.
    l->update(1.0f);
    l->update(1.0f);   // frame 2 removes "outer"
    // The removed character still answers through its element: getPos gives 0, and setPos and
    // setVisible do not fail.
    EXPECT_EQ(text("t:getElement('outer'):getPos(false).x"), "0");
    run("t:getElement('outer'):setPos(Vec2(5, 5), false); t:getElement('outer'):setVisible(false)");
    EXPECT_EQ(text("t:getElement('outer'):getName()"), "outer");
}

// Re-resolving an element's character by name lets the old one go: it no
// longer reports to the element.
TEST_F(ScriptLayer, CheckCharacterLetsTheOldCharacterGo) {
    RenderLayerScript* l = layer("scene");
    run("scene:init(); b = scene:getElement('button'); b:setActive(true)");
    // gc_ptr keeps the old character alive after the element lets it go.
    swf::gc_ptr<swf::character> old = l->getElement("button")->character();
    ASSERT_TRUE(old);
    // While bound, the character's user pointer leads back to its element.
    EXPECT_NE(old->get_user_ptr(), nullptr);
    // The movie renames its characters: "button" now names the other one.
    swf::character* other = l->getElement("button_")->character();
    old->set_name(swf::base_string("gone"));
    other->set_name(swf::base_string("button"));
    // checkCharacter looks the character up by name again, so it now takes the renamed one.
    run("b:checkCharacter()");
    EXPECT_EQ(l->getElement("button")->character(), other);
    EXPECT_EQ(old->get_user_ptr(), nullptr);
    // The old character's hook now reaches no element and returns 0.
    EXPECT_EQ(old->call_event_hook(swf::event_id(swf::event_id::PRESS)), 0);
}

// Deleting a layer leaves its characters (still held by the player) with no
// way back to the deleted elements.
TEST_F(ScriptLayer, CharactersNeverReachDeletedElements) {
    RenderLayerScript* l = layer("scene");
    run("scene:init(); scene:setActive(true); scene:getElement('button'):setActive(true)");
    // Held by gc_ptr so the character outlives the layer.
    swf::gc_ptr<swf::character> button =
        l->root()->get_root_movie()->get_character_by_name(swf::base_string("button"), false, nullptr);
    ASSERT_TRUE(button);
    // The global and made are cleared first, so neither Lua nor TearDown touches the deleted
    // layer.
    run("scene = nil");
    made.clear();
    delete l;
    // Deleting the layer cuts the character's link to its element, so its hooks reach nothing.
    EXPECT_EQ(button->get_user_ptr(), nullptr);
    EXPECT_EQ(button->call_event_hook(swf::event_id(swf::event_id::PRESS)), 0);
}

}  // namespace
