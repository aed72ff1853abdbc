// swfbuild — a whole SWF movie: header, definition tags and the main
// timeline, written uncompressed ("FWS") or zlib-compressed ("CWS").
//
//   Movie m;                                  // version 8, 550 x 400 px, 24 fps
//   m.frameSize(Rect::fromXYWH(0, 0, px(200), px(100))).frameRate(30);
//   Shape s;
//   s.fill0(s.addFill(FillStyle::solid({255, 0, 0}))).rectangle(0, 0, px(10), px(10));
//   m.defineShape(1, s);
//   m.place(1, 1).showFrame();
//   Bytes swf = m.bytes();                    // header, tags, End
//
// Character ids are chosen by the caller. The frame count in the header is
// the number of main-timeline ShowFrame tags unless set with frameCount().
// For version 8 and later a FileAttributes tag (flags 0) is written first
// unless fileAttributes() set other flags or autoFileAttributes(false).
// Builder errors (bad labels, oversized records) are collected: check ok()
// and error() before using the bytes.
#pragma once

#include "swfbuild/Shape.h"
#include "swfbuild/Tags.h"

#include <utility>

namespace swfbuild {

// Button record states.
enum ButtonState : uint8_t { StateUp = 1, StateOver = 2, StateDown = 4, StateHitTest = 8 };

// Button condition bits (DefineButton2 BUTTONCONDACTION); a key code k is
// added as (k << 9).
enum ButtonCondition : uint16_t {
    CondIdleToOverUp = 0x0001, CondOverUpToIdle = 0x0002, CondOverUpToOverDown = 0x0004,
    CondOverDownToOverUp = 0x0008, CondOverDownToOutDown = 0x0010,
    CondOutDownToOverDown = 0x0020, CondOutDownToIdle = 0x0040,
    CondIdleToOverDown = 0x0080, CondOverDownToIdle = 0x0100,
};

struct ButtonRecord {
    ButtonRecord() = default;
    ButtonRecord(uint8_t states, uint16_t character, uint16_t depth, const Matrix& m = {},
                 const ColorTransform& cx = {})
        : states(states), character(character), depth(depth), matrix(m), cxform(cx) {}

    uint8_t states = StateUp;                 // ButtonState bits
    uint16_t character = 0;
    uint16_t depth = 1;
    Matrix matrix;
    ColorTransform cxform;                    // DefineButton2 only
    std::optional<uint8_t> blendMode;         // DefineButton2 only
};

struct ButtonCondAction {
    uint16_t conditions = CondOverDownToOverUp;
    Bytes actions;                            // assembled code with end action
};

struct Button {
    std::vector<ButtonRecord> records;
    bool trackAsMenu = false;                 // DefineButton2 only
    // DefineButton writes only the first block's code (a release action);
    // DefineButton2 writes every block with its conditions.
    std::vector<ButtonCondAction> actions;
};

struct TextLayout {
    uint8_t align = 0;                        // 0 left, 1 right, 2 center, 3 justify
    uint16_t leftMargin = 0, rightMargin = 0;
    int16_t indent = 0, leading = 0;
};

struct EditText {
    Rect bounds;
    std::optional<std::string> text;          // initial text
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, wasStatic = false;
    bool html = false, useOutlines = false;
    std::optional<uint16_t> fontId;
    std::optional<std::string> fontClass;
    uint16_t fontHeight = 240;                // twips; written with a font id or class
    std::optional<Rgba> color;
    std::optional<uint16_t> maxLength;
    std::optional<TextLayout> layout;
    std::string variable;
};

// Lossless bitmap data before compression: format 3 (colour-mapped, table
// of colorTableSize + 1 entries first), 4 (15-bit, DefineBitsLossless only)
// or 5 (32-bit pixels). Rows are padded as the format requires.
struct LosslessImage {
    uint8_t format = 5;
    uint16_t width = 0, height = 0;
    uint8_t colorTableSize = 0;
    Bytes data;

    // 32-bit pixels from straight (not premultiplied) RGBA bytes, row after
    // row. With alpha: A, R, G, B premultiplied (DefineBitsLossless2);
    // without: a zero byte, R, G, B (DefineBitsLossless).
    static LosslessImage fromRgba(uint16_t w, uint16_t h, const Bytes& rgba, bool withAlpha);
};

struct AssetEntry {
    uint16_t id = 0;
    std::string name;
};

class Movie : public TimelineOf<Movie> {
public:
    // Header.
    Movie& version(uint8_t v) { version_ = v; return *this; }
    Movie& frameSize(const Rect& r) { frameSize_ = r; return *this; }
    Movie& frameRate(double fps) { frameRate_ = fps; return *this; }
    Movie& frameCount(uint16_t n) { frameCount_ = n; return *this; }
    Movie& compressed(bool on) { compressed_ = on; return *this; }
    Movie& fileAttributes(uint32_t flags) { fileAttributes_ = flags; return *this; }
    Movie& autoFileAttributes(bool on) { autoFileAttributes_ = on; return *this; }
    Movie& endTag(bool on) { endTag_ = on; return *this; }
    uint8_t versionNumber() const { return version_; }

    // Definitions (tags in call order, mixed with the timeline's).
    Movie& defineShape(uint16_t id, const Shape& s, int shapeVersion = 1);   // 1..4
    Movie& defineMorphShape(uint16_t id, const MorphShape& m, int morphVersion = 1);
    Movie& defineSprite(uint16_t id, const Sprite& s);
    Movie& defineButton(uint16_t id, const Button& b);
    Movie& defineButton2(uint16_t id, const Button& b);
    Movie& defineEditText(uint16_t id, const EditText& t);
    Movie& defineBitsLossless(uint16_t id, const LosslessImage& img);
    Movie& defineBitsLossless2(uint16_t id, const LosslessImage& img);
    Movie& jpegTables(const Bytes& jpeg);
    Movie& defineBits(uint16_t id, const Bytes& jpeg);
    Movie& defineBitsJpeg2(uint16_t id, const Bytes& jpeg);
    // alpha: one byte per pixel before compression (empty: none).
    Movie& defineBitsJpeg3(uint16_t id, const Bytes& jpeg, const Bytes& alpha);
    Movie& exportAssets(const std::vector<AssetEntry>& entries);
    Movie& importAssets(const std::string& url, const std::vector<AssetEntry>& entries);
    Movie& importAssets2(const std::string& url, const std::vector<AssetEntry>& entries);
    Movie& doInitAction(uint16_t spriteId, const Actions& a);
    Movie& doInitAction(uint16_t spriteId, const Bytes& code);
    // ActionScript 3: a DoABC tag with an assembled block (see Abc.h), and
    // SymbolClass pairs (id 0 names the document class).
    Movie& doAbc(const std::string& name, const Bytes& block, uint32_t flags = 1);
    Movie& symbolClass(const std::vector<AssetEntry>& entries);

    // Header frame count as written.
    uint16_t headerFrameCount() const;
    // The whole file.
    Bytes bytes() const;
    // Writes the file; false (with error()) when it cannot be written.
    bool save(const std::string& path);

private:
    uint8_t version_ = 8;
    Rect frameSize_ = Rect::fromXYWH(0, 0, 550 * 20, 400 * 20);
    double frameRate_ = 24.0;
    std::optional<uint16_t> frameCount_;
    bool compressed_ = false;
    std::optional<uint32_t> fileAttributes_;
    bool autoFileAttributes_ = true;
    bool endTag_ = true;
};

// zlib helpers (also used by the tests to look inside compressed files).
Bytes zlibCompress(const Bytes& data);
bool zlibInflate(const uint8_t* data, size_t size, Bytes& out);

} // namespace swfbuild
