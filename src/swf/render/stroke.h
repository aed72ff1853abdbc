// Strokes as triangles: a line strip widened to its line's width, with the
// joins and caps of LINESTYLE2 (round for older line styles). Full
// fidelity draws shape outlines with them; the engine's own rendering draws
// none.
#pragma once
#include <cstdint>
#include <vector>

namespace swf {

struct stroke_style {
  float half_width = 10;     // twips
  int start_cap = 0;         // 0 round, 1 none, 2 square
  int end_cap = 0;
  int join = 0;              // 0 round, 1 bevel, 2 miter
  float miter_limit = 3;     // miter length over half the width, at most
  bool no_close = false;     // a strip that ends where it starts still gets caps
  int round_segments = 12;   // segments of a full circle for round joins and caps
};

// Appends the triangles (x, y pairs in twips, three vertices each) that
// cover the strip of `count` points. Repeated points are skipped; a single
// point draws only its caps.
void stroke_line_strip(const int16_t* coords, int count, const stroke_style& style, std::vector<int16_t>* out);

}  // namespace swf
