// The mouse cursor on movies built with swfbuild, without a window: modes,
// pointer shapes, following and freezing, carrying an item from another
// movie and keeping the caption on the screen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../layers/SwfLayerFixture.h"
#include "CursorMovie.h"
#include "MissingPart.h"
#include "render/ImageFixtures.h"
#include "vfs/VFS.h"
#include "input/InputHub.h"
#include "layers/MouseCursor.h"
#include "layers/RenderLayerScript.h"
#include "platform/Desktop.h"
#include "script/ScriptHost.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"

namespace {

// "item" (a clip of two frames) at (700, 600) inside the clip "shelf".
const char* kSceneMovie = R"(
movie version 8 size 1024 768
shape 1 rect 0 0 40 40 fill 00ff00
sprite 10
  place 1 depth 1
  show
  show
end
sprite 11
  place 10 depth 7 at 700 600 name item
  show
end
place 11 depth 1 name shelf
show
)";

class Cursor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(script::init());
        swflayer::movies()["cursor.swf"] = cursortest::movieBytes(cursortest::kCursorMovie);
        swflayer::movies()["scene.swf"] = cursortest::movieBytes(kSceneMovie);
    }
    void TearDown() override {
        input::lockMouse(false);
        swflayer::movies().erase("cursor.swf");
        script::shutdown();
    }
    static int frameOf(swf::character* clip, const char* label) { return clip->getLabeledFrame(swf::base_string(label)); }
    static void move(MouseCursor& cursor, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        cursor.onEvent(e);
    }
    static void focus(MouseCursor& cursor, bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        cursor.onEvent(e);
    }
    swflayer::PlayerScope scope;
};

TEST_F(Cursor, StartsAsAHardwareCursorAndSwitchesModes) {
    MouseCursor cursor;
    swf::character* pointer = cursor.cursorCharacter();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(MouseCursor::instance(), &cursor);
    EXPECT_TRUE(cursor.isHardware());
    EXPECT_TRUE(platform::pointerShown());
    EXPECT_EQ(pointer->get_current_frame(), frameOf(pointer, "blank"));

    cursor.setHardware(false);
    EXPECT_FALSE(platform::pointerShown());
    EXPECT_EQ(pointer->get_current_frame(), frameOf(pointer, "default"));
    // Outside the window the system's pointer shows until focus returns.
    focus(cursor, false);
    EXPECT_TRUE(platform::pointerShown());
    focus(cursor, true);
    EXPECT_FALSE(platform::pointerShown());
}

TEST_F(Cursor, ShapesAndThePenaltyFrameWhileTheMouseIsLocked) {
    MouseCursor cursor;
    swf::character* pointer = cursor.cursorCharacter();
    cursor.setHardware(false);
    EXPECT_TRUE(cursor.setCursorFrame("penalty"));
    EXPECT_FALSE(cursor.setCursorFrame("penalty"));   // already there
    input::lockMouse(true);
    EXPECT_FALSE(cursor.setCursorFrame("hand"));
    EXPECT_EQ(pointer->get_current_frame(), frameOf(pointer, "penalty"));
    input::lockMouse(false);
    EXPECT_TRUE(cursor.setCursorFrame("hand"));
    EXPECT_EQ(pointer->get_current_frame(), frameOf(pointer, "hand"));
    // The hardware cursor shows the shape's "_" frame.
    cursor.setHardware(true);
    EXPECT_TRUE(cursor.setCursorFrame("hand"));
    EXPECT_EQ(pointer->get_current_frame(), frameOf(pointer, "hand_"));
}

TEST_F(Cursor, FollowsThePointerUntilFrozen) {
    MouseCursor cursor;
    move(cursor, 120, 80);
    EXPECT_EQ(cursor.pos().x, 120);
    EXPECT_EQ(cursor.cursorCharacter()->get_matrix().m[0][2], 120 * 20);
    EXPECT_EQ(cursor.cursorCharacter()->get_matrix().m[1][2], 80 * 20);
    cursor.sendPosEvent(0, 0, false);
    move(cursor, 300, 300);
    EXPECT_EQ(cursor.pos().x, 120);
    cursor.sendPosEvent(0, 0, true);
    move(cursor, 300, 310);
    EXPECT_EQ(cursor.pos().y, 310);
}

TEST_F(Cursor, CarriesAnItemBelowThePointerAndPutsItBack) {
    RenderLayerSWF scene("scene");
    ASSERT_TRUE(scene.init());
    swf::sprite_instance* movie = scene.root()->get_root_movie();
    swf::gc_ptr<swf::character> item = movie->get_character_by_name(swf::base_string("item"), true, nullptr);
    swf::character* shelf = movie->get_character_by_name(swf::base_string("shelf"), false, nullptr);
    ASSERT_TRUE(item && shelf);
    const swf::matrix before = item->get_matrix();

    MouseCursor cursor;
    cursor.setItemDelta(5, 40);
    move(cursor, 100, 100);
    cursor.setConnCharacter(item.get());
    EXPECT_EQ(cursor.connectedName(), "item");
    EXPECT_EQ(item->get_parent(), cursor.root()->get_root_movie());
    EXPECT_EQ(item->get_depth(), cursor.cursorCharacter()->get_depth() - 10);
    EXPECT_EQ(item->get_matrix().m[0][2], 105 * 20);
    move(cursor, 200, 150);
    EXPECT_EQ(item->get_matrix().m[0][2], 205 * 20);
    EXPECT_EQ(item->get_matrix().m[1][2], 190 * 20);

    cursor.setConnCharacter(nullptr);
    EXPECT_EQ(cursor.connCharacter(), nullptr);
    EXPECT_EQ(item->get_parent(), shelf);
    EXPECT_EQ(item->get_depth(), 7);
    EXPECT_TRUE(item->get_matrix() == before);
    EXPECT_EQ(shelf->get_character_by_name(swf::base_string("item"), false, nullptr), item.get());
}

// Without a TrueType face the caption measures 0 pixels wide: its left edge
// is what must stay on the screen.
TEST_F(Cursor, CaptionStaysOnTheScreenAndSlidesBackGradually) {
    MouseCursor cursor;
    cursor.setHardware(false);
    cursor.setCursorText("caption", true);
    swf::edit_text_character* field = cursor.captionField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->get_visible());
    EXPECT_EQ(field->get_user_ptr(), &cursor);   // drawn by the cursor, not the player's text hook
    auto captionX = [&] { return field->get_world_matrix().m[0][2] / 20.0f; };
    move(cursor, 500, 100);
    cursor.update(0.0f);
    EXPECT_EQ(captionX(), 530);
    move(cursor, 1010, 100);
    cursor.update(0.0f);
    EXPECT_EQ(captionX(), 1024);
    EXPECT_EQ(cursor.textShiftX(), 16);
    move(cursor, 1000, 100);   // room for 10 of the 16 pixels
    cursor.update(0.0f);
    EXPECT_EQ(captionX(), 1024);
    EXPECT_EQ(cursor.textShiftX(), 6);
    move(cursor, 980, 100);
    cursor.update(0.0f);
    EXPECT_EQ(captionX(), 1010);
    EXPECT_EQ(cursor.textShiftX(), 0);
    cursor.setCursorText(nullptr, false);
    EXPECT_FALSE(field->get_visible());
    EXPECT_FALSE(cursor.textBackground()->get_visible());
}

TEST_F(Cursor, WithoutItsMovieEveryFeatureIsInactive) {
    swflayer::movies().erase("cursor.swf");
    MouseCursor cursor;
    EXPECT_EQ(cursor.cursorCharacter(), nullptr);
    EXPECT_TRUE(cursor.isHardware());
    EXPECT_FALSE(cursor.setCursorFrame("default"));
    cursor.setCursorText("caption", true);
    cursor.setPos(10, 20);
    EXPECT_EQ(cursor.pos().y, 20);
    cursor.addHardwareCursor("missing", "missing.dds", 0, 0);
    EXPECT_FALSE(cursor.hasHardwareCursor("missing"));
}

// Hardware shapes are pointers of the windowing system, which only a real
// display makes: the test runs itself again on a virtual X server, and
// there a cursor without a pointer clip still switches its pointer.
TEST_F(Cursor, HardwareShapesSwitchWithoutAPointerClip) {
    if (!getenv("PH_CURSOR_ON_X")) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            PH_SKIP_OR_FAIL("xvfb-run is missing");
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        // Xlib's own allocations outlive the run: no leak report for them.
        const std::string command = "PH_CURSOR_ON_X=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a '" + std::string(self) +
                                    "' --gtest_filter=Cursor.HardwareShapesSwitchWithoutAPointerClip > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << "the run on the virtual X server failed";
        return;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ph_cursor_x_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> image = fixtures::solidDds(fixtures::DdsKind::Bgra32, 16, 16, {255, 0, 0, 255});
    std::ofstream(dir / "hand.dds", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    VFS::registerArchiveTypes();
    ASSERT_TRUE(VFS::mount("filesystem", dir.c_str()));
    {
        swflayer::movies().erase("cursor.swf");
        MouseCursor cursor;
        ASSERT_EQ(cursor.cursorCharacter(), nullptr);
        cursor.addHardwareCursor("hand", "hand.dds", 1, 1);
        ASSERT_TRUE(cursor.hasHardwareCursor("hand"));
        EXPECT_EQ(platform::colorPointerInUse(), nullptr);
        EXPECT_FALSE(cursor.setCursorFrame("hand"));   // no clip to show a frame on
        EXPECT_NE(platform::colorPointerInUse(), nullptr);
        EXPECT_EQ(SDL_GetCursor() == SDL_GetDefaultCursor(), false);
    }
    EXPECT_EQ(platform::colorPointerInUse(), nullptr);   // the cursor took its pointers along
    VFS::shutdown();
    std::filesystem::remove_all(dir);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(Cursor, TheNewestLiveCursorIsTheCurrentOne) {
    auto* first = new MouseCursor;
    {
        MouseCursor second;
        EXPECT_EQ(MouseCursor::instance(), &second);
        delete first;   // an older cursor going leaves the newer one current
        EXPECT_EQ(MouseCursor::instance(), &second);
    }
    EXPECT_EQ(MouseCursor::instance(), nullptr);
    EXPECT_TRUE(platform::pointerShown());
}

// A script layer that becomes active learns where the cursor stands, so the
// element under it is the one that hears it.
TEST_F(Cursor, ActivatedScriptLayersLearnTheCursorPosition) {
    RenderLayerScript layer("scene");
    layer.init();
    MouseCursor cursor;
    cursor.setPos(123, 45);
    layer.setActive(true);
    int x = 0, y = 0, buttons = 1;
    layer.root()->get_mouse_state(&x, &y, &buttons);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    EXPECT_EQ(buttons, 0);
}

}  // namespace
