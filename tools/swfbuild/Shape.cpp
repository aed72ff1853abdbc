/*
 * Builds shape geometry as a list of records next to one or more style lists. The records are
 * style selections with optional moves, straight edges, curves, and markers that open a new style
 * list. lists_[0] is written before the records, and each later list is written inline at its
 * marker. Drawing calls track a pen position and grow the point bounds that bounds() and
 * edgeBounds() report. The writers turn styles and records into SHAPE bit fields whose index
 * widths follow the current style counts. MorphShape pairs a start and an end Shape with shared
 * morph styles and lays out the DefineMorphShape body, patching in the offset to the end edges.
 */
#include "swfbuild/Shape.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace swfbuild {

// ---- styles ----------------------------------------------------------------

FillStyle FillStyle::solid(Rgba c) {
    FillStyle f;
    f.color = c;
    return f;
}

// radial() and focal() start from this and change only the type (and the focal point), so every
// gradient kind carries a matrix and stops.
FillStyle FillStyle::linear(const Matrix& m, std::vector<GradientStop> stops) {
    FillStyle f;
    f.type = FillType::Linear;
    f.matrix = m;
    f.stops = std::move(stops);
    return f;
}

FillStyle FillStyle::radial(const Matrix& m, std::vector<GradientStop> stops) {
    FillStyle f = linear(m, std::move(stops));
    f.type = FillType::Radial;
    return f;
}

FillStyle FillStyle::focal(const Matrix& m, std::vector<GradientStop> stops, double focalPoint) {
    FillStyle f = linear(m, std::move(stops));
    f.type = FillType::Focal;
    f.focalPoint = focalPoint;
    return f;
}

FillStyle FillStyle::bitmap(uint16_t id, const Matrix& m, bool clipped, bool smoothed) {
    FillStyle f;
    f.type = smoothed ? (clipped ? FillType::ClippedBitmap : FillType::RepeatingBitmap)
                      : (clipped ? FillType::ClippedBitmapHard : FillType::RepeatingBitmapHard);
    f.bitmapId = id;
    f.matrix = m;
    return f;
}

static void writeColor(BitWriter& w, Rgba c, int shapeVersion) {
    if (shapeVersion >= 3) writeRgba(w, c);
    else writeRgb(w, c);
}

static bool isGradient(FillType t) {
    return t == FillType::Linear || t == FillType::Radial || t == FillType::Focal;
}

void writeFillStyle(BitWriter& w, const FillStyle& f, int shapeVersion) {
    w.u8(static_cast<uint8_t>(f.type));
    if (f.type == FillType::Solid) {
        writeColor(w, f.color, shapeVersion);
    } else if (isGradient(f.type)) {
        writeMatrix(w, f.matrix);
        // The stop count is a 4-bit field, so at most 15 stops are written and any further ones
        // are dropped.
        size_t n = std::min<size_t>(f.stops.size(), 15);
        w.ub(f.spread, 2);
        w.ub(f.interpolation, 2);
        w.ub(static_cast<uint32_t>(n), 4);
        for (size_t i = 0; i < n; ++i) {
            w.u8(f.stops[i].ratio);
            writeColor(w, f.stops[i].color, shapeVersion);
        }
        if (f.type == FillType::Focal) w.s16(toFixed8(f.focalPoint));
    } else {
        // Any type that is neither solid nor a gradient is written as a bitmap fill: the id, then
        // the matrix.
        w.u16(f.bitmapId);
        writeMatrix(w, f.matrix);
    }
}

void writeLineStyle(BitWriter& w, const LineStyle& l, int shapeVersion) {
    w.u16(l.width);
    // Before version 4 a line style is a width plus a colour: RGB for versions 1 and 2, RGBA for
    // version 3.
    if (shapeVersion < 4) {
        writeColor(w, l.color, shapeVersion);
        return;
    }
    // The version 4 bit fields come in this order: start cap, join, has-fill, no-h-scale,
    // no-v-scale, pixel hinting, five zero bits, no-close, end cap, filling exactly two bytes.
    w.ub(l.startCap, 2);
    w.ub(l.join, 2);
    w.flag(l.fill.has_value());
    w.flag(l.noHScale);
    w.flag(l.noVScale);
    w.flag(l.pixelHinting);
    w.ub(0, 5);
    w.flag(l.noClose);
    w.ub(l.endCap, 2);
    // The miter limit, in 8.8 fixed point, is present only for join 2.
    if (l.join == 2) w.u16(static_cast<uint16_t>(toFixed8(l.miterLimit)));
    // A line with a fill style writes that fill instead of its colour.
    if (l.fill) writeFillStyle(w, *l.fill, shapeVersion);
    else writeRgba(w, l.color);
}

// Counts below 255 take one byte; larger counts are 0xFF and a u16. Version 1
// fill arrays have no extended count, so they are cut at 255 entries.
static size_t writeCount(BitWriter& w, size_t n, bool extended) {
    // Returns the count actually written, so callers emit that many entries. 300 extended gives
    // 0xFF then 300; 300 not extended gives the single byte 255; 255 extended already needs the
    // 0xFF form.
    if (!extended) n = std::min<size_t>(n, 255);
    n = std::min<size_t>(n, 65535);
    if (n < 255 || !extended) {
        w.u8(static_cast<uint8_t>(n));
    } else {
        w.u8(0xFF);
        w.u16(static_cast<uint16_t>(n));
    }
    return n;
}

void writeFillStyles(BitWriter& w, const std::vector<FillStyle>& fills, int shapeVersion) {
    // Only versions 2 and up allow the extended count for fill arrays, while line arrays always
    // use it.
    size_t n = writeCount(w, fills.size(), shapeVersion >= 2);
    for (size_t i = 0; i < n; ++i) writeFillStyle(w, fills[i], shapeVersion);
}

void writeLineStyles(BitWriter& w, const std::vector<LineStyle>& lines, int shapeVersion) {
    size_t n = writeCount(w, lines.size(), true);
    for (size_t i = 0; i < n; ++i) writeLineStyle(w, lines[i], shapeVersion);
}

// ---- shape builder -----------------------------------------------------------

Shape::Shape() : lists_(1) {}

Shape Shape::filledRect(int32_t x, int32_t y, int32_t w, int32_t h, Rgba fill) {
    Shape s;
    s.fill0(s.addFill(FillStyle::solid(fill))).rectangle(x, y, w, h);
    return s;
}

void Shape::fail(const std::string& msg) {
    if (error_.empty()) error_ = msg;
}

int Shape::addFill(const FillStyle& f) {
    lists_.back().fills.push_back(f);
    // Indices are 1-based within the current (last) list, since 0 in a selection means no style.
    return static_cast<int>(lists_.back().fills.size());
}

int Shape::addLine(const LineStyle& l) {
    lists_.back().lines.push_back(l);
    maxLineWidth_ = std::max(maxLineWidth_, l.width);
    return static_cast<int>(lists_.back().lines.size());
}

Shape& Shape::newStyles() {
    Record r;
    r.kind = Kind::NewStyles;
    // The record remembers which list it opens; later addFill/addLine calls go into that list
    // because it is now lists_.back().
    r.list = lists_.size();
    lists_.emplace_back();
    records_.push_back(r);
    return *this;
}

// The style-change record the next selection or move goes into: the last
// record when it is one, otherwise a new one.
Shape::Record& Shape::styleRecord() {
    // Consecutive fill0/fill1/line/moveTo calls share one record until an edge or marker is added.
    // A record directly after a NewStyles marker is flagged, so the writer gives it all three
    // selections.
    if (records_.empty() || records_.back().kind != Kind::Style) {
        Record r;
        r.afterNewStyles = !records_.empty() && records_.back().kind == Kind::NewStyles;
        records_.push_back(r);
    }
    return records_.back();
}

// Negative indices become 0, an explicit "no style" selection, because the writer emits any
// selection of 0 or more.
Shape& Shape::fill0(int index) { styleRecord().f0 = std::max(index, 0); return *this; }
Shape& Shape::fill1(int index) { styleRecord().f1 = std::max(index, 0); return *this; }
Shape& Shape::line(int index) { styleRecord().ln = std::max(index, 0); return *this; }

void Shape::addPoint(int32_t x, int32_t y) {
    if (!haveBounds_) {
        points_ = {x, x, y, y};
        haveBounds_ = true;
        return;
    }
    points_.xmin = std::min(points_.xmin, x);
    points_.xmax = std::max(points_.xmax, x);
    points_.ymin = std::min(points_.ymin, y);
    points_.ymax = std::max(points_.ymax, y);
}

Shape& Shape::moveTo(int32_t x, int32_t y) {
    // A move goes into the style record and sets the pen but does not grow the bounds; the start
    // point is added by the first edge drawn while no bounds exist.
    Record& r = styleRecord();
    r.hasMove = true;
    r.x = x;
    r.y = y;
    penX_ = x;
    penY_ = y;
    return *this;
}

// Straight edges carry at most 17-bit deltas; longer lines are split.
static constexpr int32_t kMaxDelta = 65535;

Shape& Shape::lineTo(int32_t x, int32_t y) {
    if (!haveBounds_) addPoint(penX_, penY_);
    int64_t dx = int64_t(x) - penX_, dy = int64_t(y) - penY_;
    // pieces = ceil(max(|dx|, |dy|) / 65535), at least 1: dx = 200000, dy = 0 gives 4 pieces of
    // 50000. Each endpoint is i/pieces of the whole delta from the start, so rounding does not
    // build up and the last piece ends exactly at (x, y). A zero-length call still writes one (0,
    // 0) edge.
    int64_t pieces = std::max<int64_t>(1, (std::max(std::llabs(dx), std::llabs(dy)) + kMaxDelta - 1) / kMaxDelta);
    int32_t startX = penX_, startY = penY_;
    for (int64_t i = 1; i <= pieces; ++i) {
        int32_t px = static_cast<int32_t>(startX + dx * i / pieces);
        int32_t py = static_cast<int32_t>(startY + dy * i / pieces);
        Record r;
        r.kind = Kind::Line;
        // Each edge record stores its delta from the previous piece's end, not from the line's
        // start.
        r.x = px - penX_;
        r.y = py - penY_;
        records_.push_back(r);
        penX_ = px;
        penY_ = py;
    }
    addPoint(x, y);
    return *this;
}

Shape& Shape::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    if (!haveBounds_) addPoint(penX_, penY_);
    Record r;
    r.kind = Kind::Curve;
    // Control deltas are measured from the pen and anchor deltas from the control point. Curves
    // are not split, so a delta beyond 65535 is reported through fail().
    int64_t d[4] = {int64_t(cx) - penX_, int64_t(cy) - penY_, int64_t(x) - cx, int64_t(y) - cy};
    for (int64_t v : d)
        if (std::llabs(v) > kMaxDelta) fail("curve delta too large for an edge record");
    r.cx = static_cast<int32_t>(d[0]);
    r.cy = static_cast<int32_t>(d[1]);
    r.x = static_cast<int32_t>(d[2]);
    r.y = static_cast<int32_t>(d[3]);
    records_.push_back(r);
    // The control point joins the bounds, so edgeBounds() can be larger than the drawn curve.
    addPoint(cx, cy);
    addPoint(x, y);
    penX_ = x;
    penY_ = y;
    return *this;
}

static int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

Shape& Shape::rectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t right = clamp32(int64_t(x) + w), bottom = clamp32(int64_t(y) + h);
    moveTo(x, y);
    lineTo(right, y);
    lineTo(right, bottom);
    lineTo(x, bottom);
    lineTo(x, y);
    return *this;
}

Shape& Shape::setBounds(const Rect& shape, const Rect& edges) {
    shapeBounds_ = shape;
    edgeBounds_ = edges;
    return *this;
}

Rect Shape::edgeBounds() const {
    // Bounds set through setBounds() win; a shape with no edges reports an all-zero rectangle.
    if (edgeBounds_) return *edgeBounds_;
    return haveBounds_ ? points_ : Rect{};
}

Rect Shape::bounds() const {
    if (shapeBounds_) return *shapeBounds_;
    Rect r = edgeBounds();
    if (!haveBounds_) return r;
    // Grows by half the widest line, rounded down: edges 0..200 with a 41-twip line give -20..220.
    int32_t half = maxLineWidth_ / 2;
    return {clamp32(int64_t(r.xmin) - half), clamp32(int64_t(r.xmax) + half), clamp32(int64_t(r.ymin) - half),
            clamp32(int64_t(r.ymax) + half)};
}

uint8_t Shape::strokeFlags() const {
    uint8_t flags = 0;
    for (const StyleList& list : lists_)
        for (const LineStyle& l : list.lines) flags |= (l.noHScale || l.noVScale) ? 2 : 1;
    return flags;
}

static bool checkIndex(int index, size_t count, const char* kind, std::string& error) {
    // Indices of 0 or below always pass; positive ones must be at most count. For example, index 3
    // with 2 fills fails with "fill style 3 selected but only 2 defined".
    if (index <= 0 || static_cast<size_t>(index) <= count) return true;
    error = std::string(kind) + " style " + std::to_string(index) + " selected but only " +
            std::to_string(count) + " defined";
    return false;
}

bool Shape::indicesValid(std::string& error) const {
    size_t list = 0;
    for (const Record& r : records_) {
        // A style record is checked against the list opened by the most recent NewStyles marker
        // before it, starting from lists_[0].
        if (r.kind == Kind::NewStyles) list = r.list;
        if (r.kind != Kind::Style) continue;
        const StyleList& l = lists_[list];
        if (!checkIndex(r.f0, l.fills.size(), "fill", error) || !checkIndex(r.f1, l.fills.size(), "fill", error) ||
            !checkIndex(r.ln, l.lines.size(), "line", error))
            return false;
    }
    return true;
}

bool Shape::indicesValid(size_t fillCount, size_t lineCount, std::string& error) const {
    // Checks every selection against the given counts, ignoring NewStyles lists;
    // MorphShape::error() uses it with the morph style counts.
    for (const Record& r : records_) {
        if (r.kind != Kind::Style) continue;
        if (!checkIndex(r.f0, fillCount, "fill", error) || !checkIndex(r.f1, fillCount, "fill", error) ||
            !checkIndex(r.ln, lineCount, "line", error))
            return false;
    }
    return true;
}

void Shape::writeWithStyle(BitWriter& w, int shapeVersion) const {
    // Only the first list precedes the records; later lists are written inline by writeRecords at
    // their markers.
    writeFillStyles(w, lists_[0].fills, shapeVersion);
    writeLineStyles(w, lists_[0].lines, shapeVersion);
    writeRecords(w, shapeVersion, lists_[0].fills.size(), lists_[0].lines.size(), false);
}

void Shape::writeEdges(BitWriter& w, int shapeVersion, size_t fillCount, size_t lineCount,
                       bool movesOnly) const {
    // With movesOnly both counts are 0, so the index widths are 0, and writeRecords drops every
    // selection and NewStyles marker, keeping only moves and edges.
    writeRecords(w, shapeVersion, movesOnly ? 0 : fillCount, movesOnly ? 0 : lineCount, movesOnly);
}

namespace {

struct RecordWriter {
    BitWriter& w;
    int fillBits = 0, lineBits = 0;

    void counts(size_t fills, size_t lines) {
        // The index widths come from the style counts and stay in force until a NewStyles marker
        // calls counts() again.
        fillBits = bitsForUnsigned(static_cast<uint32_t>(fills));
        lineBits = bitsForUnsigned(static_cast<uint32_t>(lines));
        w.ub(static_cast<uint32_t>(fillBits), 4);
        w.ub(static_cast<uint32_t>(lineBits), 4);
    }

    void line(int32_t dx, int32_t dy) {
        // n is at least 2 because the 4-bit field stores n - 2.
        int n = std::max({bitsForSigned(dx), bitsForSigned(dy), 2});
        w.ub(1, 1);                       // edge record
        w.ub(1, 1);                       // straight
        w.ub(static_cast<uint32_t>(n - 2), 4);
        // An axis-aligned line writes one delta behind a vertical flag; a (0, 0) line is written
        // as horizontal with delta 0.
        bool general = dx != 0 && dy != 0;
        w.flag(general);
        if (general) {
            w.sb(dx, n);
            w.sb(dy, n);
        } else {
            w.flag(dx == 0);              // vertical line flag
            w.sb(dx == 0 ? dy : dx, n);
        }
    }

    void curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
        int n = std::max({bitsForSigned(cx), bitsForSigned(cy), bitsForSigned(ax), bitsForSigned(ay), 2});
        w.ub(1, 1);
        w.ub(0, 1);
        w.ub(static_cast<uint32_t>(n - 2), 4);
        w.sb(cx, n);
        w.sb(cy, n);
        w.sb(ax, n);
        w.sb(ay, n);
    }
};

} // namespace

void Shape::writeRecords(BitWriter& w, int shapeVersion, size_t fills, size_t lines, bool movesOnly) const {
    RecordWriter rw{w};
    rw.counts(fills, lines);
    for (const Record& r : records_) {
        switch (r.kind) {
        case Kind::Line: rw.line(r.x, r.y); break;
        case Kind::Curve: rw.curve(r.cx, r.cy, r.x, r.y); break;
        case Kind::NewStyles: {
            if (movesOnly) break;
            // A record that only carries the new styles; selections follow in
            // their own record so that every reader maps them the same way.
            w.ub(0, 1);
            w.ub(0b10000, 5);
            const StyleList& l = lists_[r.list];
            writeFillStyles(w, l.fills, shapeVersion);
            writeLineStyles(w, l.lines, shapeVersion);
            // After the new styles, the fill and line index widths are written again for the new
            // list sizes, and later selections use them.
            rw.counts(l.fills.size(), l.lines.size());
            break;
        }
        case Kind::Style: {
            // A selection block right after new styles writes all three indices, unset ones as 0,
            // so no index from an earlier list carries over.
            bool explicitAll = r.afterNewStyles && !movesOnly;
            bool hasF0 = !movesOnly && (r.f0 >= 0 || explicitAll);
            bool hasF1 = !movesOnly && (r.f1 >= 0 || explicitAll);
            bool hasLn = !movesOnly && (r.ln >= 0 || explicitAll);
            // With movesOnly, a record that only selected styles is dropped entirely.
            if (!hasF0 && !hasF1 && !hasLn && !r.hasMove) break;   // would read as the end record
            w.ub(0, 1);
            w.ub(0, 1);                   // no new styles
            w.flag(hasLn);
            w.flag(hasF1);
            w.flag(hasF0);
            w.flag(r.hasMove);
            if (r.hasMove) {
                int n = std::max(bitsForSigned(r.x), bitsForSigned(r.y));
                w.ub(static_cast<uint32_t>(n), 5);
                w.sb(r.x, n);
                w.sb(r.y, n);
            }
            if (hasF0) w.ub(static_cast<uint32_t>(std::max(r.f0, 0)), rw.fillBits);
            if (hasF1) w.ub(static_cast<uint32_t>(std::max(r.f1, 0)), rw.fillBits);
            if (hasLn) w.ub(static_cast<uint32_t>(std::max(r.ln, 0)), rw.lineBits);
            break;
        }
        }
    }
    w.ub(0, 6);                           // end record
    w.align();
}

// ---- morph shapes ------------------------------------------------------------

int MorphShape::addFill(const MorphFill& f) {
    fills_.push_back(f);
    return static_cast<int>(fills_.size());
}

int MorphShape::addLine(const MorphLine& l) {
    lines_.push_back(l);
    return static_cast<int>(lines_.size());
}

static void writeMorphFill(BitWriter& w, const MorphFill& f) {
    // The fill type, and for bitmaps the bitmap id, come from the start style only.
    w.u8(static_cast<uint8_t>(f.start.type));
    if (f.start.type == FillType::Solid) {
        writeRgba(w, f.start.color);
        writeRgba(w, f.end.color);
    } else if (isGradient(f.start.type)) {
        writeMatrix(w, f.start.matrix);
        writeMatrix(w, f.end.matrix);
        // Stops are paired by position and cut to the shorter list and to 15; the count is written
        // as a whole byte.
        size_t n = std::min<size_t>({f.start.stops.size(), f.end.stops.size(), 15});
        w.u8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) {
            w.u8(f.start.stops[i].ratio);
            writeRgba(w, f.start.stops[i].color);
            w.u8(f.end.stops[i].ratio);
            writeRgba(w, f.end.stops[i].color);
        }
        if (f.start.type == FillType::Focal) {
            w.s16(toFixed8(f.start.focalPoint));
            w.s16(toFixed8(f.end.focalPoint));
        }
    } else {
        w.u16(f.start.bitmapId);
        writeMatrix(w, f.start.matrix);
        writeMatrix(w, f.end.matrix);
    }
}

static void writeMorphLine(BitWriter& w, const MorphLine& l, int version) {
    w.u16(l.start.width);
    w.u16(l.end.width);
    if (version >= 2) {
        const LineStyle& s = l.start;
        w.ub(s.startCap, 2);
        w.ub(s.join, 2);
        // Cap, join and scaling flags come from the start style. A fill is written only when both
        // ends have one; otherwise both colours follow as RGBA.
        w.flag(s.fill && l.end.fill);
        w.flag(s.noHScale);
        w.flag(s.noVScale);
        w.flag(s.pixelHinting);
        w.ub(0, 5);
        w.flag(s.noClose);
        w.ub(s.endCap, 2);
        if (s.join == 2) w.u16(static_cast<uint16_t>(toFixed8(s.miterLimit)));
        if (s.fill && l.end.fill) {
            writeMorphFill(w, MorphFill{*s.fill, *l.end.fill});
            return;
        }
    }
    writeRgba(w, l.start.color);
    writeRgba(w, l.end.color);
}

std::string MorphShape::error() const {
    // Reports the start shape's error, then the end shape's, then the first bad selection in the
    // start shape against the morph style counts; the result is empty when there is none.
    if (!start_.ok()) return start_.error();
    if (!end_.ok()) return end_.error();
    std::string e;
    start_.indicesValid(fills_.size(), lines_.size(), e);
    return e;
}

// Edge bounds grown by half the widest morph line at that end.
static Rect grow(const Rect& r, uint16_t width) {
    int32_t half = width / 2;
    return {clamp32(int64_t(r.xmin) - half), clamp32(int64_t(r.xmax) + half), clamp32(int64_t(r.ymin) - half),
            clamp32(int64_t(r.ymax) + half)};
}

Bytes MorphShape::body(int version) const {
    // The widest line at each end sets how far that end's bounds grow.
    uint16_t startWidth = 0, endWidth = 0;
    for (const MorphLine& l : lines_) {
        startWidth = std::max(startWidth, l.start.width);
        endWidth = std::max(endWidth, l.end.width);
    }
    BitWriter w;
    writeRect(w, grow(start_.edgeBounds(), startWidth));
    writeRect(w, grow(end_.edgeBounds(), endWidth));
    // Version 2 adds the raw edge bounds and a flag byte: six zero bits, then the non-scaling and
    // scaling stroke flags, decided by each line's start style.
    if (version >= 2) {
        writeRect(w, start_.edgeBounds());
        writeRect(w, end_.edgeBounds());
        w.ub(0, 6);
        bool nonScaling = false, scaling = false;
        for (const MorphLine& l : lines_) (l.start.noHScale || l.start.noVScale ? nonScaling : scaling) = true;
        w.flag(nonScaling);
        w.flag(scaling);
    }
    // The offset counts the bytes from just after this u32 to the start of the end edges.
    size_t offsetPos = w.size();
    w.u32(0);                             // offset to the end edges, patched below
    size_t nf = writeCount(w, fills_.size(), true);
    for (size_t i = 0; i < nf; ++i) writeMorphFill(w, fills_[i]);
    size_t nl = writeCount(w, lines_.size(), true);
    for (size_t i = 0; i < nl; ++i) writeMorphLine(w, lines_[i], version);
    // The start edges use the counts actually written (nf, nl), so the index widths match the
    // arrays.
    int shapeVersion = version >= 2 ? 4 : 3;
    start_.writeEdges(w, shapeVersion, nf, nl);
    w.patchU32(offsetPos, static_cast<uint32_t>(w.size() - offsetPos - 4));
    // The end edges carry only moves and edges, with zero index widths, since the selections come
    // from the start shape.
    end_.writeEdges(w, shapeVersion, 0, 0, true);
    return w.take();
}

} // namespace swfbuild
