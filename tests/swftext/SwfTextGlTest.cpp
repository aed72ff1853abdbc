// Dynamic text fields of a movie drawn by the engine's draw-text callback
// with a bitmap font whose glyphs are solid boxes: each field's glyphs are
// found by their coverage where the field's box, transform, alignment and
// line breaking put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FontFixtures.h"
#include "SwfLayerFixture.h"
#include "layers/SwfLayerGlFixture.h"
#include "config/CVar.h"
#include "layers/SwfTextDrawing.h"
#include "render/Display.h"
#include "render/DisplayCVars.h"
#include "render/GL.h"
#include "render/GlTestSupport.h"
#include "render/fonts/BitmapFont.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/render/render_handler_ogl.h"

// The application root declares it in the engine; this test runs without it.
CVar* v_DefaultFont = declareCVar("v_DefaultFont", CVAR_STRING, "debug_font", 32, "default bitmap font");

namespace {

using fontfix::GlyphRow;

using gltest::Box;
using gltest::coverage;

// One text field of the test movie: its placement name, text, font class (nullopt for none), box
// in pixels, uniform scale of its place matrix, multiline flag, and align value (2 centres it; 0
// leaves the layout unset).
struct Field {
    const char* name;
    std::string text;
    std::optional<std::string> font;
    float x, y, w, h;
    float scale = 1;
    bool multiline = false;
    uint8_t align = 0;
};

// Each field sits in its own area of the 1024×768 stage, so each coverage search below sees only
// one field. The initialisers follow Field's member order, so "centred" sets scale 1, multiline
// false, then align 2.
const Field kFields[] = {
    {"named", "AB", "test", 100, 100, 200, 30},
    {"fallback", "AB", std::nullopt, 100, 200, 200, 30},
    {"unknown", "AB", "nosuch", 100, 300, 200, 30},
    {"scaled", "A", "test", 400, 100, 100, 30, 2},
    {"wrapped", "AB AB AB", "test", 400, 300, 40, 60},
    {"multiline", "AB\nA", "test", 600, 100, 200, 60, 1, true},
    {"centred", "A", "test", 600, 300, 100, 30, 1, false, 2},
    {"attached", "AB", "test", 800, 100, 100, 30},
    {"caret", "A", "test", 800, 300, 100, 30},
};

class SwfTextGl : public testing::Test {
protected:
    // The draw-text callback is registered before the movie is loaded. The font files are put in
    // memory and useMemoryFiles runs before loadAllFonts, so "test" can be found. v_DefaultFont
    // names it so that fields with no font, or an unknown one, fall back to the same glyph boxes.
    void SetUp() override {
        REQUIRE_GL();
        swf::register_drawtext_callback(drawSwfText);
        using namespace swfbuild;
        Movie m;
        m.frameSize(Rect::fromXYWH(0, 0, px(1024), px(768)));
        uint16_t id = 1;
        // Ids start at 1, and each field is defined with its id and placed at the depth equal to
        // that id, so each name maps to one character.
        for (const Field& f : kFields) {
            EditText t;
            t.bounds = Rect::fromXYWH(0, 0, px(f.w), px(f.h));
            t.text = f.text;
            t.fontClass = f.font;
            t.color = Rgba{255, 0, 0, 255};
            t.multiline = f.multiline;
            t.readOnly = true;
            if (f.align)
                t.layout = swfbuild::TextLayout{f.align};
            m.defineEditText(id, t);
            Place p = Place::add(id, id);
            p.name = f.name;
            // Scaling comes first and translation second, so the offset stays in stage pixels:
            // "scaled" keeps its origin at (400,100) while its glyphs double in size.
            p.matrix = Matrix::scale(f.scale, f.scale).then(Matrix::translate(px(f.x), px(f.y)));
            m.place(p);
            ++id;
        }
        m.showFrame();
        swflayer::movies()["fields.swf"] = m.bytes();
        const std::string font = fontfix::fontText("white.dds", 64, 16, 14,
            {{'A', 0, 0, 8, 10, 1, 2, 10}, {'B', 8, 0, 6, 12, 0, 0, 7}, {'_', 14, 0, 5, 2, 0, 10, 6},
             {' ', 0, 0, 0, 0, 0, 0, 5}});
        gltest::memoryFiles()["test.font"].assign(font.begin(), font.end());
        gltest::memoryFiles()["white.dds"] = fontfix::whiteDds(64, 16);
        gltest::useMemoryFiles();
        render::loadAllFonts();
        v_DefaultFont->text = "test";
    }
    // Undoes SetUp's global changes, restoring the cvar, the fonts, the file source and the
    // callback, so later tests see the engine's defaults.
    void TearDown() override {
        v_DefaultFont->text = "debug_font";
        render::deleteAllFonts();
        gltest::useVfs();
        swf::register_drawtext_callback(nullptr);
    }
    void draw(RenderLayerSWF& layer) { swflayer::drawLayer(layer); }
    // Finds a field by its instance name on the root movie; returns null when the name is missing
    // or names something other than edit text.
    swf::edit_text_character* field(RenderLayerSWF& layer, const char* name) {
        swf::character* c = layer.root()->get_root_movie()->get_character_by_name(name, false, nullptr);
        return c && c->is(swf::AS_EDIT_TEXT) ? static_cast<swf::edit_text_character*>(c) : nullptr;
    }

    // Held as members, so they exist before SetUp runs and are still alive through TearDown.
    swflayer::PlayerScope scope;
    swflayer::GlRenderScope m_render;
};

TEST_F(SwfTextGl, FieldsDrawWithTheEngineFontsWhereTheirLayoutSays) {
    RenderLayerSWF layer("fields");
    ASSERT_TRUE(layer.init());
    int attachedUser = 0;
    ASSERT_NE(field(layer, "attached"), nullptr);
    // With a user pointer set, the field is left to its element and is not drawn as text, as the
    // check below its cases expects.
    field(layer, "attached")->set_user_ptr(&attachedUser);
    // The caret adds a glyph after the text; the font has no '|', so '_' is drawn, as the last
    // case checks.
    field(layer, "caret")->m_has_caret = true;
    draw(layer);
    struct Case {
        const char* what;
        int x0, y0, x1, y1;   // region searched
        Box want;             // glyph coverage inside it
    } cases[] = {
        {"font by name: A", 96, 96, 109, 130, {101, 102, 108, 111}},
        {"font by name: B", 109, 96, 130, 130, {110, 100, 115, 111}},
        {"no font: v_DefaultFont", 96, 196, 109, 230, {101, 202, 108, 211}},
        {"unknown font: v_DefaultFont", 96, 296, 109, 330, {101, 302, 108, 311}},
        {"world transform scales", 396, 96, 440, 140, {402, 104, 417, 123}},
        {"wrapped: first line", 396, 296, 409, 314, {401, 302, 408, 311}},
        {"wrapped: second line", 396, 314, 409, 328, {401, 316, 408, 325}},
        {"wrapped: third line", 396, 328, 409, 345, {401, 330, 408, 339}},
        {"multiline: second line", 596, 114, 640, 130, {601, 116, 608, 125}},
        // The line is "A " (words keep their trailing space): (100 - 15) / 2 = 42.5.
        {"centred", 600, 296, 700, 330, {643, 302, 650, 311}},
        {"caret shows as _ (no | glyph)", 809, 296, 840, 330, {810, 310, 814, 311}},
    };
    // coverage gives the bounding box and pixel count of drawn pixels in the region. A count equal
    // to the box's area means one solid box: 8 × 10 = 80 for A at (101,102)-(108,111).
    for (const Case& c : cases) {
        const Box got = coverage(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(got.x0, c.want.x0) << c.what;
        EXPECT_EQ(got.y0, c.want.y0) << c.what;
        EXPECT_EQ(got.x1, c.want.x1) << c.what;
        EXPECT_EQ(got.y1, c.want.y1) << c.what;
        EXPECT_EQ(got.count, (c.want.x1 - c.want.x0 + 1) * (c.want.y1 - c.want.y0 + 1)) << c.what;
    }
    EXPECT_EQ(coverage(790, 90, 900, 140).count, 0) << "a field with an element attached is the element's";
    // (104,106) lies inside the A of "named", so red there shows the field's colour reaching the
    // glyphs.
    EXPECT_TRUE(gltest::near(gltest::readPixel(104, 106), 255, 0, 0)) << "the field's colour";
}

TEST_F(SwfTextGl, SplitsLines) {
    const render::BitmapFont* font = render::findFont("test");
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* what;
        std::u16string text;
        bool multiline;
        int width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"empty", u"", false, 100, {}},
        {"one word", u"AB", false, 100, {u"AB "}},
        {"greedy", u"AB AB AB", false, 50, {u"AB AB ", u"AB "}},
        {"long word alone", u"ABABABAB A", false, 20, {u"ABABABAB ", u"A "}},
        {"multiline keeps its breaks", u"AB\n\nA", true, 5, {u"AB", u"", u"A"}},
        {"at most 20 lines", std::u16string(60, u'\n'), true, 5, std::vector<std::u16string>(20, u"")},
    };
    // Single-line text breaks greedily by width, and every word keeps a trailing space. In
    // multiline text each newline starts a line and no space is added. Output stops at 20 lines,
    // so 60 newlines give 20 empty lines.
    for (const Case& c : cases)
        EXPECT_EQ(splitSwfTextLines(font, c.text, c.multiline, c.width), c.lines) << c.what;
}

}  // namespace
