/*
 * Implements the value records: pixel-to-twip conversion, rectangles built from corner and size,
 * hex colour parsing, matrix composition, and the RECT, MATRIX and CXFORM writers. Each writer
 * clamps its values with fit() so they stay within the widest field its bit-count field can
 * describe. It then picks one shared bit count from the largest value with bitsForAll and ends
 * with align(), so the next record starts on a byte boundary.
 */
#include "swfbuild/Records.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace swfbuild {

int32_t px(double pixels) {
    // lround rounds halves away from zero: px(10) = 200 and px(0.125) = lround(2.5) = 3.
    return static_cast<int32_t>(std::lround(pixels * 20.0));
}

Rect Rect::fromXYWH(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto sum = [](int32_t a, int32_t b) {
        // Adds in 64 bits and saturates, so fromXYWH(INT32_MAX, 0, 10, 10) gives xmax = INT32_MAX
        // instead of wrapping.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
    };
    return {x, sum(x, w), y, sum(y, h)};
}

static int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool Rgba::parseHex(std::string_view text, Rgba& out) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    // Six digits leave alpha at 255: "#ff8000" gives {255, 128, 0, 255}. Any non-hex character
    // fails and leaves out untouched.
    if (text.size() != 6 && text.size() != 8) return false;
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

void writeRgb(BitWriter& w, Rgba c) {
    w.u8(c.r);
    w.u8(c.g);
    w.u8(c.b);
}

void writeRgba(BitWriter& w, Rgba c) {
    writeRgb(w, c);
    w.u8(c.a);
}

// Clamps a value into what a signed field of at most maxBits bits can hold
// (bit counts are 5-bit or 4-bit fields, so fields have at most 31 or 15 bits).
static int32_t fit(int32_t v, int maxBits) {
    // For maxBits 31 the range is -2^30..2^30-1; for 15 it is -16384..16383.
    int32_t hi = static_cast<int32_t>((1u << (maxBits - 1)) - 1);
    return std::clamp(v, -hi - 1, hi);
}

static int bitsForAll(std::initializer_list<int32_t> values) {
    int n = 0;
    for (int32_t v : values) n = std::max(n, bitsForSigned(v));
    return n;
}

void writeRect(BitWriter& w, const Rect& r) {
    int32_t v[4] = {fit(r.xmin, 31), fit(r.xmax, 31), fit(r.ymin, 31), fit(r.ymax, 31)};
    int n = bitsForAll({v[0], v[1], v[2], v[3]});
    w.ub(static_cast<uint32_t>(n), 5);
    for (int32_t x : v) w.sb(x, n);
    w.align();
}

Matrix Matrix::rotate(double degrees) {
    double rad = degrees * std::numbers::pi / 180.0;
    Matrix m;
    m.a = std::cos(rad);
    m.b = std::sin(rad);
    m.c = -std::sin(rad);
    m.d = std::cos(rad);
    return m;
}

// The result applies this first, then n: its linear part is n's times this, and this's translation
// is mapped by n's linear part and added to n's. For example, translate(100, 0).then(scale(2, 2))
// has tx = 200.
Matrix Matrix::then(const Matrix& n) const {
    Matrix r;
    r.a = n.a * a + n.c * b;
    r.b = n.b * a + n.d * b;
    r.c = n.a * c + n.c * d;
    r.d = n.b * c + n.d * d;
    r.tx = static_cast<int32_t>(std::lround(n.a * tx + n.c * ty + n.tx));
    r.ty = static_cast<int32_t>(std::lround(n.b * tx + n.d * ty + n.ty));
    return r;
}

void writeMatrix(BitWriter& w, const Matrix& m) {
    // toFixed16 gives 16.16 values, so the identity scale 1.0 becomes 65536, which is what
    // hasScale tests against.
    int32_t sx = fit(toFixed16(m.a), 31), sy = fit(toFixed16(m.d), 31);
    int32_t r0 = fit(toFixed16(m.b), 31), r1 = fit(toFixed16(m.c), 31);
    int32_t tx = fit(m.tx, 31), ty = fit(m.ty, 31);
    bool hasScale = sx != 65536 || sy != 65536;
    w.flag(hasScale);
    if (hasScale) {
        int n = bitsForAll({sx, sy});
        w.ub(static_cast<uint32_t>(n), 5);
        w.fb(sx, n);
        w.fb(sy, n);
    }
    bool hasRotate = r0 != 0 || r1 != 0;
    w.flag(hasRotate);
    if (hasRotate) {
        int n = bitsForAll({r0, r1});
        w.ub(static_cast<uint32_t>(n), 5);
        w.fb(r0, n);
        w.fb(r1, n);
    }
    // The translate part has no flag and is always written, even when both values are 0.
    int n = bitsForAll({tx, ty});
    w.ub(static_cast<uint32_t>(n), 5);
    w.sb(tx, n);
    w.sb(ty, n);
    w.align();
}

ColorTransform ColorTransform::multiply(double r, double g, double b, double a) {
    ColorTransform cx;
    cx.rMul = toFixed8(r);
    cx.gMul = toFixed8(g);
    cx.bMul = toFixed8(b);
    cx.aMul = toFixed8(a);
    return cx;
}

ColorTransform ColorTransform::add(int16_t r, int16_t g, int16_t b, int16_t a) {
    ColorTransform cx;
    cx.rAdd = r;
    cx.gAdd = g;
    cx.bAdd = b;
    cx.aAdd = a;
    return cx;
}

static void writeCx(BitWriter& w, const ColorTransform& in, bool alpha) {
    // Works on a copy with every term clamped into 15 bits, the most a 4-bit count can describe.
    ColorTransform cx = in;
    for (int16_t* v : {&cx.rMul, &cx.gMul, &cx.bMul, &cx.aMul, &cx.rAdd, &cx.gAdd, &cx.bAdd, &cx.aAdd})
        *v = static_cast<int16_t>(fit(*v, 15));
    // Without alpha, the alpha terms neither switch a group on nor widen n, since 0 is passed to
    // bitsForAll in their place.
    bool hasMul = cx.rMul != 256 || cx.gMul != 256 || cx.bMul != 256 || (alpha && cx.aMul != 256);
    bool hasAdd = cx.rAdd != 0 || cx.gAdd != 0 || cx.bAdd != 0 || (alpha && cx.aAdd != 0);
    int n = 0;
    // Both groups share one n, the widest needed by either group that is present.
    if (hasMul) n = std::max(n, bitsForAll({cx.rMul, cx.gMul, cx.bMul, alpha ? cx.aMul : 0}));
    if (hasAdd) n = std::max(n, bitsForAll({cx.rAdd, cx.gAdd, cx.bAdd, alpha ? cx.aAdd : 0}));
    // The flags come as HasAdd then HasMult, but the values follow in the other order, multipliers
    // first.
    w.flag(hasAdd);
    w.flag(hasMul);
    w.ub(static_cast<uint32_t>(n), 4);
    if (hasMul) {
        w.sb(cx.rMul, n);
        w.sb(cx.gMul, n);
        w.sb(cx.bMul, n);
        if (alpha) w.sb(cx.aMul, n);
    }
    if (hasAdd) {
        w.sb(cx.rAdd, n);
        w.sb(cx.gAdd, n);
        w.sb(cx.bAdd, n);
        if (alpha) w.sb(cx.aAdd, n);
    }
    w.align();
}

void writeCxform(BitWriter& w, const ColorTransform& cx) { writeCx(w, cx, false); }
void writeCxformWithAlpha(BitWriter& w, const ColorTransform& cx) { writeCx(w, cx, true); }

} // namespace swfbuild
