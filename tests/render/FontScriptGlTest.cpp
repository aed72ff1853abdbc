// The font script functions run from script code: draw_text with a string
// table key and a colour integer, register_font, is_sym_allowed.
#include "FontFixtures.h"
#include "GlTestSupport.h"
#include "render/Display.h"
#include "render/Texture.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/TrueTypeRegistry.h"
#include "script/LuaEval.h"
#include "script/ScriptHost.h"
#include "script/StringTable.h"

namespace {

// Script state and a small font ('A', 'B', '_') over a white texture are set up before
// loadAllFonts reads them. TearDown shuts scripting down only if it is running, and clears the
// string table.
class FontScripts : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        ASSERT_TRUE(script::init());
        gltest::memoryFiles().clear();
        const std::string font = fontfix::fontText("white.dds", 64, 16, 14,
            {{'A', 0, 0, 8, 10, 1, 2, 10}, {'B', 8, 0, 6, 12, 0, 0, 7}, {'_', 14, 0, 5, 2, 0, 10, 6}});
        gltest::memoryFiles()["test.font"].assign(font.begin(), font.end());
        gltest::memoryFiles()["white.dds"] = fontfix::whiteDds(64, 16);
        gltest::useMemoryFiles();
        render::loadAllFonts();
        render::clearFrame(false);
    }
    void TearDown() override {
        if (script::isRunning())
            script::shutdown();
        render::deleteAllFonts();
        StringTable::clear();
        gltest::useVfs();
    }
};

TEST_F(FontScripts, DrawTextTakesPositionFontKeyAndColour) {
    // "ids_ab" in the string table reads "BA".
    const char16_t table[] = u"\uFEFFheader\r\nids_ab\r\nBA\r\n";
    // The table is UTF-16 with a byte-order mark: a header line, then a key line followed by its
    // value line. sizeof table - 2 drops the two-byte terminator.
    StringTable::loadFromMemory(reinterpret_cast<const char*>(table), sizeof table - 2);
    struct Case {
        const char* what;
        const char* call;
        int x, y;          // a pixel inside the first glyph
        // (104, 106) lies inside the 'A' box. For the string-table case, (101, 100) is on the top
        // row of 'B', a row that 'A' (starting at y 102) never reaches.
        int r, g, b;
    } cases[] = {
        {"colour 0 is white", "draw_text(100, 100, 'test', 'A', 0)", 104, 106, 255, 255, 255},
        {"lowest byte is red", "draw_text(100.9, 100.2, 'test', 'A', 0xFF0000FF)", 104, 106, 255, 0, 0},
        {"blue in the third byte", "draw_text(100, 100, 'test', 'A', 0xFFFF0000)", 104, 106, 0, 0, 255},
        {"string table key", "draw_text(100, 100, 'test', 'ids_ab', 0)", 101, 100, 255, 255, 255},
        {"unknown font draws nothing", "draw_text(100, 100, 'nosuch', 'A', 0)", 104, 106, 0, 0, 0},
        {"missing arguments draw nothing", "draw_text()", 104, 106, 0, 0, 0},
    };
    for (const Case& c : cases) {
        render::clearFrame(false);
        luatest::run(c.call);
        EXPECT_TRUE(gltest::near(gltest::readPixel(c.x, c.y), c.r, c.g, c.b)) << c.what;
    }
}

// Registration runs only when DejaVu is installed. A repeated name, a missing file and a missing
// argument add nothing, leaving one entry. The registry is a local variable, so it is unset again
// before the test returns.
TEST_F(FontScripts, RegisterFontAndSymbols) {
    render::TrueTypeRegistry registry;
    render::setTrueTypeRegistry(&registry);
    const std::vector<uint8_t> face = fontfix::dejavu("DejaVuSans");
    if (!face.empty()) {
        gltest::memoryFiles()["dejavu.ttf"] = face;
        luatest::run("register_font('dejavu'); register_font('dejavu'); register_font('nothere'); register_font()");
        EXPECT_EQ(registry.count(), 1);
    }
    EXPECT_EQ(luatest::text("is_sym_allowed(65)"), "true");
    EXPECT_EQ(luatest::text("is_sym_allowed(32)"), "false");
    EXPECT_EQ(luatest::text("is_sym_allowed(0x416)"), "true");
    EXPECT_EQ(luatest::text("is_sym_allowed(65535)"), "false");
    EXPECT_EQ(luatest::text("is_sym_allowed()"), "false");
    render::setTrueTypeRegistry(nullptr);
}

}  // namespace
