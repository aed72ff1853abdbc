// swfbuild — the SWF value records: colours, rectangles, matrices and colour
// transforms, and the writers that lay them out with minimal bit counts.
//
// All coordinates are twips (1/20 pixel); px() converts pixels to twips.
#pragma once

#include "swfbuild/Bits.h"

#include <cstdint>
#include <string_view>

namespace swfbuild {

// Pixels to twips, rounded to the nearest twip.
int32_t px(double pixels);

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    // Parses "rrggbb" or "rrggbbaa" (an optional leading '#'); false when malformed.
    static bool parseHex(std::string_view text, Rgba& out);
    bool operator==(const Rgba&) const = default;
};

void writeRgb(BitWriter& w, Rgba c);    // RGB: three bytes, alpha dropped
void writeRgba(BitWriter& w, Rgba c);   // RGBA: four bytes

struct Rect {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // A rectangle from its corner and size in twips.
    static Rect fromXYWH(int32_t x, int32_t y, int32_t w, int32_t h);
    bool operator==(const Rect&) const = default;
};

// RECT: 5-bit count n, then xmin, xmax, ymin, ymax as signed n-bit fields.
void writeRect(BitWriter& w, const Rect& r);

// The SWF matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty, with tx and ty in
// twips. In file terms a/d are ScaleX/ScaleY, b is RotateSkew0, c RotateSkew1.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1;
    int32_t tx = 0, ty = 0;

    static Matrix identity() { return {}; }
    static Matrix translate(int32_t tx, int32_t ty) { Matrix m; m.tx = tx; m.ty = ty; return m; }
    static Matrix scale(double sx, double sy) { Matrix m; m.a = sx; m.d = sy; return m; }
    static Matrix rotate(double degrees);
    // this applied after `first`: (this * first)(p) = this(first(p)).
    Matrix then(const Matrix& next) const;
    bool operator==(const Matrix&) const = default;
};

// MATRIX: HasScale [5-bit n, ScaleX, ScaleY], HasRotate [5-bit n, RotateSkew0,
// RotateSkew1], 5-bit n, TranslateX, TranslateY. The scale part is left out
// when it is (1, 1) and the rotate part when both skews are 0.
void writeMatrix(BitWriter& w, const Matrix& m);

// Colour transform: result = colour * mult / 256 + add per channel.
// Multipliers are 8.8 fixed point (256 = 1.0); adds are -256..255 style values.
struct ColorTransform {
    int16_t rMul = 256, gMul = 256, bMul = 256, aMul = 256;
    int16_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;

    static ColorTransform identity() { return {}; }
    static ColorTransform multiply(double r, double g, double b, double a = 1.0);
    static ColorTransform add(int16_t r, int16_t g, int16_t b, int16_t a = 0);
    bool operator==(const ColorTransform&) const = default;
};

// CXFORM (no alpha terms) and CXFORMWITHALPHA: HasAddTerms, HasMultTerms,
// 4-bit n, then the present terms as signed n-bit fields. Absent term groups
// are left out: multipliers that are all 256, adds that are all 0.
void writeCxform(BitWriter& w, const ColorTransform& cx);
void writeCxformWithAlpha(BitWriter& w, const ColorTransform& cx);

} // namespace swfbuild
