// Shapes are checked by decoding the written records again with an
// independent reader and comparing the drawing commands.
#include "SwfReader.h"
#include "swfbuild/Movie.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace swfbuild;
using swfcheck::BitReader;

namespace {

// Reads a style array the way a player does; returns a short description.
std::string readFill(BitReader& r, int version) {
    // Solid fills carry three colour bytes, or four from version 3 on. Gradient types 0x10, 0x12
    // and 0x13 read a matrix, then up to 15 stops taken from the low four bits of the count byte,
    // and 0x13 has a trailing 16-bit value. Any other type is read as a bitmap id followed by a
    // matrix.
    uint8_t type = r.u8();
    std::ostringstream s;
    s << "fill" << int(type);
    if (type == 0x00) {
        s << ":" << int(r.u8()) << "," << int(r.u8()) << "," << int(r.u8());
        if (version >= 3) s << "," << int(r.u8());
        return s.str();
    }
    // Skips the optional scale and rotate pairs and prints only the translation, then realigns to
    // a byte because the matrix record ends there.
    auto matrix = [&] {
        if (r.ub(1)) { int n = r.ub(5); r.sb(n); r.sb(n); }
        if (r.ub(1)) { int n = r.ub(5); r.sb(n); r.sb(n); }
        int n = r.ub(5);
        s << "@" << r.sb(n) << "," << r.sb(n);
        r.align();
    };
    if (type == 0x10 || type == 0x12 || type == 0x13) {
        matrix();
        int count = r.u8() & 0x0F;
        for (int i = 0; i < count; ++i) {
            s << " " << int(r.u8()) << ":";
            // Separators follow only the first two components, so an RGBA stop prints as
            // 255,0,0255.
            for (int c = 0; c < (version >= 3 ? 4 : 3); ++c) s << int(r.u8()) << (c < 2 ? "," : "");
        }
        if (type == 0x13) r.u16();
    } else {
        s << " id" << r.u16();
        matrix();
    }
    return s.str();
}

struct Decoded {
    // Style descriptions and one string per shape record, in the order they were read.
    std::vector<std::string> fills, lines, commands;
};

// Decodes SHAPEWITHSTYLE into commands with absolute coordinates.
Decoded decodeShape(BitReader& r, int version) {
    Decoded d;
    // A fill count of 0xFF switches to a 16-bit count only from version 2 on, while line counts
    // always do so here. Each line style is a 16-bit width plus RGB or RGBA.
    auto styles = [&] {
        int nf = r.u8();
        if (nf == 0xFF && version >= 2) nf = r.u16();
        for (int i = 0; i < nf; ++i) d.fills.push_back(readFill(r, version));
        int nl = r.u8();
        if (nl == 0xFF) nl = r.u16();
        for (int i = 0; i < nl; ++i) {
            std::ostringstream s;
            s << "w" << r.u16();
            for (int c = 0; c < (version >= 3 ? 4 : 3); ++c) s << ":" << int(r.u8());
            d.lines.push_back(s.str());
        }
    };
    styles();
    // Index widths for fill and line selections; a new-styles record replaces them.
    int fillBits = r.ub(4), lineBits = r.ub(4);
    int32_t x = 0, y = 0;
    // Caps the loop at 10000 records so a bad stream cannot run on; a failed reader also stops it.
    for (int guard = 0; guard < 10000 && !r.failed(); ++guard) {
        std::ostringstream c;
        // A leading 0 bit marks a style-change record, and five zero flags end the shape. A move
        // inside it sets an absolute position.
        if (r.ub(1) == 0) {
            uint32_t flags = r.ub(5);
            if (flags == 0) break;
            if (flags & 1) {
                int n = r.ub(5);
                x = r.sb(n);
                y = r.sb(n);
                c << "move " << x << " " << y << ";";
            }
            if (flags & 2) c << "fill0 " << r.ub(fillBits) << ";";
            if (flags & 4) c << "fill1 " << r.ub(fillBits) << ";";
            if (flags & 8) c << "line " << r.ub(lineBits) << ";";
            if (flags & 16) {
                styles();
                fillBits = r.ub(4);
                lineBits = r.ub(4);
                c << "newstyles;";
            }
        } else if (r.ub(1) == 1) {
            int n = r.ub(4) + 2;
            int32_t dx = 0, dy = 0;
            if (r.ub(1)) {
                dx = r.sb(n);
                dy = r.sb(n);
            } else if (r.ub(1)) {
                dy = r.sb(n);
            } else {
                dx = r.sb(n);
            }
            x += dx;
            y += dy;
            c << "lineto " << x << " " << y;
        } else {
            // Curves store the control point relative to the current point and the anchor relative
            // to the control point.
            int n = r.ub(4) + 2;
            int32_t cx = x + r.sb(n), cy = y + r.sb(n);
            x = cx + r.sb(n);
            y = cy + r.sb(n);
            c << "curveto " << cx << " " << cy << " " << x << " " << y;
        }
        d.commands.push_back(c.str());
    }
    r.align();
    return d;
}

TEST(Shape, RectangleDecodesToItsEdges) {
    // The rectangle starts at 200, 400 and spans 2000 by 1000, so it closes at 2200, 1400.
    // bounds() widens the edge bounds by half the 20-wide line, 10 on each side.
    Shape s;
    int red = s.addFill(FillStyle::solid({255, 0, 0}));
    int thin = s.addLine(LineStyle::solid(20, {0, 0, 0}));
    s.fill0(red).line(thin).rectangle(px(10), px(20), px(100), px(50));
    BitWriter w;
    s.writeWithStyle(w, 1);
    Bytes b = w.take();
    BitReader r(b);
    Decoded d = decodeShape(r, 1);
    ASSERT_FALSE(r.failed());
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(d.fills, (std::vector<std::string>{"fill0:255,0,0"}));
    EXPECT_EQ(d.lines, (std::vector<std::string>{"w20:0:0:0"}));
    EXPECT_EQ(d.commands, (std::vector<std::string>{
        "move 200 400;fill0 1;line 1;", "lineto 2200 400", "lineto 2200 1400", "lineto 200 1400",
        "lineto 200 400"}));
    EXPECT_EQ(s.edgeBounds(), (Rect{200, 2200, 400, 1400}));
    EXPECT_EQ(s.bounds(), (Rect{190, 2210, 390, 1410}));
}

TEST(Shape, CurvesAndGeneralLinesKeepAbsolutePositions) {
    // The solid style prints as fill0 because the prefix is the fill type 0, not the fill side.
    // The control point 0,-300 and the anchor 100,50 come back as absolute positions.
    Shape s;
    s.fill1(s.addFill(FillStyle::solid({1, 2, 3, 4})));
    s.moveTo(-100, 50).curveTo(0, -300, 100, 50).lineTo(-100, 51).lineTo(0, 0);
    BitWriter w;
    s.writeWithStyle(w, 3);
    Bytes b = w.take();
    BitReader r(b);
    Decoded d = decodeShape(r, 3);
    EXPECT_EQ(d.fills, (std::vector<std::string>{"fill0:1,2,3,4"}));
    EXPECT_EQ(d.commands, (std::vector<std::string>{
        "move -100 50;fill1 1;", "curveto 0 -300 100 50", "lineto -100 51", "lineto 0 0"}));
}

TEST(Shape, LongLinesAreSplitIntoEdgesThatFit) {
    // A delta field holds at most 17 signed bits, up to 65535, so 200000 takes four edges. With
    // the move record that makes five commands.
    Shape s;
    s.moveTo(0, 0).lineTo(200000, 0);
    BitWriter w;
    s.writeWithStyle(w, 2);
    Bytes b = w.take();
    BitReader r(b);
    Decoded d = decodeShape(r, 2);
    ASSERT_EQ(d.commands.size(), 5u);
    EXPECT_EQ(d.commands.back(), "lineto 200000 0");
}

TEST(Shape, NewStylesSelectFromTheNewList) {
    // The first square gives a move record and four edges, then a record holding only the new
    // styles at index 5. The second square's move and four edges follow, 11 records in all, with 0
    // meaning no style.
    Shape s;
    s.fill0(s.addFill(FillStyle::solid({255, 0, 0}))).rectangle(0, 0, 100, 100);
    s.newStyles();
    int blue = s.addFill(FillStyle::solid({0, 0, 255}));
    s.fill0(blue).rectangle(200, 0, 100, 100);
    BitWriter w;
    s.writeWithStyle(w, 2);
    Bytes b = w.take();
    BitReader r(b);
    Decoded d = decodeShape(r, 2);
    ASSERT_EQ(d.commands.size(), 11u);
    EXPECT_EQ(d.commands[5], "newstyles;");
    // Every selection is explicit after new styles.
    EXPECT_EQ(d.commands[6], "move 200 0;fill0 1;fill1 0;line 0;");
    EXPECT_EQ(d.fills.back(), "fill0:0,0,255");
}

TEST(Shape, GradientAndBitmapFills) {
    // The linear fill prints type 16 with translation 5,6 and its two stops, and the bitmap fill
    // prints type 64 with id 7. No bytes remain after the last record.
    Shape s;
    s.addFill(FillStyle::linear(Matrix::translate(5, 6), {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}));
    s.addFill(FillStyle::bitmap(7, Matrix::translate(1, 2)));
    s.fill0(1).rectangle(0, 0, 10, 10);
    BitWriter w;
    s.writeWithStyle(w, 3);
    Bytes b = w.take();
    BitReader r(b);
    Decoded d = decodeShape(r, 3);
    EXPECT_EQ(d.fills, (std::vector<std::string>{"fill16@5,6 0:255,0,0255 255:0,0,255128", "fill64 id7@1,2"}));
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Shape, ManyFillStylesUseTheExtendedCount) {
    // Past 254 styles, version 2 writes 0xFF and then the real count 300 as a 16-bit value.
    // Version 1 writes only the 255 byte.
    Shape s;
    for (int i = 0; i < 300; ++i) s.addFill(FillStyle::solid({uint8_t(i), 0, 0}));
    BitWriter w2;
    s.writeWithStyle(w2, 2);
    Bytes b2 = w2.take();
    EXPECT_EQ(b2[0], 0xFF);
    EXPECT_EQ(b2[1] | (b2[2] << 8), 300);
    BitWriter w1;
    s.writeWithStyle(w1, 1);
    EXPECT_EQ(w1.data()[0], 255) << "DefineShape has no extended fill count";
}

TEST(Shape, DefineShape4WritesEdgeBoundsAndLineStyle2) {
    // The shape bounds grow by half the 40 width, to -20..120 and -20..20, while the edge bounds
    // keep the bare line. The line style then holds width, two-bit start cap and join, twelve
    // further flag bits, the 8.8 miter limit 2.0 as 0x200, and RGBA bytes 9, 8, 7, 6 read as one
    // little-endian word.
    Shape s;
    LineStyle l = LineStyle::solid(40, {9, 8, 7, 6});
    l.join = 2;
    l.miterLimit = 2.0;
    s.line(s.addLine(l)).moveTo(0, 0).lineTo(100, 0);
    Movie m;
    m.defineShape(3, s, 4);
    const Tag& t = m.tags().back();
    EXPECT_EQ(t.code, TagDefineShape4);
    BitReader r(t.body);
    EXPECT_EQ(r.u16(), 3);
    auto rect = [&] {
        int n = r.ub(5);
        Rect x{r.sb(n), r.sb(n), r.sb(n), r.sb(n)};
        r.align();
        return x;
    };
    EXPECT_EQ(rect(), (Rect{-20, 120, -20, 20}));
    EXPECT_EQ(rect(), (Rect{0, 100, 0, 0}));
    EXPECT_EQ(r.u8(), 1);      // a scaling stroke
    EXPECT_EQ(r.u8(), 0);      // no fills
    EXPECT_EQ(r.u8(), 1);      // one line style
    EXPECT_EQ(r.u16(), 40);
    EXPECT_EQ(r.ub(2), 0u);    // start cap
    EXPECT_EQ(r.ub(2), 2u);    // miter join
    r.ub(12);
    EXPECT_EQ(r.u16(), 0x200); // miter limit 2.0
    EXPECT_EQ(r.u32(), 0x06070809u);
}

TEST(MorphShape, OffsetPointsAtTheEndEdges) {
    // The 32-bit offset counts from the byte after itself to the end edges. The morph fill is type
    // 0 with a start and an end RGBA; the red bytes FF 00 00 FF read little-endian as 0xFF0000FF.
    // The end edges open with zero fill and line bit counts.
    MorphShape m;
    int f = m.addFill({FillStyle::solid({255, 0, 0, 255}), FillStyle::solid({0, 0, 255, 255})});
    m.start().fill0(f).rectangle(0, 0, 100, 100);
    m.end().rectangle(0, 0, 200, 50);
    Bytes body = m.body(1);
    BitReader r(body);
    auto skipRect = [&] { int n = r.ub(5); r.ub(n * 4); r.align(); };
    skipRect();
    skipRect();
    uint32_t offset = r.u32();
    size_t afterOffset = r.pos();
    EXPECT_EQ(r.u8(), 1);      // fill count
    EXPECT_EQ(r.u8(), 0x00);
    EXPECT_EQ(r.u32(), 0xFF0000FFu);
    EXPECT_EQ(r.u32(), 0xFFFF0000u);
    EXPECT_EQ(r.u8(), 0);      // line count
    size_t endEdges = afterOffset + offset;
    ASSERT_LT(endEdges, body.size());
    // The end edges: 0 fill and 0 line bits, then a move record without styles.
    BitReader e(body.data() + endEdges, body.size() - endEdges);
    EXPECT_EQ(e.ub(8), 0u);
    EXPECT_EQ(e.ub(1), 0u);
    EXPECT_EQ(e.ub(5), 1u);    // move only
}

TEST(MorphShape, Version2WritesEdgeBoundsAndLineStyle2) {
    // Start bounds widen by half the start width 20, and end bounds by half the end width 60. So
    // the end line from 0,0 to 0,100 gives -30..30 and -30..130. After the skipped offset, each
    // line style holds both widths, 16 bits of caps, join and flags, and both colours.
    MorphShape m;
    LineStyle a = LineStyle::solid(20, {1, 1, 1, 255}), b = LineStyle::solid(60, {2, 2, 2, 255});
    int l = m.addLine({a, b});
    m.start().line(l).moveTo(0, 0).lineTo(100, 0);
    m.end().moveTo(0, 0).lineTo(0, 100);
    Bytes body = m.body(2);
    BitReader r(body);
    auto rect = [&] {
        int n = r.ub(5);
        Rect x{r.sb(n), r.sb(n), r.sb(n), r.sb(n)};
        r.align();
        return x;
    };
    EXPECT_EQ(rect(), (Rect{-10, 110, -10, 10}));   // start bounds with half the line
    EXPECT_EQ(rect(), (Rect{-30, 30, -30, 130}));
    EXPECT_EQ(rect(), (Rect{0, 100, 0, 0}));        // start edges
    EXPECT_EQ(rect(), (Rect{0, 0, 0, 100}));
    EXPECT_EQ(r.u8(), 0x01);                        // scaling strokes only
    r.u32();
    EXPECT_EQ(r.u8(), 0);                           // no fills
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u16(), 20);
    EXPECT_EQ(r.u16(), 60);
    EXPECT_EQ(r.u16(), 0);                          // caps, join, flags
    EXPECT_EQ(r.u32(), 0xFF010101u);
    EXPECT_EQ(r.u32(), 0xFF020202u);
    EXPECT_TRUE(m.ok()) << m.error();
}

TEST(Shape, SelectingAnUndefinedStyleIsAnError) {
    Shape s;
    s.addFill(FillStyle::solid({}));
    s.fill1(2).rectangle(0, 0, 10, 10);
    Movie m;
    m.defineShape(1, s);
    EXPECT_EQ(m.error(), "fill style 2 selected but only 1 defined");

    Shape t;
    t.addFill(FillStyle::solid({}));
    t.fill0(1).rectangle(0, 0, 10, 10).newStyles();
    t.fill0(1).rectangle(0, 0, 10, 10);
    Movie n;
    n.defineShape(1, t, 2);
    EXPECT_FALSE(n.ok()) << "the new list is still empty";

    Shape u;
    u.newStyles();
    Movie o;
    o.defineShape(1, u, 1);
    EXPECT_EQ(o.error(), "new style lists need DefineShape2 or later");

    MorphShape morph;
    morph.start().line(1).rectangle(0, 0, 10, 10);
    EXPECT_EQ(morph.error(), "line style 1 selected but only 0 defined");
}

} // namespace
