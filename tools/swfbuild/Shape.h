// swfbuild — shape builder: fill and line styles, edges and style changes,
// written as the SHAPEWITHSTYLE / SHAPE records of DefineShape 1–4 and
// DefineMorphShape 1–2.
//
// Usage:
//   Shape s;
//   int red = s.addFill(FillStyle::solid({255, 0, 0}));
//   s.fill0(red).rectangle(0, 0, px(100), px(50));   // twips; px() converts
//   movie.defineShape(1, s);                         // DefineShape (version 1)
//
// Coordinates are absolute twips; the builder turns them into the relative
// deltas of edge records. Style indices are 1-based into the current style
// list (0 = none). newStyles() starts a fresh list (DefineShape2 and later):
// after it, indices refer to the new list and fill/line selections start
// from none again.
#pragma once

#include "swfbuild/Bits.h"
#include "swfbuild/Records.h"

#include <optional>
#include <string>
#include <vector>

namespace swfbuild {

enum class FillType : uint8_t {
    Solid = 0x00,
    Linear = 0x10,
    Radial = 0x12,
    Focal = 0x13,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    RepeatingBitmapHard = 0x42,   // repeating, not smoothed
    ClippedBitmapHard = 0x43,     // clipped, not smoothed
};

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
};

struct FillStyle {
    FillType type = FillType::Solid;
    Rgba color;                       // solid fills
    Matrix matrix;                    // gradient or bitmap matrix
    std::vector<GradientStop> stops;  // gradients (at most 15 are written)
    uint8_t spread = 0;               // gradient spread mode (2 bits)
    uint8_t interpolation = 0;        // gradient interpolation mode (2 bits)
    double focalPoint = 0;            // focal gradients, -1..1 (8.8 fixed)
    uint16_t bitmapId = 0;            // bitmap fills

    static FillStyle solid(Rgba c);
    // Gradient square is -16384..16384 twips; the matrix maps it into the shape.
    static FillStyle linear(const Matrix& m, std::vector<GradientStop> stops);
    static FillStyle radial(const Matrix& m, std::vector<GradientStop> stops);
    static FillStyle focal(const Matrix& m, std::vector<GradientStop> stops, double focalPoint);
    // A bitmap fill; the matrix maps bitmap pixels to twips (scale 20 = 1:1).
    static FillStyle bitmap(uint16_t id, const Matrix& m, bool clipped = false, bool smoothed = true);
};

struct LineStyle {
    uint16_t width = 20;              // twips
    Rgba color;
    // LINESTYLE2 fields, written only for DefineShape4.
    uint8_t startCap = 0, join = 0, endCap = 0;   // 0 round, 1 none/bevel, 2 square/miter
    bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
    double miterLimit = 3.0;          // written when join == 2 (8.8 fixed)
    std::optional<FillStyle> fill;    // replaces the colour when set

    static LineStyle solid(uint16_t widthTwips, Rgba c) { LineStyle l; l.width = widthTwips; l.color = c; return l; }
};

// Style writers for a shape version (1..4): colours are RGB before version 3.
void writeFillStyle(BitWriter& w, const FillStyle& f, int shapeVersion);
void writeLineStyle(BitWriter& w, const LineStyle& l, int shapeVersion);
// FILLSTYLEARRAY / LINESTYLEARRAY with their counts (0xFF + u16 when needed).
void writeFillStyles(BitWriter& w, const std::vector<FillStyle>& fills, int shapeVersion);
void writeLineStyles(BitWriter& w, const std::vector<LineStyle>& lines, int shapeVersion);

class Shape {
public:
    Shape();
    // A rectangle filled with one colour (fill style 1 as fill 0), no line.
    static Shape filledRect(int32_t x, int32_t y, int32_t w, int32_t h, Rgba fill);

    // Styles of the current style list; each returns its 1-based index.
    int addFill(const FillStyle& f);
    int addLine(const LineStyle& l);
    Shape& newStyles();

    // Style selections take effect for the following edges.
    Shape& fill0(int index);
    Shape& fill1(int index);
    Shape& line(int index);

    Shape& moveTo(int32_t x, int32_t y);
    Shape& lineTo(int32_t x, int32_t y);
    Shape& curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    // A closed rectangle path starting at (x, y), drawn clockwise on screen.
    Shape& rectangle(int32_t x, int32_t y, int32_t w, int32_t h);

    // Bounds are computed from the points (shape bounds grow by half the
    // widest line); setBounds overrides both.
    Shape& setBounds(const Rect& shape, const Rect& edges);
    Rect bounds() const;
    Rect edgeBounds() const;

    // SHAPEWITHSTYLE: the first style list, then the records.
    void writeWithStyle(BitWriter& w, int shapeVersion) const;
    // SHAPE: bit counts for the given style counts, then the records. With
    // movesOnly, style selections are dropped (morph end edges).
    void writeEdges(BitWriter& w, int shapeVersion, size_t fillCount, size_t lineCount,
                    bool movesOnly = false) const;

    // DefineShape4 flag byte: bit 1 when a line style does not scale, bit 0
    // when one does.
    uint8_t strokeFlags() const;
    bool hasNewStyles() const { return lists_.size() > 1; }
    // Checks that every selection names a style of its list (or, when
    // counts are given, of a single external list such as a morph's).
    bool indicesValid(std::string& error) const;
    bool indicesValid(size_t fillCount, size_t lineCount, std::string& error) const;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    struct StyleList {
        std::vector<FillStyle> fills;
        std::vector<LineStyle> lines;
    };
    enum class Kind { Style, NewStyles, Line, Curve };
    struct Record {
        Kind kind = Kind::Style;
        bool hasMove = false;
        int32_t x = 0, y = 0;             // move target, or edge delta
        int32_t cx = 0, cy = 0;           // curve control delta
        int f0 = -1, f1 = -1, ln = -1;    // -1: unchanged
        bool afterNewStyles = false;      // write every selection explicitly
        size_t list = 0;                  // NewStyles: index of its style list
    };

    Record& styleRecord();
    void addPoint(int32_t x, int32_t y);
    void fail(const std::string& msg);
    void writeRecords(BitWriter& w, int shapeVersion, size_t fills, size_t lines, bool movesOnly) const;

    std::vector<StyleList> lists_;
    std::vector<Record> records_;
    int32_t penX_ = 0, penY_ = 0;
    bool haveBounds_ = false;
    Rect points_;
    std::optional<Rect> shapeBounds_, edgeBounds_;
    uint16_t maxLineWidth_ = 0;
    std::string error_;
};

// Morph shapes: paired start/end styles and two edge lists. The start edges
// select styles by 1-based index into the morph style lists; the end edges
// must have the same edges in the same order (only moves and edges are used).
struct MorphFill {
    FillStyle start, end;             // same type; stops must pair up
};
struct MorphLine {
    LineStyle start, end;             // widths and colours are morphed
};

class MorphShape {
public:
    int addFill(const MorphFill& f);
    int addLine(const MorphLine& l);
    Shape& start() { return start_; }
    Shape& end() { return end_; }

    // The tag body after the character id for DefineMorphShape (version 1)
    // or DefineMorphShape2 (version 2).
    Bytes body(int version) const;
    bool ok() const { return error().empty(); }
    std::string error() const;

private:
    std::vector<MorphFill> fills_;
    std::vector<MorphLine> lines_;
    Shape start_, end_;
};

} // namespace swfbuild
