// The SWF layer drawing into a real (offscreen) GL context: the movie fills
// the logical screen, masks draw through the engine's mask renderer, and
// hiding the layer releases the textures its movie made.
#include <gtest/gtest.h>

#include "SwfLayerFixture.h"
#include "layers/SwfLayerGlFixture.h"
#include "render/Display.h"
#include "render/GL.h"
#include "render/GlTestSupport.h"
#include "render/ImageFixtures.h"
#include "render/Texture.h"
#include "layers/RenderLayerScript.h"
#include "layers/SwfTextDrawing.h"
#include "render/fonts/TextSprite.h"
#include "render/fonts/TrueTypeRegistry.h"
#include "render/FontFixtures.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/render_calls.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/render/engine_texture_bridge.h"
#include "swf/display/handler_mask_renderer.h"
#include "swf/render/render_handler_ogl.h"

namespace {

using gltest::near;
using gltest::readPixel;
using swflayer::PlayerScope;

// Each test gets a fresh fixture. The members are built in declaration order before SetUp: first
// the player with "menu.swf" served to it, then the GL handler, texture bridge and mask renderer.
// They are torn down in reverse. SetUp adds "picture.swf" and a memory file, then sends file reads
// to memory until TearDown.
class SwfLayerGl : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        // A 1024 x 768 movie whose 2 x 2 bitmap (red, green / blue, white)
        // fills (100, 100)-(300, 300) under a mask that keeps its left half.
        using namespace swfbuild;
        Movie m;
        m.frameSize(Rect::fromXYWH(0, 0, px(1024), px(768)));
        // The fill below maps one texel to 100 px and shifts it to (100, 100). So red covers
        // (100..200, 100..200), green (200..300, 100..200), blue (100..200, 200..300) and white
        // (200..300, 200..300).
        m.defineBitsLossless2(3, LosslessImage::fromRgba(2, 2,
            {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, true));
        Shape picture;
        picture.fill0(picture.addFill(FillStyle::bitmap(3, Matrix::scale(px(100), px(100)).then(
                                          Matrix::translate(px(100), px(100))), true, false)))
            .rectangle(px(100), px(100), px(200), px(200));
        m.defineShape(1, picture, 3);
        // Shape 2 is the mask: a column x 0..200 over the full height. Placed at depth 1 with
        // clipDepth 5, it clips depths 2 to 5. That cuts the picture's right half (green and
        // white) but leaves depth 6 untouched.
        m.defineShape(2, Shape::filledRect(0, 0, px(200), px(768), {0, 0, 0, 255}), 3);
        Place mask = Place::add(2, 1);
        mask.clipDepth = 5;
        // A JPEG bitmap shows the engine's placeholder texture, a file the
        // layer collects while loading: a green square at (400, 100).
        m.defineBitsJpeg2(4, {0xFF, 0xD8, 0xFF, 0xD9});
        Shape placeholder;
        // At 25 px per texel, the 4 x 4 texture registered below spans exactly the 100 px square
        // at (400, 100).
        placeholder.fill0(placeholder.addFill(FillStyle::bitmap(4, Matrix::scale(px(25), px(25)).then(
                                                  Matrix::translate(px(400), px(100))), true, false)))
            .rectangle(px(400), px(100), px(100), px(100));
        m.defineShape(5, placeholder, 3);
        // Mask at depth 1, picture at 2, placeholder at 6, all on one frame. The placeholder's
        // depth lies past the mask's clipDepth, so it draws unmasked.
        m.place(mask).place(1, 2).place(5, 6).showFrame();
        swflayer::movies()["picture.swf"] = m.bytes();
        // The solid green 4 x 4 BGRA image that the placeholder bitmap shows. The pixel at (450,
        // 150) checks it.
        gltest::memoryFiles()["use_png_yo.dds"] =
            fixtures::solidDds(fixtures::DdsKind::Bgra32, 4, 4, {0, 255, 0, 255});
        gltest::useMemoryFiles();
    }
    void TearDown() override {
        // Switching reads back to the virtual file system keeps these memory files from serving
        // later tests.
        gltest::useVfs();
    }
    void draw(RenderLayerSWF& layer) { swflayer::drawLayer(layer); }

    PlayerScope scope;
    swflayer::GlRenderScope m_render;
};

TEST_F(SwfLayerGl, DrawsItsMovieOverTheLogicalScreenThroughItsMasks) {
    RenderLayerSWF layer("picture");
    ASSERT_TRUE(layer.init());
    draw(layer);
    // Screen pixels equal movie pixels here. (150, 150) falls in the red texel and (150, 250) in
    // the blue one. (250, 150) would be green but lies outside the mask, so it keeps the black of
    // the cleared frame.
    EXPECT_TRUE(near(readPixel(150, 150), 255, 0, 0));
    EXPECT_TRUE(near(readPixel(150, 250), 0, 0, 255));
    EXPECT_TRUE(near(readPixel(250, 150), 0, 0, 0));   // masked away
    EXPECT_TRUE(near(readPixel(450, 150), 0, 255, 0));
    // drawLayer clears before it draws, so a hidden layer leaves black where the picture was.
    layer.setVisible(false);
    draw(layer);
    EXPECT_TRUE(near(readPixel(150, 150), 0, 0, 0));
}

TEST_F(SwfLayerGl, HidingReleasesTheMoviesTexturesAndShowingRebuildsThem) {
    RenderLayerSWF layer("picture");
    ASSERT_TRUE(layer.init());
    // The single texture is the placeholder file the layer collected on load.
    ASSERT_EQ(layer.textures().size(), 1u);
    render::Texture* t = layer.textures()[0];
    EXPECT_TRUE(t->onGpu());
    layer.setVisible(false);
    EXPECT_FALSE(t->onGpu());
    layer.setVisible(true);
    EXPECT_TRUE(t->onGpu());
    draw(layer);
    EXPECT_TRUE(near(readPixel(450, 150), 0, 255, 0));
    // With reload-tex off, hiding no longer evicts the texture, as the last check shows.
    layer.setReloadTex(false);
    layer.setVisible(false);
    EXPECT_TRUE(t->onGpu());
}

// An edit-text element draws its text sprite (a TrueType face) where the
// field stands; hiding the layer releases the sprite's texture.
TEST_F(SwfLayerGl, TextElementsDrawTheirSpriteInTheFieldsPlace) {
    const std::vector<uint8_t> face = fontfix::dejavu("DejaVuSans");
    if (face.empty())
        PH_SKIP_OR_FAIL("fonts-dejavu-core is not installed");
    gltest::memoryFiles()["dejavu.ttf"] = face;
    // The registry lives on the stack. It is installed only for this test and uninstalled after
    // the block, once the layer using it has been destroyed.
    render::TrueTypeRegistry registry;
    ASSERT_TRUE(registry.registerFont("dejavu"));
    render::setTrueTypeRegistry(&registry);
    using namespace swfbuild;
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(1024), px(768)));
    EditText label;
    label.bounds = Rect::fromXYWH(0, 0, px(200), px(40));
    label.text = "HHHH";
    label.fontClass = "dejavu";
    label.fontHeight = px(30);
    label.color = Rgba{255, 255, 255, 255};
    Place at = Place::add(1, 1);
    at.name = "label";
    at.matrix = Matrix::translate(px(600), px(400));
    m.defineEditText(1, label).place(at).showFrame();
    swflayer::movies()["texts.swf"] = m.bytes();
    {
        RenderLayerScript layer("texts");
        ASSERT_TRUE(layer.init());
        RenderLayerScript::Element* element = layer.getElement("label");
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->textSprite(), nullptr);
        EXPECT_STREQ(element->textSprite()->fontName(), "dejavu");   // the field's font class
        // The text-drawing callback is set only around the draws and cleared before the layer
        // goes, so it cannot reach other tests.
        swf::register_drawtext_callback(drawSwfText);
        layer.setActive(true);
        draw(layer);
        // Counts bright samples on a 2 px grid. White text has red 255 and the cleared background
        // has red 0. For example, the field's box (600..800, 400..440) gives 100 x 20 = 2000
        // samples, of which more than 20 must be lit.
        auto lit = [](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; y += 2)
                for (int x = x0; x < x1; x += 2)
                    n += readPixel(x, y).r > 128;
            return n;
        };
        EXPECT_GT(lit(600, 400, 800, 440), 20);
        // The strip left of the field and the band below it must stay dark, so the text is drawn
        // only where the field stands.
        EXPECT_EQ(lit(400, 400, 590, 440), 0);
        EXPECT_EQ(lit(600, 450, 800, 500), 0);
        ASSERT_NE(element->textSprite()->texture(), nullptr);
        layer.setVisible(false);
        // Hiding evicts the sprite's texture. Showing and drawing again must light the field as
        // before.
        EXPECT_FALSE(element->textSprite()->texture()->onGpu());
        layer.setVisible(true);
        draw(layer);
        EXPECT_GT(lit(600, 400, 800, 440), 20);
        swf::register_drawtext_callback(nullptr);
    }
    render::setTrueTypeRegistry(nullptr);
}

}  // namespace
