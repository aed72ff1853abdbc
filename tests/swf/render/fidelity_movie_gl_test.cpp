// Full fidelity, drawn through the swfplay loop: the blend modes of
// PlaceObject3 against colours computed from each mode's formula, JPEG
// bitmaps in each of their tag forms, and a background colour set inside a
// sprite. The default rendering of the same movies is checked alongside,
// so a shipped game's pictures are known not to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "movie_play.h"
#include "render/GlTestSupport.h"
#include "render/ImageFixtures.h"

namespace {

using gltest::near;
using gltest::readPixel;
using movie_play::play;
using movie_play::stage_movie;
using swfbuild::Bytes;
using swfbuild::FillStyle;
using swfbuild::Matrix;
using swfbuild::Movie;
using swfbuild::Place;
using swfbuild::px;
using swfbuild::Rgba;
using swfbuild::Shape;
using swfbuild::Sprite;

class SwfFidelityMovieGl : public movie_play::stage_test {};

// Channel values as fractions, for the formulas.
using mix_fn = std::function<double(double backdrop, double source)>;

double overlay(double b, double s) { return b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b); }

struct blend_case {
  const char* name;
  uint8_t mode;
  mix_fn mix;
};

const blend_case k_modes[] = {
    {"normal", 1, [](double, double s) { return s; }},
    {"layer", 2, [](double, double s) { return s; }},
    {"multiply", 3, [](double b, double s) { return b * s; }},
    {"screen", 4, [](double b, double s) { return b + s - b * s; }},
    {"lighten", 5, [](double b, double s) { return std::max(b, s); }},
    {"darken", 6, [](double b, double s) { return std::min(b, s); }},
    {"difference", 7, [](double b, double s) { return std::fabs(b - s); }},
    {"add", 8, [](double b, double s) { return std::min(1.0, b + s); }},
    {"subtract", 9, [](double b, double s) { return std::max(0.0, b - s); }},
    {"invert", 10, [](double b, double) { return 1 - b; }},
    {"overlay", 13, overlay},
    {"hardlight", 14, [](double b, double s) { return overlay(s, b); }},
};

const Rgba k_backdrop{200, 100, 50, 255};
const Rgba k_source{100, 150, 250, 255};

// The backdrop rectangle (x 50..250) at depth 1 and the source rectangle
// (x 150..350) at depth 2 with the mode, both y 100..200.
Movie blend_movie(uint8_t mode, Rgba source) {
  Movie m = stage_movie();
  m.backgroundColor({255, 255, 255, 255});
  m.defineShape(1, Shape::filledRect(px(50), px(100), px(200), px(100), k_backdrop), 3);
  m.defineShape(2, Shape::filledRect(px(150), px(100), px(200), px(100), source), 3);
  Place p = Place::add(2, 2);
  p.blendMode = mode;
  m.place(1, 1).place3(p).showFrame();
  return m;
}

int expected_channel(const mix_fn& mix, int backdrop, int source, int source_alpha) {
  const double a = source_alpha / 255.0, b = backdrop / 255.0;
  const double mixed = mix(b, source / 255.0);
  return int(std::lround(255 * ((1 - a) * b + a * mixed)));
}

TEST_F(SwfFidelityMovieGl, BlendModesComposeByTheirFormulas) {
  for (uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
    const Rgba source{k_source.r, k_source.g, k_source.b, alpha};
    for (const blend_case& c : k_modes) {
      Movie m = blend_movie(c.mode, source);
      play(m, 1, true);
      const int r = expected_channel(c.mix, k_backdrop.r, source.r, alpha);
      const int g = expected_channel(c.mix, k_backdrop.g, source.g, alpha);
      const int b = expected_channel(c.mix, k_backdrop.b, source.b, alpha);
      EXPECT_TRUE(near(readPixel(200, 150), r, g, b, 4)) << c.name << ", alpha " << int(alpha);
      // Over the white stage the same formula holds with a white backdrop.
      const int wr = expected_channel(c.mix, 255, source.r, alpha);
      const int wg = expected_channel(c.mix, 255, source.g, alpha);
      const int wb = expected_channel(c.mix, 255, source.b, alpha);
      EXPECT_TRUE(near(readPixel(300, 150), wr, wg, wb, 4)) << c.name << ", alpha " << int(alpha);
      EXPECT_TRUE(near(readPixel(100, 150), k_backdrop.r, k_backdrop.g, k_backdrop.b)) << c.name;
    }
  }
}

// The default rendering draws every mode as normal.
TEST_F(SwfFidelityMovieGl, DefaultRenderingIgnoresBlendModes) {
  for (const blend_case& c : k_modes) {
    Movie m = blend_movie(c.mode, k_source);
    play(m);
    EXPECT_TRUE(near(readPixel(200, 150), k_source.r, k_source.g, k_source.b)) << c.name;
  }
}

// Alpha and erase cut into their parent's layer: the sprite (blend mode
// layer) holds the backdrop rectangle and, over its right half, a
// rectangle of alpha 64 with mode alpha or erase.
TEST_F(SwfFidelityMovieGl, AlphaAndEraseCutIntoTheirLayer) {
  struct {
    const char* name;
    uint8_t mode;
    double kept;   // share of the backdrop left where the cutter is
  } cases[] = {{"alpha", 11, 64 / 255.0}, {"erase", 12, 1 - 64 / 255.0}};
  for (const auto& c : cases) {
    Movie m = stage_movie();
    m.backgroundColor({255, 255, 255, 255});
    m.defineShape(1, Shape::filledRect(px(50), px(100), px(200), px(100), k_backdrop), 3);
    m.defineShape(2, Shape::filledRect(px(150), px(100), px(200), px(100), {0, 0, 0, 64}), 3);
    Sprite s;
    Place cutter = Place::add(2, 2);
    cutter.blendMode = c.mode;
    s.place(1, 1).place3(cutter).showFrame();
    m.defineSprite(3, s);
    Place layer = Place::add(3, 1);
    layer.blendMode = 2;
    m.place3(layer).showFrame();
    play(m, 1, true);
    auto over_white = [&](int channel) { return int(std::lround(channel * c.kept + 255 * (1 - c.kept))); };
    EXPECT_TRUE(near(readPixel(200, 150), over_white(k_backdrop.r), over_white(k_backdrop.g), over_white(k_backdrop.b), 4))
        << c.name;
    EXPECT_TRUE(near(readPixel(100, 150), k_backdrop.r, k_backdrop.g, k_backdrop.b)) << c.name;
    EXPECT_TRUE(near(readPixel(300, 150), 255, 255, 255)) << c.name;   // nothing of the layer there
  }
}

// A blended clip inside a mask is clipped by it: the mask covers y 100..150.
TEST_F(SwfFidelityMovieGl, BlendedClipsStayInsideTheirMask) {
  Movie m = blend_movie(3, k_source);
  m = stage_movie();
  m.backgroundColor({255, 255, 255, 255});
  m.defineShape(1, Shape::filledRect(px(0), px(100), px(400), px(50), {0, 0, 0, 255}), 3);
  m.defineShape(2, Shape::filledRect(px(150), px(100), px(200), px(100), k_source), 3);
  Place mask = Place::add(1, 1);
  mask.clipDepth = 5;
  Place p = Place::add(2, 2);
  p.blendMode = 3;   // multiply over white: the source colour
  m.place(mask).place3(p).showFrame();
  play(m, 1, true);
  EXPECT_TRUE(near(readPixel(200, 125), k_source.r, k_source.g, k_source.b, 4));
  EXPECT_TRUE(near(readPixel(200, 175), 255, 255, 255));
}

// ---- JPEG bitmaps ----

// A 16 x 16 image of one colour: every form must decode to that colour.
const fixtures::Colour k_jpeg_colour{40, 160, 220, 255};

Bytes jpeg_bytes() { return fixtures::solidJpeg(16, 16, k_jpeg_colour, 100); }

// JPEG data split the way DefineBits stores it: the tables (from SOI to the
// last marker before the frame header) go to JPEGTables, the rest with a
// new SOI to the tag.
void split_tables(const Bytes& jpeg, Bytes* tables, Bytes* image) {
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xC0 && jpeg[at + 1] != 0xC2) {
    const size_t length = (size_t(jpeg[at + 2]) << 8) | jpeg[at + 3];
    at += 2 + length;
  }
  tables->assign(jpeg.begin(), jpeg.begin() + long(at));
  tables->push_back(0xFF), tables->push_back(0xD9);
  image->assign({0xFF, 0xD8});
  image->insert(image->end(), jpeg.begin() + long(at), jpeg.end());
}

enum class jpeg_form { bits_with_tables, jpeg2, jpeg2_with_eoi_soi_prefix, jpeg3 };

Movie jpeg_movie(jpeg_form form, const Bytes& alpha) {
  Movie m = stage_movie();
  m.backgroundColor({0, 0, 0, 255});
  const Bytes jpeg = jpeg_bytes();
  Bytes tables, image;
  switch (form) {
    case jpeg_form::bits_with_tables:
      split_tables(jpeg, &tables, &image);
      m.jpegTables(tables).defineBits(2, image);
      break;
    case jpeg_form::jpeg2: m.defineBitsJpeg2(2, jpeg); break;
    case jpeg_form::jpeg2_with_eoi_soi_prefix: {
      Bytes prefixed = {0xFF, 0xD9, 0xFF, 0xD8};
      prefixed.insert(prefixed.end(), jpeg.begin(), jpeg.end());
      m.defineBitsJpeg2(2, prefixed);
      break;
    }
    case jpeg_form::jpeg3: m.defineBitsJpeg3(2, jpeg, alpha); break;
  }
  Place p = Place::add(2, 1);
  p.matrix = Matrix::scale(5, 5).then(Matrix::translate(px(100), px(100)));   // 80 x 80 pixels
  m.place(p).showFrame();
  return m;
}

TEST_F(SwfFidelityMovieGl, JpegBitmapsDecodeInEveryForm) {
  const struct {
    const char* name;
    jpeg_form form;
  } cases[] = {{"DefineBits with JPEGTables", jpeg_form::bits_with_tables},
               {"DefineBitsJPEG2", jpeg_form::jpeg2},
               {"DefineBitsJPEG2 after an EOI SOI pair", jpeg_form::jpeg2_with_eoi_soi_prefix},
               {"DefineBitsJPEG3 without alpha", jpeg_form::jpeg3}};
  for (const auto& c : cases) {
    Movie m = jpeg_movie(c.form, {});
    play(m, 1, true);
    EXPECT_TRUE(near(readPixel(140, 140), k_jpeg_colour.r, k_jpeg_colour.g, k_jpeg_colour.b, 6)) << c.name;
    EXPECT_TRUE(near(readPixel(250, 140), 0, 0, 0)) << c.name;
  }
}

// DefineBitsJPEG3's alpha plane: the top half at alpha 64, the bottom
// opaque, over black.
TEST_F(SwfFidelityMovieGl, JpegAlphaPlaneBlendsOverTheBackground) {
  Bytes alpha(16 * 16, 255);
  std::fill(alpha.begin(), alpha.begin() + 16 * 8, uint8_t(64));
  Movie m = jpeg_movie(jpeg_form::jpeg3, alpha);
  play(m, 1, true);
  const double a = 64 / 255.0;
  EXPECT_TRUE(near(readPixel(140, 110), int(std::lround(k_jpeg_colour.r * a)), int(std::lround(k_jpeg_colour.g * a)),
                   int(std::lround(k_jpeg_colour.b * a)), 6));
  EXPECT_TRUE(near(readPixel(140, 170), k_jpeg_colour.r, k_jpeg_colour.g, k_jpeg_colour.b, 6));
}

// Damaged JPEG data is logged and leaves the movie playing with an empty
// bitmap; the default rendering keeps its placeholder and never decodes.
TEST_F(SwfFidelityMovieGl, DamagedJpegDrawsNothing) {
  Movie m = stage_movie();
  m.backgroundColor({0, 0, 0, 255});
  m.defineBitsJpeg2(2, {0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xD9});
  Place p = Place::add(2, 1);
  p.matrix = Matrix::translate(px(100), px(100));
  m.place(p).showFrame();
  play(m, 1, true);
  EXPECT_TRUE(near(readPixel(140, 140), 0, 0, 0));
}

// ---- outlines ----

// A triangle whose outline stops one pixel short of its start: the
// authoring player fills it, the default rendering leaves it open.
TEST_F(SwfFidelityMovieGl, FillOutlinesThatDoNotQuiteCloseAreClosed) {
  const Rgba red{255, 0, 0, 255};
  Movie m = stage_movie();
  m.backgroundColor({255, 255, 255, 255});
  Shape s;
  s.fill0(s.addFill(FillStyle::solid(red)))
      .moveTo(px(100), px(100)).lineTo(px(300), px(100)).lineTo(px(200), px(250)).lineTo(px(101), px(101));
  m.defineShape(1, s, 3).place(1, 1).showFrame();
  play(m, 1, true);
  EXPECT_TRUE(near(readPixel(200, 150), 255, 0, 0));
  play(m);
  EXPECT_TRUE(near(readPixel(200, 150), 255, 255, 255));
}

struct stroke_case {
  const char* name;
  uint8_t cap, join;
  bool square_corner_filled;   // just past the line's end, off its axis
  bool round_end_filled;       // just past the line's end, on its axis
  bool miter_tip_filled;       // outside the corner of the bend
};

// A 20 pixel wide line from (100, 100) right to (300, 100), then down to
// (300, 250), in DefineShape4 with the case's caps and joins.
TEST_F(SwfFidelityMovieGl, StrokesHaveTheirWidthCapsAndJoins) {
  const Rgba blue{0, 0, 255, 255};
  const stroke_case cases[] = {
      {"round", 0, 0, false, true, false},
      {"no caps, bevel", 1, 1, false, false, false},
      {"square caps, miter", 2, 2, true, true, true},
  };
  for (const stroke_case& c : cases) {
    Movie m = stage_movie();
    m.backgroundColor({255, 255, 255, 255});
    swfbuild::LineStyle line = swfbuild::LineStyle::solid(px(20), blue);
    line.startCap = line.endCap = c.cap;
    line.join = c.join;
    Shape s;
    s.line(s.addLine(line)).moveTo(px(100), px(100)).lineTo(px(300), px(100)).lineTo(px(300), px(250));
    m.defineShape(1, s, 4).place(1, 1).showFrame();
    play(m, 1, true);
    EXPECT_TRUE(near(readPixel(200, 93), 0, 0, 255)) << c.name;            // inside the width
    EXPECT_TRUE(near(readPixel(200, 113), 255, 255, 255)) << c.name;       // past it
    const int round_end = c.round_end_filled ? 0 : 255, square = c.square_corner_filled ? 0 : 255;
    EXPECT_TRUE(near(readPixel(95, 100), round_end, round_end, 255)) << c.name;
    EXPECT_TRUE(near(readPixel(92, 92), square, square, 255)) << c.name;
    const int tip = c.miter_tip_filled ? 0 : 255;
    EXPECT_TRUE(near(readPixel(308, 92), tip, tip, 255)) << c.name;
    play(m);
    EXPECT_TRUE(near(readPixel(200, 93), 255, 255, 255)) << c.name;       // default: no strokes
  }
}

// ---- background colour ----

// The root sets no background; its sprite sets a dark green one.
TEST_F(SwfFidelityMovieGl, BackgroundColourSetInsideASprite) {
  Movie m = stage_movie();
  Sprite s;
  s.backgroundColor({0, 96, 0, 255}).showFrame();
  m.defineSprite(1, s).place(1, 1).showFrame();
  play(m, 2, true);
  EXPECT_TRUE(near(readPixel(200, 150), 0, 96, 0));
  play(m, 2);
  EXPECT_TRUE(near(readPixel(200, 150), 255, 255, 255));   // default: the root sets none, so white
}

}  // namespace
