// The display and texture script functions, run from script code against a
// real context.
#include <SDL.h>

#include <string>

#include "GlTestSupport.h"
#include "ImageFixtures.h"
#include "render/Display.h"
#include "render/GL.h"
#include "render/Texture.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"
#include "script/LuaEval.h"

namespace {

using luatest::run;
using luatest::text;

// Each test needs a GL context and a running script host. The display state is copied first so
// that tests can change the desktop size and fit freely.
class GlScripts : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        ASSERT_TRUE(script::init());
        saved = render::displayState();
    }
    void TearDown() override {
        // When the script host is not running, as after an early exit from SetUp, there is nothing
        // to shut down or restore.
        if (!script::isRunning())
            return;
        script::shutdown();
        // Only the desktop size and the fit are copied back from the saved state; the rest of the
        // display state is left as the test left it.
        render::DisplayState& d = render::displayState();
        d.desktopWidth = saved.desktopWidth;
        d.desktopHeight = saved.desktopHeight;
        d.fit = saved.fit;
        // Drops textures created by script calls such as set_id_tex, so the next test starts with
        // empty registries.
        render::destroyAllTextures();
    }

    render::DisplayState saved;
};

TEST_F(GlScripts, DesktopQueries) {
    struct Case { int w, h; const char* widescreen; const char* windowed; };
    // Ratios: 1680/1050 = 1.6 and 1920/1080 ≈ 1.78 count as widescreen; 1280/1024 = 1.25 and
    // 1024/768 ≈ 1.33 do not. Only the 1024x768 desktop, the same size as the logical screen,
    // reports windowed mode as unsupported.
    const Case cases[] = {
        {1680, 1050, "true", "true"},     // 16:10
        {1280, 1024, "false", "true"},    // 5:4
        {1024, 768, "false", "false"},    // 4:3, no room for a window
        {1920, 1080, "true", "true"},
    };
    for (const Case& c : cases) {
        // Writes the shared state directly, without changing any window; the script functions read
        // these fields.
        render::displayState().desktopWidth = c.w;
        render::displayState().desktopHeight = c.h;
        EXPECT_EQ(text("is_widescreen()"), c.widescreen) << c.w << "x" << c.h;
        EXPECT_EQ(text("is_windowed_mode_supported()"), c.windowed) << c.w << "x" << c.h;
    }
}

TEST_F(GlScripts, BarsAspectAndFrameOffset) {
    // fry sets fit.barHeight to its argument.
    run("fry(40)");
    EXPECT_EQ(render::displayState().fit.barHeight, 40);
    // Compares against whatever keepAspect currently returns, so this holds for either setting.
    EXPECT_EQ(text("is_keep_aspect()"), render::keepAspect() ? "true" : "false");
    EXPECT_EQ(text("_get_frameY()"), "0");   // windowed
    EXPECT_EQ(text("is_fullscreen()"), "false");
    // These are only called; their effects are not checked.
    run("set_vsync(true) clear_viewport() set_quad_count_dbg(7)");
}

TEST_F(GlScripts, ToggleFullscreenOnlyActsOnAChange) {
    // Comparing the window pointer shows whether the window was re-created.
    SDL_Window* before = render::displayState().window;
    run("toggle_fullscreen(false)");   // already windowed: nothing re-created
    EXPECT_EQ(render::displayState().window, before);
    run("toggle_fullscreen(true)");
    EXPECT_EQ(text("is_fullscreen()"), "true");
    run("toggle_fullscreen(false)");
    EXPECT_EQ(text("is_fullscreen()"), "false");
}

TEST_F(GlScripts, TextureIdsAndReports) {
    render::Texture* direct = render::createDirectTexture();
    render::setTextureName(direct, "movie");
    ASSERT_TRUE(render::upload(direct, 4, 4, nullptr, true, true, 0));
    unsigned original = direct->glName();

    // set_id_tex overwrites the GL name of the texture with that name, and direct->glName reads it
    // back.
    run("set_id_tex('movie', 77)");
    EXPECT_EQ(direct->glName(), 77u);
    // These name no texture; the calls only have to run through.
    run("set_id_tex('nothing', 5) set_id_tex2('nothing.dds', 5) unload_directtex('nothing')");
    *direct->glNameHolder = original;

    // __getTextureDebugInfo takes the name of a global Lua function and calls it once per report
    // line; collect stores the lines.
    run("lines = {} function collect(s) lines[#lines + 1] = s end __getTextureDebugInfo('collect')");
    // Each line is "px: ", the texture's address in decimal, its name and its GL name.
    std::string expected = "px: " + std::to_string(reinterpret_cast<uintptr_t>(direct)) + " movie " +
                           std::to_string(original);
    EXPECT_EQ(text("lines[1]"), expected);
    // A single line shows that this direct texture is the only one reported.
    EXPECT_EQ(text("#lines"), "1");

    run("set_filter_texture(1)");
    EXPECT_EQ(render::textureFilterMode(), 1);
    run("set_filter_texture(0)");

    // The texture object survives the unload, so releaseTexture can still free it afterwards.
    run("unload_directtex('movie')");
    EXPECT_FALSE(direct->onGpu());
    run("reload11()");
    render::releaseTexture(direct);
}

TEST_F(GlScripts, ReloadJpgReplacesTheNamedTexturesPixels) {
    gltest::memoryFiles().clear();
    gltest::memoryFiles()["new.jpg"] = fixtures::solidJpeg(8, 8, fixtures::Colour{0, 0, 255, 255});
    // The memory files must be installed before reload_jpg asks the content source for new.jpg.
    gltest::useMemoryFiles();
    render::Texture* direct = render::createDirectTexture();
    render::setTextureName(direct, "poster");
    // Three calls: a real file, a nil file name, and an unknown texture name. Only the first call
    // is meant to upload pixels.
    run("reload_jpg('poster', 'new.jpg') reload_jpg('poster', nil) reload_jpg('missing', 'new.jpg')");
    EXPECT_TRUE(direct->onGpu());
    EXPECT_STREQ(direct->sourceFile, "new.jpg");
    // The content source is process-wide, so the VFS is put back before the next test.
    gltest::useVfs();
    render::releaseTexture(direct);
}

}  // namespace
