// Whole movies built with swfbuild, played through the swfplay loop (player,
// display list, mask renderer, OpenGL handler) at their stage size and
// checked at chosen pixels: masks, morphs and bitmap fills as authors lay
// them out.
#include <gtest/gtest.h>

#include "MissingPart.h"

#include <vector>

#include "render/GlTestSupport.h"
#include "swf/base/log.h"
#include "swfbuild/Movie.h"
#include "swfplay/swfplay.h"
#include "movie_play.h"

namespace {

using gltest::near;
using gltest::readPixel;
using swfbuild::FillStyle;
using swfbuild::Matrix;
using swfbuild::Movie;
using swfbuild::Place;
using swfbuild::px;
using swfbuild::Rgba;
using swfbuild::Shape;

const Rgba k_red{255, 0, 0, 255}, k_green{0, 255, 0, 255}, k_blue{0, 0, 255, 255};

class SwfMovieGl : public movie_play::stage_test {
 protected:
  // A morph placed alone at a ratio (0..65535).
  void play_morph(const swfbuild::MorphShape& ms, uint16_t ratio);

  // Plays the movie for `frames` advances at its stage size (400 x 300 px
  // unless the movie says otherwise).
  void play(Movie& m, int frames = 1) { movie_play::play(m, frames); }
};

using movie_play::stage_movie;

void define_rect(Movie& m, uint16_t id, int x, int y, int w, int h, Rgba c) {
  m.defineShape(id, Shape::filledRect(px(x), px(y), px(w), px(h), c), 3);
}

void SwfMovieGl::play_morph(const swfbuild::MorphShape& ms, uint16_t ratio) {
  Movie m = stage_movie();
  m.defineMorphShape(1, ms);
  Place p = Place::add(1, 1);
  p.ratio = ratio;
  m.place(p).showFrame();
  play(m);
}

Place mask_at(uint16_t id, uint16_t depth, uint16_t clip_depth) {
  Place p = Place::add(id, depth);
  p.clipDepth = clip_depth;
  return p;
}

TEST_F(SwfMovieGl, StageSizeAndWhiteWithoutABackgroundColour) {
  Movie m = stage_movie();
  define_rect(m, 1, 10, 10, 20, 20, k_red);
  m.place(1, 1).showFrame();
  play(m);
  EXPECT_TRUE(near(readPixel(20, 20), 255, 0, 0));
  EXPECT_TRUE(near(readPixel(200, 150), 255, 255, 255));
  EXPECT_TRUE(near(readPixel(399, 299), 255, 255, 255));

  Movie dark = stage_movie();
  dark.backgroundColor({0, 0, 64, 255});
  define_rect(dark, 1, 10, 10, 20, 20, k_red);
  dark.place(1, 1).showFrame();
  play(dark);
  EXPECT_TRUE(near(readPixel(200, 150), 0, 0, 64));
}

// Mask A (depth 1) clips up to depth 10 and mask B (depth 5) starts inside
// its range, clipping up to depth 8. Whatever is drawn inside shows only
// where both masks are; the character at depth 20 is above both ranges and
// draws unmasked, in every frame.
TEST_F(SwfMovieGl, OverlappingMasksLeaveTheStencilAsTheyFoundIt) {
  Movie m = stage_movie();
  define_rect(m, 1, 0, 0, 200, 200, k_green);     // mask A
  define_rect(m, 2, 100, 0, 200, 200, k_green);   // mask B
  define_rect(m, 3, 0, 0, 400, 300, k_red);       // under both masks
  define_rect(m, 4, 300, 220, 80, 60, k_blue);    // above every mask
  m.place(mask_at(1, 1, 10)).place(mask_at(2, 5, 8)).place(3, 6).place(4, 20).showFrame().showFrame();
  for (int frames : {1, 3}) {
    play(m, frames);
    EXPECT_TRUE(near(readPixel(150, 100), 255, 0, 0)) << frames;     // inside A and B
    EXPECT_TRUE(near(readPixel(50, 100), 255, 255, 255)) << frames;  // A only
    EXPECT_TRUE(near(readPixel(250, 100), 255, 255, 255)) << frames; // B only
    EXPECT_TRUE(near(readPixel(340, 250), 0, 0, 255)) << frames;
  }
}

// The start outline changes its line style half way round, so the loader
// splits it into two paths; the end outline is one path of the same four
// edges. Every edge must follow its partner, or the outline tears open and
// nothing is filled.
TEST_F(SwfMovieGl, MorphPairsEdgesInSequenceAcrossStartPaths) {
  swfbuild::MorphShape ms;
  int f = ms.addFill({FillStyle::solid(k_red), FillStyle::solid(k_red)});
  int l = ms.addLine({swfbuild::LineStyle::solid(20, k_blue), swfbuild::LineStyle::solid(20, k_blue)});
  ms.start().fill0(f).moveTo(px(20), px(20)).lineTo(px(120), px(20)).line(l)
      .lineTo(px(120), px(120)).lineTo(px(20), px(120)).lineTo(px(20), px(20));
  ms.end().moveTo(px(220), px(120)).lineTo(px(320), px(120)).lineTo(px(320), px(220))
      .lineTo(px(220), px(220)).lineTo(px(220), px(120));
  struct {
    uint16_t ratio;
    int x, y;
  } cases[] = {{0, 70, 70}, {32768, 170, 120}, {65535, 270, 170}};
  for (const auto& c : cases) {
    play_morph(ms, c.ratio);
    EXPECT_TRUE(near(readPixel(c.x, c.y), 255, 0, 0)) << c.ratio;
    EXPECT_TRUE(near(readPixel(c.x + 60, c.y), 255, 255, 255)) << c.ratio;
  }
}

// A linear red-to-blue gradient over a fixed 400 px wide bar: at the start
// it spans x 0..200, at the end x 0..400. Half way its matrix is half way
// too, so the ramp spans x 0..300, purple at 150.
TEST_F(SwfMovieGl, MorphGradientFollowsTheInterpolatedMatrix) {
  auto ramp = [](int x0, int width) {
    const double s = px(width) / 32768.0;
    return FillStyle::linear(Matrix::scale(s, s).then(Matrix::translate(px(x0 + width / 2), px(150))),
                             {{0, k_red}, {255, k_blue}});
  };
  swfbuild::MorphShape ms;
  int f = ms.addFill({ramp(0, 200), ramp(0, 400)});
  ms.start().fill0(f).rectangle(0, px(100), px(400), px(100));
  ms.end().rectangle(0, px(100), px(400), px(100));
  struct {
    uint16_t ratio;
    int purple_x, blue_x;
  } cases[] = {{0, 100, 250}, {32768, 150, 350}, {65535, 200, -1}};
  for (const auto& c : cases) {
    play_morph(ms, c.ratio);
    EXPECT_TRUE(near(readPixel(c.purple_x, 150), 128, 0, 127, 12)) << c.ratio;
    if (c.blue_x > 0) {
      EXPECT_TRUE(near(readPixel(c.blue_x, 150), 0, 0, 255, 4)) << c.ratio;
    }
  }
}

// A 2 x 2 bitmap (red, green / blue, white) filling a shape through a
// matrix with translation: each bitmap pixel shows where the matrix puts it.
struct bitmap_case {
  const char* name;
  Matrix matrix;   // bitmap pixels to twips
  bool clipped;
  int x, y, w, h;  // the filled rectangle, pixels
};

Matrix bitmap_matrix(double degrees, int tx, int ty) {
  return Matrix::scale(px(50), px(50)).then(Matrix::rotate(degrees)).then(Matrix::translate(px(tx), px(ty)));
}

TEST_F(SwfMovieGl, BitmapFillsDrawWhereTheirMatrixPutsThem) {
  const bitmap_case cases[] = {
      {"translated clipped", bitmap_matrix(0, 100, 100), true, 100, 100, 100, 100},
      {"translated repeating", bitmap_matrix(0, 130, 60), false, 130, 60, 200, 200},
      {"rotated clipped", bitmap_matrix(90, 250, 50), true, 150, 50, 100, 100},
  };
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const Rgba colours[2][2] = {{k_red, k_green}, {k_blue, {255, 255, 255, 255}}};
  for (const bitmap_case& c : cases) {
    Movie m = stage_movie();
    m.backgroundColor({0, 0, 0, 255});
    m.defineBitsLossless2(2, swfbuild::LosslessImage::fromRgba(2, 2, rgba, true));
    Shape s;
    s.fill0(s.addFill(FillStyle::bitmap(2, c.matrix, c.clipped, false)))
        .rectangle(px(c.x), px(c.y), px(c.w), px(c.h));
    m.defineShape(1, s, 3).place(1, 1).showFrame();
    play(m);
    // The centre of each bitmap pixel (and of its repeat one tile to the
    // right and below, for the repeating fill) through the file's matrix.
    const int tiles = c.clipped ? 1 : 2;
    for (int ty = 0; ty < tiles; ++ty) {
      for (int tx = 0; tx < tiles; ++tx) {
        for (int v = 0; v < 2; ++v) {
          for (int u = 0; u < 2; ++u) {
            const double bx = 2 * tx + u + 0.5, by = 2 * ty + v + 0.5;
            const Matrix& f = c.matrix;
            const int sx = int((f.a * bx + f.c * by + f.tx) / 20.0);
            const int sy = int((f.b * bx + f.d * by + f.ty) / 20.0);
            const Rgba want = colours[v][u];
            EXPECT_TRUE(near(readPixel(sx, sy), want.r, want.g, want.b)) << c.name << " at " << sx << "," << sy;
          }
        }
      }
    }
  }
}

}  // namespace
