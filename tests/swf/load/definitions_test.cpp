// Character definitions read from built movies.
#include <cmath>
#include <memory>

#include "movie_fixture.h"
#include "swf/define/bitmap_character.h"
#include "swf/define/button.h"
#include "swf/define/morph.h"
#include "swf/define/shape.h"
#include "swf/define/text.h"

namespace swf::test {
namespace {

using namespace swfbuild;

// Hand-builds a DefineShape-family tag so the fill-count byte can be set directly: id 1, an empty
// RECT, the count byte, then, for codes other than 2, a 16-bit count when that byte is 0xFF. Style
// i is four bytes, solid with red i, so the last style's red tells how many styles were read; no
// line styles, zero index bits and an end record close the body.
bytes solid_fill_styles_tag(int tag_code, int count_byte, int styles) {
  bytes body = {1, 0, 0x00};          // id 1, empty RECT
  body.push_back(uint8_t(count_byte));
  // Code 2 has no extended count, so 0xFF there is itself the count and nothing extra is written.
  if (tag_code != 2 && count_byte == 0xFF) {
    body.push_back(uint8_t(styles));
    body.push_back(uint8_t(styles >> 8));
  }
  for (int i = 0; i < styles; ++i) body.insert(body.end(), {0x00, uint8_t(i), 0, 0});
  body.insert(body.end(), {0x00, 0x00, 0x00});   // no line styles, bit counts, end record
  return raw_tag(tag_code, body, true);
}

TEST_F(LoaderTest, FillStyleCount255DependsOnTheShapeVersion) {
  // For code 2, 0xFF reads as 255 styles; for code 22 it announces a 16-bit count, here 3, so the
  // last reds are 254 and 2.
  struct { int code; int styles; } cases[] = {{2, 255}, {22, 3}};
  for (auto c : cases) {
    // The second tag is an empty End tag closing the movie.
    gc_ptr<movie_def_impl> m = load(raw_movie({solid_fill_styles_tag(c.code, 0xFF, c.styles), raw_tag(0, {})}));
    auto* shape = dynamic_cast<shape_character_def*>(m->get_character_def(1));
    ASSERT_NE(shape, nullptr) << c.code;
    EXPECT_EQ(shape->get_fill_styles().size(), c.styles) << c.code;
    EXPECT_EQ(shape->get_fill_styles().back().m_color.r, uint8_t(c.styles - 1)) << c.code;
  }
}

TEST_F(LoaderTest, NewStylesOffsetTheIndicesThatFollow) {
  Shape s;
  int red = s.addFill(FillStyle::solid({255, 0, 0}));
  // The green style is never drawn but still counts: after newStyles the blue fill is local index
  // 1, yet the loader stores it at 3, after the two earlier fills.
  s.addFill(FillStyle::solid({0, 255, 0}));
  s.fill0(red).rectangle(0, 0, 100, 100);
  s.newStyles();
  int blue = s.addFill(FillStyle::solid({0, 0, 255}));
  int thin = s.addLine(LineStyle::solid(20, {9, 9, 9}));
  s.fill1(blue).line(thin).rectangle(200, 0, 100, 100);
  Movie movie;
  // Version 2 is needed for the shape to carry a new-styles record.
  movie.defineShape(1, s, 2).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  auto* shape = static_cast<shape_character_def*>(m->get_character_def(1));
  ASSERT_EQ(shape->get_fill_styles().size(), 3);
  const array<path>& paths = shape->get_paths();
  // A path with m_new_shape marks where the second style list starts; last ends up as the final
  // real path, the blue rectangle.
  int separators = 0;
  const path* last = nullptr;
  for (const path& p : paths) {
    if (p.m_new_shape) ++separators;
    else last = &p;
  }
  EXPECT_EQ(separators, 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->m_fill1, 3);   // the first new style, after the two old ones
  EXPECT_EQ(shape->get_fill_styles()[last->m_fill1 - 1].m_color, rgba(0, 0, 255, 255));
  // No line styles existed before the new list, so thin keeps index 1.
  EXPECT_EQ(last->m_line, 1);
  EXPECT_TRUE(logged("  shape_character read: more fill styles"));
}

TEST_F(LoaderTest, ShapePointTest) {
  Shape s;
  int f = s.addFill(FillStyle::solid({255, 0, 0}));
  s.fill0(f).rectangle(0, 0, 1000, 1000);
  s.fill0(f).moveTo(2000, 0).curveTo(3000, 1000, 2000, 2000).lineTo(2000, 0);
  Movie movie;
  movie.defineShape(1, s).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  character_def* shape = m->get_character_def(1);
  // The second subpath is a quadratic curve with control (3000, 1000) along which y = 2000t, so at
  // y = 1000 (t = 0.5) its edge is x = 2500 and at y = 200 (t = 0.1) it is 2180; hence 2300,1000
  // is inside and 2600,200 outside, while 1500,500 lies between the two shapes and -10,500 left of
  // the square.
  struct { float x, y; bool hit; } cases[] = {
      {500, 500, true}, {1500, 500, false}, {-10, 500, false}, {2300, 1000, true}, {2600, 200, false}};
  for (auto c : cases) EXPECT_EQ(shape->point_test_local(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(LoaderTest, LosslessFormat5DividesColoursByAlpha) {
  LosslessImage img;
  img.format = 5;
  img.width = 2;
  img.height = 1;
  // Format 5 stores premultiplied colours; the second pixel has alpha 0 and comes back as all
  // zeros instead of being divided.
  img.data = {128, 64, 32, 16, 0, 50, 60, 70};   // A R G B
  Movie movie;
  movie.defineBitsLossless2(4, img).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  bitmap_character_def* ch = m->get_bitmap_character(4);
  ASSERT_NE(ch, nullptr);
  auto* bi = static_cast<recorded_bitmap*>(ch->get_bitmap_info());
  ASSERT_EQ(bi->m_pixels.size(), 8u);
  // B G R A: 16 / (128/255) = 31.87, 32 -> 63.75, 64 -> 127.5.
  EXPECT_EQ(bi->m_pixels, (bytes{31, 63, 127, 128, 0, 0, 0, 0}));
  // Two pixels wide at 20 twips each gives a bound of 40.
  EXPECT_EQ(ch->get_bound().x_max, 40.0f);
}

TEST_F(LoaderTest, LosslessRgbFormats) {
  // In the colour table case the data holds two RGB entries and then index 1, so the pixel is the
  // second entry, 40, 50, 60; the 32-bit case drops the leading byte of 0, 7, 8, 9. All three
  // formats must yield an RGB image.
  struct {
    const char* name;
    LosslessImage img;
    bytes first_pixel;
  } cases[] = {
      {"colour table", {3, 1, 1, 1, {10, 20, 30, 40, 50, 60, 1, 0, 0, 0}}, {40, 50, 60}},
      {"5-6-5 words", {4, 1, 1, 0, {0x1F, 0xF8, 0, 0}}, {248, 0, 248}},
      {"32-bit", {5, 1, 1, 0, {0, 7, 8, 9}}, {7, 8, 9}},
  };
  int id = 1;
  for (auto& c : cases) {
    Movie movie;
    movie.defineBitsLossless(uint16_t(id), c.img).showFrame();
    gc_ptr<movie_def_impl> m = load(movie);
    auto* bi = static_cast<recorded_bitmap*>(m->get_bitmap_character(id)->get_bitmap_info());
    ASSERT_GE(bi->m_pixels.size(), 3u) << c.name;
    EXPECT_EQ(bytes(bi->m_pixels.begin(), bi->m_pixels.begin() + 3), c.first_pixel) << c.name;
    EXPECT_EQ(bi->m_image_type, image::RGB) << c.name;
    ++id;
  }
}

TEST_F(LoaderTest, JpegBitmapsAllShowThePlaceholder) {
  Movie movie;
  // The three JPEG tag kinds, sharing one tables tag, each get a bitmap named use_png_yo.dds
  // instead of decoded pixels, and both missing-library messages are logged.
  movie.jpegTables({0xFF, 0xD8}).defineBits(1, {0xFF, 0xD9}).defineBitsJpeg2(2, {0xFF, 0xD8, 0xFF, 0xD9});
  movie.defineBitsJpeg3(3, {0xFF, 0xD8, 0xFF, 0xD9}, {}).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  for (int id = 1; id <= 3; ++id) {
    auto* bi = static_cast<recorded_bitmap*>(m->get_bitmap_character(id)->get_bitmap_info());
    EXPECT_EQ(bi->m_texture_name, "use_png_yo.dds") << id;
  }
  EXPECT_TRUE(logged_error("the player is not linked to jpeglib -- can't load jpeg image data!"));
  EXPECT_TRUE(logged_error("the player is not linked to jpeglib/zlib -- can't load jpeg/zipped image data!"));
}

TEST_F(LoaderTest, RadialGradientBitmap) {
  Shape s;
  // Records at ratios 0 and 255; the fill's own colour is taken from the first record, red.
  s.fill0(s.addFill(FillStyle::radial(Matrix::scale(0.05, 0.05),
                                      {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}})))
      .rectangle(0, 0, 100, 100);
  Movie movie;
  movie.defineShape(1, s, 3).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  auto* shape = static_cast<shape_character_def*>(m->get_character_def(1));
  const fill_style& fs = shape->get_fill_styles()[0];
  EXPECT_EQ(fs.m_type, FILL_RADIAL_GRADIENT);
  EXPECT_EQ(fs.m_color, rgba(255, 0, 0, 255));
  // Loading renders the gradient into one bitmap, 64 pixels wide, held by the movie.
  ASSERT_EQ(m->get_bitmap_info_count(), 1);
  auto* bi = static_cast<recorded_bitmap*>(m->get_bitmap_info(0));
  ASSERT_EQ(bi->m_width, 64);
  // The corner lies beyond the unit circle: the last colour, as B G R A.
  EXPECT_EQ(bytes(bi->m_pixels.begin(), bi->m_pixels.begin() + 4), (bytes{255, 0, 0, 128}));
  // The gradient square maps onto the 64 x 64 bitmap: the shape origin is
  // the bitmap centre.
  point centre = fs.m_gradient_matrix.transform(point(0, 0));
  EXPECT_NEAR(centre.x, 32.0f, 1e-3);
  EXPECT_NEAR(centre.y, 32.0f, 1e-3);
}

TEST_F(LoaderTest, GradientColourBetweenRecords) {
  fill_style fs;
  fs.m_type = FILL_LINEAR_GRADIENT;
  fs.m_gradients.resize(3);
  fs.m_gradients[0] = {50, rgba(0, 0, 0, 255)};
  fs.m_gradients[1] = {150, rgba(200, 100, 0, 255)};
  fs.m_gradients[2] = {150, rgba(9, 9, 9, 9)};
  // Below the first ratio 50 the first colour holds; at 100, halfway from 50 to 150, each channel
  // is halfway to 200, 100, 0.
  EXPECT_EQ(fs.sample_gradient(10), rgba(0, 0, 0, 255));
  EXPECT_EQ(fs.sample_gradient(100), rgba(100, 50, 0, 255));
  // At 150 two records share the ratio and the earlier one wins; past it the last record holds.
  EXPECT_EQ(fs.sample_gradient(150), rgba(200, 100, 0, 255));
  EXPECT_EQ(fs.sample_gradient(200), rgba(9, 9, 9, 9));
  // The caller owns the image, hence the unique_ptr; pixel 100 carries the same red, 100, as
  // sample_gradient(100).
  std::unique_ptr<image::image_base> img(fs.create_gradient_image());
  EXPECT_EQ(img->width, 256);
  EXPECT_EQ(img->scanline(0)[4 * 100 + 2], 100);   // red of pixel 100
}

// The last ramp entry pads the area past the gradient's end, where the last
// record holds, also when several records share ratio 255.
TEST_F(LoaderTest, GradientEndRepeatedAt255PadsWithTheLastRecord) {
  fill_style fs;
  fs.m_type = FILL_LINEAR_GRADIENT;
  fs.m_gradients.resize(3);
  fs.m_gradients[0] = {0, rgba(0, 0, 0, 255)};
  fs.m_gradients[1] = {255, rgba(200, 100, 0, 255)};
  fs.m_gradients[2] = {255, rgba(9, 9, 9, 255)};
  // 254/255 of the way to 200 and 100 gives 199.2 and 99.6, stored as 199 and 99.
  EXPECT_EQ(fs.sample_gradient(254), rgba(199, 99, 0, 255));
  // At 255 the last record wins, unlike the shared ratio 150 in the previous test where the first
  // did.
  EXPECT_EQ(fs.sample_gradient(255), rgba(9, 9, 9, 255));
}

TEST_F(LoaderTest, MorphPathsAreFilledOnTheOppositeSide) {
  MorphShape morph;
  int f = morph.addFill({FillStyle::solid({255, 0, 0, 255}), FillStyle::solid({0, 0, 255, 255})});
  // Start and end differ in colour, red to blue, and in line width, 20 to 41, so the halfway shape
  // shows interpolation of each.
  int l = morph.addLine({LineStyle::solid(20, {0, 0, 0, 255}), LineStyle::solid(41, {0, 0, 0, 255})});
  morph.start().fill0(f).line(l).rectangle(0, 0, 100, 100);
  morph.end().rectangle(0, 0, 300, 300);
  Movie movie;
  movie.defineMorphShape(1, morph).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  auto* def = dynamic_cast<morph2_character_def*>(m->get_character_def(1));
  ASSERT_NE(def, nullptr);
  const path& start = def->get_start_shape()->get_paths()[0];
  // The start shape keeps the sides as written: fill0 1, fill1 0.
  EXPECT_EQ(start.m_fill0, 1);
  EXPECT_EQ(start.m_fill1, 0);
  const shape_character_def* half = def->get_shape_at(0.5f);
  const path& p = half->get_paths()[0];
  // The interpolated shape swaps the sides: fill1 takes the style and fill0 is empty.
  EXPECT_EQ(p.m_fill0, 0);
  EXPECT_EQ(p.m_fill1, 1);
  // 255 x 0.5 = 127.5 per channel comes out as 127, while the width below rounds up.
  EXPECT_EQ(half->get_fill_styles()[0].m_color, rgba(127, 0, 127, 255));
  EXPECT_EQ(half->get_line_styles()[0].m_width, 31);   // 30.5 rounds to nearest
  // Edge 1's anchor sits at 200, halfway between the start's 100 and the end's 300.
  EXPECT_FLOAT_EQ(p.m_edges[1].m_ax, 200.0f);
  EXPECT_FLOAT_EQ(half->get_bound().x_max, def->get_start_shape()->get_bound().x_max * 0.5f +
                                                  def->get_end_shape()->get_bound().x_max * 0.5f);
}

TEST_F(LoaderTest, EditTextAndCsmTextSettings) {
  EditText t;
  t.bounds = Rect::fromXYWH(0, 0, 2000, 400);
  t.text = "hello";
  t.variable = "score";
  t.fontId = 3;
  t.fontHeight = 300;
  t.color = Rgba{1, 2, 3, 4};
  t.maxLength = 12;
  // Alignment 2 reads back as ALIGN_CENTER and the indent -5 keeps its sign.
  t.layout = TextLayout{2, 10, 20, -5, 7};
  t.border = true;
  t.html = true;
  t.multiline = true;
  Movie movie;
  movie.defineEditText(5, t);
  // CSMTextSettings: id 5, flash type 1, grid fit 2, thickness 1.5, sharpness -2.
  movie.tag(74, {5, 0, 0x50, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x00});
  // A second CSMTextSettings names id 99, which has no definition: the loader logs an error naming
  // define_font_alignzones and carries on.
  movie.tag(74, {99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  movie.showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  auto* def = dynamic_cast<edit_text_character_def*>(m->get_character_def(5));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->m_default_text, "hello");
  EXPECT_EQ(def->m_default_name, "score");
  EXPECT_EQ(def->m_font_id, 3);
  EXPECT_FLOAT_EQ(def->m_text_height, 300);
  EXPECT_EQ(def->m_color, rgba(1, 2, 3, 4));
  EXPECT_EQ(def->m_max_length, 12);
  EXPECT_EQ(def->m_alignment, edit_text_character_def::ALIGN_CENTER);
  EXPECT_FLOAT_EQ(def->m_indent, -5);
  EXPECT_TRUE(def->m_border && def->m_html && def->m_multiline);
  // Password was never set, so only the three chosen flags come back true.
  EXPECT_FALSE(def->m_password);
  EXPECT_TRUE(def->m_csm.m_use_flashtype);
  EXPECT_EQ(def->m_csm.m_grid_fit, 2);
  EXPECT_FLOAT_EQ(def->m_csm.m_thickness, 1.5f);
  EXPECT_FLOAT_EQ(def->m_csm.m_sharpness, -2.0f);
  EXPECT_TRUE(logged_error("define_font_alignzones: can't find font w/ id 99"));
}

TEST_F(LoaderTest, ButtonsWithConditionActions) {
  Button b;
  ButtonRecord r;
  // Up and hit-test only, so the over state must stay false.
  r.states = StateUp | StateHitTest;
  r.character = 1;
  r.depth = 2;
  r.cxform = ColorTransform::multiply(0.5, 1, 1);
  b.records.push_back(r);
  b.trackAsMenu = true;
  b.actions.push_back({CondOverDownToOverUp, {0x07, 0x00}});
  b.actions.push_back({CondIdleToOverUp, {0x06, 0x07, 0x00}});
  Movie movie;
  // The same record and two conditional actions feed both tag kinds; DefineButton2 keeps both
  // actions, while DefineButton ends with one, under the over-down-to-over-up condition.
  movie.defineButton2(8, b).defineButton(9, b).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  auto* two = dynamic_cast<button_character_definition*>(m->get_character_def(8));
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->m_menu);
  ASSERT_EQ(two->m_button_records.size(), 1);
  EXPECT_TRUE(two->m_button_records[0].m_up && two->m_button_records[0].m_hit_test);
  EXPECT_FALSE(two->m_button_records[0].m_over);
  EXPECT_FLOAT_EQ(two->m_button_records[0].m_button_cxform.m[0][0], 0.5f);
  ASSERT_EQ(two->m_button_actions.size(), 2);
  EXPECT_EQ(two->m_button_actions[1].m_conditions, button_action::IDLE_TO_OVER_UP);
  // The three-byte block of the second entry reads as two actions.
  EXPECT_EQ(two->m_button_actions[1].m_buf->action_count(), 2);
  auto* one = dynamic_cast<button_character_definition*>(m->get_character_def(9));
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->m_button_actions.size(), 1);
  EXPECT_EQ(one->m_button_actions[0].m_conditions, button_action::OVER_DOWN_TO_OVER_UP);
}

TEST_F(LoaderTest, StaticTextKeepsBoundAndMatrix) {
  // Hand-built DefineText body so the matrix and text record bytes are exact; most record fields
  // are checked through the loader's log lines rather than stored fields.
  bytes body = {4, 0, 0x00};                       // id, empty RECT
  body.insert(body.end(), {0x00});                 // identity MATRIX (no scale/rotate, 0 bits)
  body.insert(body.end(), {8, 8});                 // glyph and advance bits
  body.insert(body.end(), {0x8D, 2, 0, 255, 0, 0, 10, 0, 240, 0});   // font, colour, x, height
  body.insert(body.end(), {1, 0xAB, 0});           // one glyph, then the end
  gc_ptr<movie_def_impl> m = load(raw_movie({raw_tag(11, body), raw_tag(0, {})}));
  auto* def = dynamic_cast<text_character_def*>(m->get_character_def(4));
  ASSERT_NE(def, nullptr);
  EXPECT_TRUE(def->m_matrix.is_identity());
  // Font id 2 and height 240 come from the record's font and height fields; the end text records
  // line shows the glyph loop reached the terminating zero.
  EXPECT_TRUE(logged("  has_font: font id = 2"));
  EXPECT_TRUE(logged("  text_height = 240"));
  EXPECT_TRUE(logged("end text records"));
}

}  // namespace
}  // namespace swf::test
