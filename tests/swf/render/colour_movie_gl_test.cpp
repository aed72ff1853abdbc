// Colour transforms on textured fills and placed bitmaps, and gradients at
// their limits, drawn through the swfplay loop and checked against colours
// computed from the transform's rule: each channel becomes texel ×
// multiplier + addend, limited to 0..255, alpha included, then blended over
// the background with that alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "movie_play.h"
#include "render/GlTestSupport.h"

namespace {

using gltest::near;
using gltest::readPixel;
using movie_play::play;
using movie_play::stage_movie;
using swfbuild::ColorTransform;
using swfbuild::FillStyle;
using swfbuild::Matrix;
using swfbuild::Movie;
using swfbuild::Place;
using swfbuild::px;
using swfbuild::Rgba;
using swfbuild::Shape;

const Rgba k_background{0, 0, 255, 255};

struct Rgb {
  int r, g, b;
};

// What the transform makes of one texel over the blue background.
Rgb transformed(Rgba texel, const ColorTransform& cx) {
  auto channel = [](int v, int mul, int add) { return std::clamp(v * mul / 256.0 + add, 0.0, 255.0); };
  const double a = channel(texel.a, cx.aMul, cx.aAdd) / 255.0;
  const double bg[3] = {double(k_background.r), double(k_background.g), double(k_background.b)};
  const double c[3] = {channel(texel.r, cx.rMul, cx.rAdd), channel(texel.g, cx.gMul, cx.gAdd),
                       channel(texel.b, cx.bMul, cx.bAdd)};
  auto over = [&](int i) { return int(std::lround(c[i] * a + bg[i] * (1 - a))); };
  return {over(0), over(1), over(2)};
}

ColorTransform with(int16_t rMul, int16_t aMul, int16_t rgbAdd, int16_t aAdd) {
  ColorTransform cx;
  cx.rMul = cx.gMul = cx.bMul = rMul;
  cx.aMul = aMul;
  cx.rAdd = cx.gAdd = cx.bAdd = rgbAdd;
  cx.aAdd = aAdd;
  return cx;
}

struct transform_case {
  const char* name;
  ColorTransform cx;
};

// An add of 0x80 with and without alpha terms, a negative (inverting)
// transform, a multiplier above 1 and a negative addend.
const transform_case k_transforms[] = {
    {"add 0x80", with(256, 256, 0x80, 0)},
    {"add 0x80, half alpha", with(256, 128, 0x80, 0)},
    {"add 0x80 to colour and alpha of a hidden texel", with(256, 0, 0x80, 0x80)},
    {"inverted", with(-256, 256, 255, 0)},
    {"doubled", with(512, 256, 0, 0)},
    {"darkened by an addend", with(256, 256, -100, 0)},
};

class SwfColourMovieGl : public movie_play::stage_test {};

// One opaque texel colour and one half-transparent one.
const Rgba k_texels[] = {{40, 80, 120, 255}, {200, 100, 20, 128}};

Movie bitmap_movie(Rgba texel) {
  Movie m = stage_movie();
  m.backgroundColor(k_background);
  const std::vector<uint8_t> rgba = {texel.r, texel.g, texel.b, texel.a};
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  m.defineBitsLossless2(2, swfbuild::LosslessImage::fromRgba(2, 2, pixels, true));
  return m;
}

TEST_F(SwfColourMovieGl, PlacedBitmapsTransformEveryTexel) {
  for (const Rgba& texel : k_texels) {
    for (const transform_case& c : k_transforms) {
      Movie m = bitmap_movie(texel);
      Place p = Place::add(2, 1);
      p.matrix = Matrix::scale(50, 50).then(Matrix::translate(px(100), px(100)));
      p.cxform = c.cx;
      m.place(p).showFrame();
      play(m);
      const Rgb want = transformed(texel, c.cx);
      EXPECT_TRUE(near(readPixel(150, 150), want.r, want.g, want.b, 4)) << c.name << ", texel alpha " << int(texel.a);
      EXPECT_TRUE(near(readPixel(300, 250), 0, 0, 255)) << c.name;   // outside: the background
    }
  }
}

TEST_F(SwfColourMovieGl, BitmapFillsTransformEveryTexel) {
  for (const Rgba& texel : k_texels) {
    for (const transform_case& c : k_transforms) {
      Movie m = bitmap_movie(texel);
      Shape s;
      s.fill0(s.addFill(FillStyle::bitmap(2, Matrix::scale(px(50), px(50)), false, false)))
          .rectangle(px(100), px(100), px(100), px(100));
      m.defineShape(1, s, 3);
      Place p = Place::add(1, 1);
      p.cxform = c.cx;
      m.place(p).showFrame();
      play(m);
      const Rgb want = transformed(texel, c.cx);
      EXPECT_TRUE(near(readPixel(150, 150), want.r, want.g, want.b, 4)) << c.name << ", texel alpha " << int(texel.a);
    }
  }
}

// A linear gradient over x 0..400 whose ramp holds one colour in its middle
// third: the colour the gradient shows there is that stop's, transformed.
TEST_F(SwfColourMovieGl, GradientFillsTransformEveryTexel) {
  for (const Rgba& stop : k_texels) {
    for (const transform_case& c : k_transforms) {
      Movie m = stage_movie();
      m.backgroundColor(k_background);
      const double s = px(400) / 32768.0;
      Shape sh;
      sh.fill0(sh.addFill(FillStyle::linear(Matrix::scale(s, s).then(Matrix::translate(px(200), px(150))),
                                            {{0, {255, 255, 255, 255}}, {85, stop}, {170, stop}, {255, {0, 0, 0, 255}}})))
          .rectangle(0, px(100), px(400), px(100));
      m.defineShape(1, sh, 3);
      Place p = Place::add(1, 1);
      p.cxform = c.cx;
      m.place(p).showFrame();
      play(m);
      const Rgb want = transformed(stop, c.cx);
      EXPECT_TRUE(near(readPixel(200, 150), want.r, want.g, want.b, 4)) << c.name << ", stop alpha " << int(stop.a);
    }
  }
}

// A gradient without stops has no colour to show: the background stays.
TEST_F(SwfColourMovieGl, GradientWithoutStopsDrawsNothing) {
  for (bool radial : {false, true}) {
    Movie m = stage_movie();
    m.backgroundColor(k_background);
    const Matrix mx = Matrix::scale(0.01, 0.01).then(Matrix::translate(px(200), px(150)));
    Shape sh;
    sh.fill0(sh.addFill(radial ? FillStyle::radial(mx, {}) : FillStyle::linear(mx, {})))
        .rectangle(px(100), px(100), px(200), px(100));
    m.defineShape(1, sh, 3).place(1, 1).showFrame();
    play(m);
    EXPECT_TRUE(near(readPixel(200, 150), 0, 0, 255)) << radial;
  }
}

// Past the gradient's end the last record holds, also when records repeat
// the end ratio 255; records sharing a ratio inside the ramp make a hard
// edge. The ramp spans x 100..300 of a bar that reaches from 0 to 400.
TEST_F(SwfColourMovieGl, RepeatedRecordsHoldFromTheirRatioOn) {
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, white{255, 255, 255, 255};
  struct {
    const char* name;
    std::vector<swfbuild::GradientStop> stops;
    Rgba before, middle_left, middle_right, after;
  } cases[] = {
      {"repeated end", {{0, red}, {255, green}, {255, white}}, red, {128, 127, 0, 255}, {128, 127, 0, 255}, white},
      {"hard edge in the middle", {{0, red}, {128, red}, {128, green}, {255, green}}, red, red, green, green},
      {"repeated end colour", {{0, red}, {128, green}, {255, green}}, red, {2, 253, 0, 255}, green, green},
  };
  for (const auto& c : cases) {
    Movie m = stage_movie();
    m.backgroundColor(k_background);
    const double s = px(200) / 32768.0;
    Shape sh;
    sh.fill0(sh.addFill(FillStyle::linear(Matrix::scale(s, s).then(Matrix::translate(px(200), px(150))), c.stops)))
        .rectangle(0, px(100), px(400), px(100));
    m.defineShape(1, sh, 3).place(1, 1).showFrame();
    play(m);
    EXPECT_TRUE(near(readPixel(50, 150), c.before.r, c.before.g, c.before.b, 4)) << c.name;
    EXPECT_TRUE(near(readPixel(198, 150), c.middle_left.r, c.middle_left.g, c.middle_left.b, 8)) << c.name;
    EXPECT_TRUE(near(readPixel(202, 150), c.middle_right.r, c.middle_right.g, c.middle_right.b, 8)) << c.name;
    EXPECT_TRUE(near(readPixel(350, 150), c.after.r, c.after.g, c.after.b, 4)) << c.name;
  }
}

}  // namespace
