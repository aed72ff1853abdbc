// The OpenGL render handler drawing real shape, morph and bitmap definitions
// (built with swfbuild, loaded by the player) into an offscreen context,
// checked at chosen pixels. The frame is set up so that one twip of the
// movie is 1/20 of a logical pixel; colours are compared within 3 levels
// (interpolated colours within 40).
#include <gtest/gtest.h>

#include "MissingPart.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "render/Display.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/GlTestSupport.h"
#include "render/Quad.h"
#include "render/Texture.h"
#include "swf/base/base_file.h"
#include "swf/define/bitmap_character.h"
#include "swf/define/bitmap_info.h"
#include "swf/load/create_movie.h"
#include "swf/define/image.h"
#include "swf/define/morph.h"
#include "swf/load/movie_def_impl.h"
#include "swf/render/bitmap_info_ogl.h"
#include "swf/render/render_handler_ogl.h"
#include "swf/render/shape_display.h"
#include "swf/format/settings.h"
#include "swf/define/shape.h"
#include "swf/define/styles.h"
#include "swfbuild/Movie.h"

namespace swf {
namespace {

using gltest::near;
using gltest::readPixel;
using swfbuild::px;

// Maps a path to a movie's bytes. It is a function-local static, so load and memory_opener share
// one map; load always writes under the same name, so each load replaces the previous movie.
std::map<std::string, std::vector<uint8_t>>& movie_files() {
  static std::map<std::string, std::vector<uint8_t>> files;
  return files;
}

// Registered as the file opener in SetUp. It looks up the exact path and returns nullptr for any
// name not in the map. Otherwise it builds a memory file from the stored vector's size and data
// pointer.
base_file* memory_opener(const char* path) {
  auto it = movie_files().find(path);
  if (it == movie_files().end()) return nullptr;
  return new base_file(base_file::memory_buffer, int(it->second.size()), it->second.data());
}

// Loader images become engine textures wrapped by the handler.
class engine_bridge : public texture_bridge {
 public:
  // Uploads the decoded image into a direct texture, passing RGBA or not from the image type and
  // its pitch unchanged. It then wraps the texture through the process-wide handler, so
  // set_render_handler must already have run, as SetUp does before installing this bridge.
  bitmap_info* make_bitmap_from_image(const image::image_base& img) override {
    render::Texture* t = render::createDirectTexture();
    render::upload(t, img.width, img.height, img.data, img.type == image::RGBA, false, img.pitch);
    return get_render_handler()->make_bitmap_info(t);
  }
  // This and the next two lookups always return nullptr, so named, atlas and shared textures are
  // never found in these tests.
  bitmap_info* make_named_texture_bitmap(const char*) override { return nullptr; }
  bitmap_info* find_atlas_bitmap(const char*) override { return nullptr; }
  bitmap_info* shared_texture_bitmap(const char*) override { return nullptr; }
};

// A default-constructed transform, used as the default argument of draw_shape and where a test
// wants no colour change.
color_transform identity_cx() { return color_transform(); }

class SwfRenderGl : public ::testing::Test {
 protected:
  // Skips or fails when no offscreen context opens. Otherwise it creates the handler, makes it
  // process-wide, routes file opening to the in-memory map and installs the bridge. It then clears
  // the frame and begins a display, so each test starts drawing at once.
  void SetUp() override {
    if (!gltest::openDisplay()) PH_SKIP_OR_FAIL("no offscreen GL context available");
    m_handler.reset(static_cast<render_handler_ogl*>(create_render_handler_ogl()));
    set_render_handler(m_handler.get());
    register_file_opener_callback(memory_opener);
    set_texture_bridge(&m_bridge);
    render::clearFrame(false);
    // A 1024 x 768 pixel viewport showing twips 0..20480 by 0..15360, so 20 twips make one pixel;
    // for example twip 2000 lands on pixel 100.
    m_handler->begin_display(rgba(), 0, 0, 1024, 768, 0, 1024 * 20, 0, 768 * 20);
    m_began = true;
  }
  // Undoes SetUp in reverse. end_display runs only while m_began is set: it stays false when SetUp
  // skipped before beginning, and tests that end the display themselves clear it.
  void TearDown() override {
    if (m_began) m_handler->end_display();
    m_movie = nullptr;
    set_texture_bridge(nullptr);
    register_file_opener_callback(nullptr);
    set_render_handler(nullptr);
  }

  // The bytes are stored under the fixed name before create_movie opens that name, so the load
  // goes through memory_opener. A failing m.ok() only records a failure and loading still goes
  // ahead. The returned pointer stays owned by m_movie.
  movie_def_impl* load(swfbuild::Movie& m) {
    EXPECT_TRUE(m.ok()) << m.error();
    movie_files()["render_test.swf"] = m.bytes();
    m_movie = create_movie("render_test.swf");
    return m_movie.get();
  }
  // The cast is unchecked, so the id must name a shape definition; without a loaded movie the
  // result is nullptr.
  shape_character_def* shape(int id) {
    return m_movie ? static_cast<shape_character_def*>(m_movie->get_character_def(id)) : nullptr;
  }
  // Draws a loaded shape definition at identity.
  void draw_shape(int id, const color_transform& cx = identity_cx()) {
    shape_character_def* def = shape(id);
    // A failed assertion returns from this helper only; the calling test goes on and its pixel
    // checks then fail.
    ASSERT_NE(def, nullptr);
    display_shape(*def, matrix(), cx);
  }

  // Owned here, and the same pointer is also the process-wide handler until TearDown clears it.
  std::unique_ptr<render_handler_ogl> m_handler;
  engine_bridge m_bridge;
  // Keeps the loaded definitions alive for the whole test; TearDown drops it before the globals
  // are cleared.
  gc_ptr<movie_def_impl> m_movie;
  bool m_began = false;
};

// Defines the shape as character 1, the id every shape test draws.
swfbuild::Movie movie_with(const swfbuild::Shape& s) {
  swfbuild::Movie m;
  m.defineShape(1, s, 3);
  return m;
}

TEST_F(SwfRenderGl, SolidSquare) {
  swfbuild::Shape s;
  s.fill0(s.addFill(swfbuild::FillStyle::solid({255, 0, 0, 255}))).rectangle(px(100), px(100), px(100), px(100));
  swfbuild::Movie m = movie_with(s);
  load(m);
  draw_shape(1);
  EXPECT_TRUE(near(readPixel(150, 150), 255, 0, 0));
  // The square spans 100..200 px, so 101 lies just inside, 98 lies just left of it and 201 lies
  // just below it.
  EXPECT_TRUE(near(readPixel(101, 101), 255, 0, 0));
  EXPECT_TRUE(near(readPixel(98, 150), 0, 0, 0));
  EXPECT_TRUE(near(readPixel(150, 201), 0, 0, 0));
}

// Meshes with the same fill and matrix reach GL as one draw; a new fill or
// matrix submits what came before, so later meshes stay on top. The
// statistics still count every mesh.
TEST_F(SwfRenderGl, SameFillAndMatrixMeshesDrawOnceAndInOrder) {
  // Twips under the identity matrix at 20 twips per pixel, so 2000 is 100 px.
  const int16_t left[] = {0, 0, 2000, 0, 0, 2000};                  // 0..100 px
  const int16_t right[] = {4000, 0, 6000, 0, 4000, 2000};           // 200..300 px
  const int16_t across[] = {1000, 0, 5000, 0, 1000, 400};           // over both, 20 px high
  // The counters are cumulative over the process, so only the differences are checked.
  const long draws = render::submittedDraws();
  const int batches = render::batchCount();
  m_handler->set_matrix(matrix());
  m_handler->set_fill_color(0, rgba(255, 0, 0, 255));
  m_handler->draw_triangles(left, 3);
  m_handler->draw_triangles(right, 3);
  m_handler->set_fill_color(0, rgba(0, 255, 0, 255));
  m_handler->draw_triangles(across, 3);
  matrix down;
  // m[1][2] is the y translation in twips: 600 twips are 30 px.
  down.m[1][2] = 600;   // 30 px lower, same fill
  m_handler->set_matrix(down);
  m_handler->draw_triangles(across, 3);
  // The last mesh is still pending, so the display is ended before the counters are read. Clearing
  // m_began stops TearDown from ending it a second time.
  m_handler->end_display();
  m_began = false;
  // Four meshes are counted as batches but only three draws reach GL: left and right share the red
  // fill and identity matrix and merge, while the green mesh and its moved copy differ in fill or
  // matrix.
  EXPECT_EQ(render::submittedDraws() - draws, 3);
  EXPECT_EQ(render::batchCount() - batches, 4);
  EXPECT_TRUE(near(readPixel(10, 50), 255, 0, 0));
  EXPECT_TRUE(near(readPixel(60, 5), 0, 255, 0));    // green over the first red
  EXPECT_TRUE(near(readPixel(205, 2), 0, 255, 0));
  EXPECT_TRUE(near(readPixel(60, 35), 0, 255, 0));   // the moved copy
  // The moved green triangle narrows to the right: at x 205 its slanted edge is at y 34.5, so y 40
  // still shows the red right triangle.
  EXPECT_TRUE(near(readPixel(205, 40), 255, 0, 0));
}

TEST_F(SwfRenderGl, ShapeWithAHole) {
  swfbuild::Shape s;
  s.fill0(s.addFill(swfbuild::FillStyle::solid({0, 255, 0, 255})));
  s.rectangle(px(100), px(100), px(200), px(200)).rectangle(px(150), px(150), px(100), px(100));
  swfbuild::Movie m = movie_with(s);
  load(m);
  draw_shape(1);
  EXPECT_TRUE(near(readPixel(120, 200), 0, 255, 0));
  EXPECT_TRUE(near(readPixel(200, 200), 0, 0, 0));   // the hole
  EXPECT_TRUE(near(readPixel(280, 280), 0, 255, 0));
}

// A 200 x 100 px rectangle at (100, 100) with a gradient whose square
// (-16384..16384) is mapped onto it.
swfbuild::Movie gradient_movie(bool radial) {
  // The gradient square is 32768 units wide, so this scale stretches it to 200 px, centred on the
  // rectangle at (200, 150) px. The linear ramp then runs from red at x 100 to blue at x 300, with
  // 128, 0, 128 at x 200.
  const double scale = px(200) / 32768.0;
  swfbuild::Matrix gm = swfbuild::Matrix::scale(scale, scale).then(swfbuild::Matrix::translate(px(200), px(150)));
  std::vector<swfbuild::GradientStop> stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
  swfbuild::Shape s;
  s.fill0(s.addFill(radial ? swfbuild::FillStyle::radial(gm, stops) : swfbuild::FillStyle::linear(gm, stops)));
  s.rectangle(px(100), px(100), px(200), px(100));
  return movie_with(s);
}

TEST_F(SwfRenderGl, LinearGradientRunsAcrossTheShape) {
  swfbuild::Movie m = gradient_movie(false);
  load(m);
  draw_shape(1);
  EXPECT_TRUE(near(readPixel(102, 150), 255, 0, 0, 40));
  EXPECT_TRUE(near(readPixel(200, 150), 128, 0, 128, 40));
  EXPECT_TRUE(near(readPixel(297, 150), 0, 0, 255, 40));
}

TEST_F(SwfRenderGl, RadialGradientGrowsFromTheCentre) {
  swfbuild::Movie m = gradient_movie(true);
  load(m);
  draw_shape(1);
  EXPECT_TRUE(near(readPixel(200, 150), 255, 0, 0, 40));
  // The corner lies about 109 px from the centre (98 px across, 48 px down), past the 100 px
  // radius, so it takes the last stop.
  EXPECT_TRUE(near(readPixel(102, 102), 0, 0, 255, 40));   // beyond the gradient's radius
}

// A 2 x 2 bitmap (red, green / blue, white) stretched to 100 x 100 px.
swfbuild::Movie bitmap_movie(bool two_by_two) {
  swfbuild::Movie m;
  // Pixels in row order: red, green on the top row, blue, white below; otherwise one white pixel.
  std::vector<uint8_t> rgba = two_by_two
      ? std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}
      : std::vector<uint8_t>{255, 255, 255, 255};
  const int side = two_by_two ? 2 : 1;
  m.defineBitsLossless2(2, swfbuild::LosslessImage::fromRgba(uint16_t(side), uint16_t(side), rgba, true));
  // Each bitmap pixel covers 100 / side px, so in the 2 x 2 case each one is 50 px (1000 twips).
  const double scale = px(100) / double(side);
  swfbuild::Matrix bm = swfbuild::Matrix::scale(scale, scale).then(swfbuild::Matrix::translate(px(100), px(100)));
  swfbuild::Shape s;
  s.fill0(s.addFill(swfbuild::FillStyle::bitmap(2, bm, true, false))).rectangle(px(100), px(100), px(100), px(100));
  m.defineShape(1, s, 3);
  return m;
}

TEST_F(SwfRenderGl, BitmapFillMapsTheImageOntoTheShape) {
  swfbuild::Movie m = bitmap_movie(true);
  load(m);
  // The loader moves bitmap-fill translations by the bitmap's declared
  // (atlas) size; this test is about texture-coordinate generation, so it
  // sets the plain twips-to-bitmap-pixels matrix itself.
  fill_style& fs = const_cast<fill_style&>(shape(1)->get_fill_styles()[0]);
  // The matrix maps twips straight to bitmap pixels: divide by 1000 twips, then subtract 2. Twip
  // 2000 (100 px) gives 0 and twip 2500 (125 px) gives 0.5, the centre of the first column.
  fs.m_bitmap_matrix = matrix();
  fs.m_bitmap_matrix.m[0][0] = fs.m_bitmap_matrix.m[1][1] = 1.0f / px(50);
  fs.m_bitmap_matrix.m[0][2] = fs.m_bitmap_matrix.m[1][2] = -2;
  draw_shape(1);
  EXPECT_TRUE(near(readPixel(125, 125), 255, 0, 0));
  EXPECT_TRUE(near(readPixel(175, 125), 0, 255, 0));
  EXPECT_TRUE(near(readPixel(125, 175), 0, 0, 255));
  EXPECT_TRUE(near(readPixel(175, 175), 255, 255, 255));
  // 210 px is past the shape's right edge at 200 px.
  EXPECT_TRUE(near(readPixel(210, 150), 0, 0, 0));
}

TEST_F(SwfRenderGl, BitmapCharacterIsDrawnAsATexturedQuad) {
  swfbuild::Movie m = bitmap_movie(true);
  load(m);
  bitmap_character_def* bc = m_movie->get_bitmap_character(2);
  ASSERT_NE(bc, nullptr);
  matrix world;
  world.m[0][0] = world.m[1][1] = 50;   // 2 x 2 pixels become 100 x 100
  world.m[0][2] = px(300), world.m[1][2] = px(100);
  color_transform cx;
  // A zero green multiplier keeps red pixels red and turns the white one magenta, which is what
  // 375, 175 checks.
  cx.m[1][0] = 0;   // no green
  EXPECT_TRUE(display_character_def(bc, world, cx, 0, 1));
  EXPECT_TRUE(near(readPixel(325, 125), 255, 0, 0));
  EXPECT_TRUE(near(readPixel(375, 175), 255, 0, 255));
  EXPECT_TRUE(near(readPixel(410, 150), 0, 0, 0));
  // A null definition draws nothing and returns false.
  EXPECT_FALSE(display_character_def(nullptr, world, cx, 0, 1));
}

// The red addend, the expected batch count for one draw, and the expected red level at the centre.
struct additive_case {
  float red_addend;
  int batches;
  int red;
};

TEST_F(SwfRenderGl, BitmapFillColourTransformAddsInASecondPass) {
  swfbuild::Movie m = bitmap_movie(false);
  load(m);
  // The white pixel scaled by 0.5 gives 127. An addend of 100 raises red to 227 and needs a second
  // pass, so there are 2 batches; an addend of 1 leaves 127 and takes 1 batch.
  for (const additive_case& c : {additive_case{100, 2, 227}, additive_case{1, 1, 127}}) {
    // Cleared for each case so the second case never reads the first case's pixels.
    render::clearFrame(false);
    color_transform cx;
    for (int ch = 0; ch < 3; ++ch) cx.m[ch][0] = 0.5f;
    cx.m[0][1] = c.red_addend;
    const int before = render::batchCount();
    draw_shape(1, cx);
    EXPECT_EQ(render::batchCount() - before, c.batches) << c.red_addend;
    EXPECT_TRUE(near(readPixel(150, 150), c.red, 127, 127)) << c.red_addend;
  }
}

TEST_F(SwfRenderGl, MorphFollowsTheRatio) {
  swfbuild::MorphShape ms;
  int f = ms.addFill({swfbuild::FillStyle::solid({255, 0, 0, 255}), swfbuild::FillStyle::solid({0, 0, 255, 255})});
  ms.start().fill0(f).rectangle(px(100), px(400), px(100), px(100));
  ms.end().rectangle(px(300), px(400), px(100), px(100));
  swfbuild::Movie m;
  m.defineMorphShape(1, ms);
  load(m);
  // Unchecked cast; character 1 is the only definition in this movie.
  auto* def = static_cast<morph2_character_def*>(m_movie->get_character_def(1));
  ASSERT_NE(def, nullptr);
  struct {
    float ratio;
    int inside_x, r, b;
  } cases[] = {{0, 150, 255, 0}, {0.5f, 250, 128, 127}, {1, 350, 0, 255}};
  for (const auto& c : cases) {
    render::clearFrame(false);
    display_morph(*def, c.ratio, matrix(), identity_cx(), 1.0f);
    EXPECT_TRUE(near(readPixel(c.inside_x, 450), c.r, 0, c.b, 2)) << c.ratio;
    // For each ratio the chosen x is outside the square: 350 for the start position and 150
    // otherwise.
    int outside = c.inside_x == 150 ? 350 : 150;
    EXPECT_TRUE(near(readPixel(outside, 450), 0, 0, 0)) << c.ratio;
  }
}

TEST_F(SwfRenderGl, MaskLimitsDrawingAndShowsInTheStencil) {
  swfbuild::Shape mask, big;
  mask.fill0(mask.addFill(swfbuild::FillStyle::solid({255, 255, 255, 255}))).rectangle(px(100), px(100), px(100), px(100));
  big.fill0(big.addFill(swfbuild::FillStyle::solid({0, 255, 0, 255}))).rectangle(px(50), px(50), px(400), px(400));
  swfbuild::Movie m;
  m.defineShape(1, mask, 3).defineShape(2, big, 3);
  load(m);
  // The order matters: push_mask, then draw the mask shape, then apply_mask before the content,
  // and pop_mask only after it.
  m_handler->push_mask();
  draw_shape(1);
  m_handler->apply_mask();
  draw_shape(2);
  // Read as x 140..160 and y 140..160 px, well inside the 100..200 px mask.
  EXPECT_TRUE(m_handler->stencil_contains(rect(140, 160, 140, 160), 1));
  EXPECT_FALSE(m_handler->stencil_contains(rect(300, 320, 300, 320), 1));
  EXPECT_FALSE(m_handler->stencil_contains(rect(-5, 10, 140, 160), 1));     // not inside the viewport
  EXPECT_FALSE(m_handler->stencil_contains(rect(150, 150, 140, 160), 1));   // empty
  m_handler->pop_mask();
  EXPECT_TRUE(near(readPixel(150, 150), 0, 255, 0));
  EXPECT_TRUE(near(readPixel(300, 300), 0, 0, 0));
}

TEST_F(SwfRenderGl, LineStripHasTheScaledWidthAndRestoresGlState) {
  m_handler->set_matrix(matrix());
  m_handler->set_color_transform(identity_cx());
  m_handler->set_line_color(rgba(255, 0, 0, 255));
  // 100 twips is 5 px. The strip runs along y 12000 twips (600 px) from x 100 to 400 px, so y 610
  // lies outside it.
  m_handler->set_line_width(100);   // 5 px
  const int16_t pts[] = {2000, 12000, 8000, 12000};
  m_handler->draw_line_strip(pts, 2);
  EXPECT_TRUE(near(readPixel(250, 600), 255, 0, 0));
  EXPECT_TRUE(near(readPixel(250, 610), 0, 0, 0));
  // Drawing the strip must leave GL's line width and point size back at 1.
  GLfloat line_width = 0, point_size = 0;
  glGetFloatv(GL_LINE_WIDTH, &line_width);
  glGetFloatv(GL_POINT_SIZE, &point_size);
  EXPECT_EQ(line_width, 1.0f);
  EXPECT_EQ(point_size, 1.0f);
}

TEST_F(SwfRenderGl, DrawBitmapWithARotationDrawsAParallelogram) {
  render::Texture* t = render::createDirectTexture();
  const uint8_t white[4] = {255, 255, 255, 255};
  render::upload(t, 1, 1, white, true, true, 4);
  gc_ptr<bitmap_info> bi = m_handler->make_bitmap_info(t);
  matrix m;
  // A 45 degree rotation plus a 10000, 6000 twip (500, 300 px) translation. The 100 px square's
  // corners land at (500, 300), (570.7, 370.7) and (429.3, 370.7), and the fourth at (500, 441.4).
  const float c = std::cos(3.14159265f / 4), s = std::sin(3.14159265f / 4);
  m.m[0][0] = c, m.m[0][1] = -s, m.m[0][2] = 10000;
  m.m[1][0] = s, m.m[1][1] = c, m.m[1][2] = 6000;
  m_handler->draw_bitmap(m, bi.get(), rect(0, 2000, 0, 2000), rect(0, 1, 0, 1), rgba(255, 255, 255, 255));
  EXPECT_TRUE(near(readPixel(500, 370), 255, 255, 255));
  EXPECT_TRUE(near(readPixel(500, 436), 255, 255, 255));   // near the fourth corner p1 + p2 - p0
  EXPECT_TRUE(near(readPixel(560, 310), 0, 0, 0));          // inside the bound, outside the shape
}

// State kept by the handler, no drawing involved.
TEST(SwfRenderHandlerState, BitmapFillTakesColourAndPassFromTheTransform) {
  std::unique_ptr<render_handler_ogl> h(static_cast<render_handler_ogl*>(create_render_handler_ogl()));
  // A fresh handler holds side 0 disabled.
  EXPECT_EQ(h->fill_style_record(0).m_mode, render_handler_ogl::style::DISABLED);
  color_transform cx;
  // Red is halved and gets 100 added, green's multiplier of 2 must come back as 1, and the alpha
  // addend NaN must come back as 0.
  cx.m[0][0] = 0.5f, cx.m[0][1] = 100;
  cx.m[1][0] = 2.0f;                  // clamped to 1
  cx.m[3][1] = std::nanf("");         // becomes 0
  h->set_color_transform(cx);
  // No bitmap is needed to record the style. The clamp flag selects BITMAP_CLAMP, and the colour
  // is the multipliers scaled to 255: 0.5 gives 127 and the clamped 1 gives 255.
  h->set_fill_bitmap(0, nullptr, matrix(), true);
  const auto& st = h->fill_style_record(0);
  EXPECT_EQ(st.m_mode, render_handler_ogl::style::BITMAP_CLAMP);
  EXPECT_EQ(st.m_color, rgba(127, 255, 255, 255));
  EXPECT_TRUE(st.m_has_nonzero_bitmap_additive_color);
  EXPECT_EQ(st.m_bitmap_color_transform.m[1][0], 1.0f);
  EXPECT_EQ(st.m_bitmap_color_transform.m[3][1], 0.0f);
  cx.m[0][1] = 1;   // an addend of exactly 1 adds nothing visible
  h->set_color_transform(cx);
  h->set_fill_bitmap(1, nullptr, matrix(), false);
  EXPECT_EQ(h->fill_style_record(1).m_mode, render_handler_ogl::style::BITMAP_WRAP);
  EXPECT_FALSE(h->fill_style_record(1).m_has_nonzero_bitmap_additive_color);
  h->disable_fill(1);
  EXPECT_EQ(h->fill_style_record(1).m_mode, render_handler_ogl::style::DISABLED);
  // Only sides 0 and 1 exist; the call must simply return.
  h->set_fill_color(7, rgba());   // no such side: ignored
}

TEST(SwfRenderHandlerState, FillColourIsTransformedWhenSet) {
  std::unique_ptr<render_handler_ogl> h(static_cast<render_handler_ogl*>(create_render_handler_ogl()));
  color_transform cx;
  // The transform applies when the colour is set: red 200 × 0.5 = 100, green stays 10, and blue 20
  // + 300 is held at 255.
  cx.m[0][0] = 0.5f, cx.m[2][1] = 300;
  h->set_color_transform(cx);
  h->set_fill_color(0, rgba(200, 10, 20, 255));
  EXPECT_EQ(h->fill_style_record(0).m_color, rgba(100, 10, 255, 255));
}

TEST(SwfRenderHandlerState, RectOnStageIncludesTouchingEdges) {
  std::unique_ptr<render_handler_ogl> h(static_cast<render_handler_ogl*>(create_render_handler_ogl()));
  // Without begin_display the stage is 0 x 0.
  struct {
    rect r;
    bool on;
  } cases[] = {{rect(-10, 0, -10, 0), true}, {rect(-10, -0.5f, 0, 5), false}, {rect(0, 5, 0.5f, 5), false}};
  for (const auto& c : cases) EXPECT_EQ(h->rect_on_stage(c.r), c.on);
}

TEST(SwfRenderHandlerState, DynamicBitmapsFollowTheirTexturesSize) {
  std::unique_ptr<render_handler> h(create_render_handler_ogl());
  render::Texture* t = render::createDirectTexture();   // not on the GPU: binding does nothing
  t->width = 64;
  t->height = 32;
  gc_ptr<bitmap_info> bi = h->make_bitmap_info(t);   // takes over the reference
  EXPECT_EQ(bi->get_width(), 64);
  // A bitmap that is not dynamic keeps the width taken at creation; once dynamic it reads the
  // texture's current width.
  t->width = 128;
  EXPECT_EQ(bi->get_width(), 64);
  bi->set_dynamic(true);
  EXPECT_EQ(bi->get_width(), 128);
  EXPECT_EQ(bi->get_height(), 32);
  EXPECT_EQ(bi->get_data(), nullptr);
  // The declared size is kept apart from the texture size and changes neither.
  bi->set_declared_size(10, 20);
  EXPECT_EQ(bi->get_declared_width(), 10);
  EXPECT_EQ(bi->get_declared_height(), 20);
  // A null texture gives a bitmap of width 0.
  gc_ptr<bitmap_info> empty = h->make_bitmap_info(nullptr);
  EXPECT_EQ(empty->get_width(), 0);
  empty->bind();   // nothing to bind
}

TEST(SwfRenderHandlerState, HandlerIsProcessWide) {
  // Holds only while every earlier test has cleared the handler, as SwfRenderGl's TearDown does.
  EXPECT_EQ(get_render_handler(), nullptr);
  std::unique_ptr<render_handler> h(create_render_handler_ogl());
  set_render_handler(h.get());
  EXPECT_EQ(get_render_handler(), h.get());
  set_render_handler(nullptr);
}

}  // namespace
}  // namespace swf
