// Byte-exact rows for the bit writer and the value records.
#include "swfbuild/Records.h"
#include "swfbuild/Tags.h"

#include <gtest/gtest.h>

#include <functional>

using namespace swfbuild;

namespace {

// One byte-exact case: a label for test names, a write action run on a fresh BitWriter, and the
// bytes take() must return.
struct Row {
    const char* what;
    std::function<void(BitWriter&)> write;
    Bytes expected;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.what; }

class RecordBytes : public testing::TestWithParam<Row> {};

TEST_P(RecordBytes, WritesExpectedBytes) {
    BitWriter w;
    GetParam().write(w);
    // take() returns a partial last byte padded with zero bits, as the three-bit row shows.
    EXPECT_EQ(w.take(), GetParam().expected);
}

const Row kRows[] = {
    // Bit fields pack most significant bit first; byte writes flush the partial byte.
    {"ub 3 bits then align", [](BitWriter& w) { w.ub(5, 3); }, {0xA0}},
    {"ub across bytes", [](BitWriter& w) { w.ub(0x1FF, 9); }, {0xFF, 0x80}},
    {"sb negative", [](BitWriter& w) { w.sb(-2, 4); }, {0xE0}},
    {"u8 after bits pads", [](BitWriter& w) { w.ub(1, 1); w.u8(0x42); }, {0x80, 0x42}},
    {"u16 little-endian", [](BitWriter& w) { w.u16(0x1234); }, {0x34, 0x12}},
    {"u32 little-endian", [](BitWriter& w) { w.u32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
    {"string with NUL", [](BitWriter& w) { w.string("ab"); }, {'a', 'b', 0}},
    {"encoded u32 one byte", [](BitWriter& w) { w.encodedU32(0x7F); }, {0x7F}},
    {"encoded u32 two bytes", [](BitWriter& w) { w.encodedU32(300); }, {0xAC, 0x02}},
    {"double high half first", [](BitWriter& w) { w.swfDouble(1.0); },
     {0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}},
    // RECT
    {"rect 550x400 px", [](BitWriter& w) { writeRect(w, {0, 11000, 0, 8000}); },
     {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}},
    {"rect empty uses 0 bits", [](BitWriter& w) { writeRect(w, {}); }, {0x00}},
    {"rect negative values", [](BitWriter& w) { writeRect(w, {-20, 20, -1, 1}); }, {0x35, 0x8A, 0x7E, 0x08}},
    // MATRIX
    {"matrix identity", [](BitWriter& w) { writeMatrix(w, Matrix::identity()); }, {0x00}},
    {"matrix translate", [](BitWriter& w) { writeMatrix(w, Matrix::translate(20, -20)); }, {0x0C, 0xA5, 0x80}},
    {"matrix scale", [](BitWriter& w) { writeMatrix(w, Matrix::scale(2, 0.5)); },
     {0xCD, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},
    {"matrix rotate 90", [](BitWriter& w) { writeMatrix(w, Matrix::rotate(90)); },
     {0x83, 0x24, 0x00, 0x03, 0x00, 0x00, 0x00}},
    // CXFORM
    {"cxform identity", [](BitWriter& w) { writeCxformWithAlpha(w, {}); }, {0x00}},
    {"cxform alpha multiply", [](BitWriter& w) { writeCxformWithAlpha(w, ColorTransform::multiply(0.5, 1, 1)); },
     {0x68, 0x80, 0x40, 0x10, 0x04, 0x00}},
    {"cxform add without alpha", [](BitWriter& w) { writeCxform(w, ColorTransform::add(10, -10, 0, 99)); },
     {0x95, 0x56, 0x00}},
    // Colours
    {"rgb drops alpha", [](BitWriter& w) { writeRgb(w, {1, 2, 3, 4}); }, {1, 2, 3}},
    {"rgba", [](BitWriter& w) { writeRgba(w, {1, 2, 3, 4}); }, {1, 2, 3, 4}},
    // Tag headers
    {"short tag header", [](BitWriter& w) { writeTag(w, {TagShowFrame, {}, false}); }, {0x40, 0x00}},
    {"short tag with body", [](BitWriter& w) { writeTag(w, {TagSetBackgroundColor, {1, 2, 3}, false}); },
     {0x43, 0x02, 1, 2, 3}},
    {"forced long header", [](BitWriter& w) { writeTag(w, {TagShowFrame, {}, true}); },
     {0x7F, 0x00, 0, 0, 0, 0}},
    {"bitmap tags are long", [](BitWriter& w) { writeTag(w, {TagDefineBitsLossless, {9}, false}); },
     {0x3F, 0x05, 1, 0, 0, 0, 9}},
};

INSTANTIATE_TEST_SUITE_P(Rows, RecordBytes, testing::ValuesIn(kRows));

TEST(TagHeader, LengthOf63AndMoreIsLong) {
    // Lengths up to 62 fit the six-bit field. 63 is the escape value, so it and longer bodies take
    // a 32-bit length, whose low byte is checked at b[2].
    for (size_t len : {62u, 63u, 64u}) {
        Bytes b = encodeTag({TagDoAction, Bytes(len, 0), false});
        bool isLong = len >= 63;
        ASSERT_EQ(b.size(), len + (isLong ? 6 : 2)) << len;
        EXPECT_EQ(b[0] & 0x3F, isLong ? 0x3F : static_cast<int>(len));
        if (isLong) {
            EXPECT_EQ(b[2], len);
        }
    }
}

TEST(BitCounts, MinimalSignedAndUnsigned) {
    // Signed counts include the sign bit, so 1 needs 2 bits, -1 needs 1 and 128 needs 9, while 0
    // needs none in either form.
    struct { int32_t v; int bits; } signedRows[] = {{0, 0}, {1, 2}, {-1, 1}, {-2, 2}, {127, 8}, {-128, 8}, {128, 9}};
    for (auto r : signedRows) EXPECT_EQ(bitsForSigned(r.v), r.bits) << r.v;
    struct { uint32_t v; int bits; } unsignedRows[] = {{0, 0}, {1, 1}, {2, 2}, {255, 8}, {256, 9}};
    for (auto r : unsignedRows) EXPECT_EQ(bitsForUnsigned(r.v), r.bits) << r.v;
}

TEST(Rgba, ParsesHex) {
    Rgba c;
    // Six hex digits give an opaque colour, eight add alpha as the last pair, and a leading # is
    // accepted. An odd length or a non-hex digit fails.
    ASSERT_TRUE(Rgba::parseHex("#ff8000", c));
    EXPECT_EQ(c, (Rgba{255, 128, 0, 255}));
    ASSERT_TRUE(Rgba::parseHex("01020304", c));
    EXPECT_EQ(c, (Rgba{1, 2, 3, 4}));
    EXPECT_FALSE(Rgba::parseHex("12345", c));
    EXPECT_FALSE(Rgba::parseHex("zz0000", c));
}

TEST(Matrix, ThenComposesTranslationAfterScale) {
    // then applies the receiver first. Translating after scaling keeps the offset 100, 200, while
    // scaling after translating doubles 10, 10 to 20, 20.
    Matrix m = Matrix::scale(2, 3).then(Matrix::translate(100, 200));
    EXPECT_EQ(m, (Matrix{2, 0, 0, 3, 100, 200}));
    Matrix n = Matrix::translate(10, 10).then(Matrix::scale(2, 2));
    EXPECT_EQ(n.tx, 20);
    EXPECT_EQ(n.ty, 20);
}

TEST(Px, ConvertsToTwips) {
    EXPECT_EQ(px(1), 20);
    EXPECT_EQ(px(2.5), 50);
    EXPECT_EQ(px(-0.05), -1);
}

} // namespace
