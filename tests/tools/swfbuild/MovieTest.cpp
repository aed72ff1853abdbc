// Whole movies: header fields, compression, tag lists and the bodies of the
// control and definition tags.
#include "SwfReader.h"
#include "swfbuild/Movie.h"

#include <gtest/gtest.h>

using namespace swfbuild;
using swfcheck::BitReader;
using swfcheck::parseMovie;

namespace {

// Builds a 200 by 100 movie at 12.5 frames per second with one solid red square as character 1.
// The square is shown in the first frame and removed in a second frame labelled "second". Several
// tests share this movie, so changing it changes their expected tag lists and header values.
Movie smallMovie() {
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(200), px(100))).frameRate(12.5);
    Shape s;
    s.fill0(s.addFill(FillStyle::solid({255, 0, 0}))).rectangle(0, 0, px(10), px(10));
    m.defineShape(1, s);
    m.place(1, 1).showFrame();
    m.frameLabel("second").remove(1).showFrame();
    return m;
}

// Reduces parsed tags to their codes, so tag order can be compared as one vector without the
// bodies.
std::vector<uint16_t> codes(const std::vector<swfcheck::TagRecord>& tags) {
    std::vector<uint16_t> c;
    for (const auto& t : tags) c.push_back(t.code);
    return c;
}

// The expected list starts with FileAttributes although smallMovie never asks for it, because the
// default version 8 adds it on its own. The frame count of 2 comes from the two showFrame calls.
TEST(Movie, HeaderFieldsAreWritten) {
    Movie m = smallMovie();
    ASSERT_TRUE(m.ok()) << m.error();
    swfcheck::ParsedMovie p = parseMovie(m.bytes());
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.signature, "FWS");
    EXPECT_EQ(p.version, 8);
    // The header RECT holds twips, so the frame size 200 by 100 appears as 4000 by 2000.
    EXPECT_EQ(p.xmax, 4000);
    EXPECT_EQ(p.ymax, 2000);
    // 0x0C is the whole part 12, and 0x80 is 0.5 times 256.
    EXPECT_EQ(p.frameRate, 0x0C80);   // 12.5 in 8.8
    EXPECT_EQ(p.frameCount, 2);
    EXPECT_EQ(codes(p.tags), (std::vector<uint16_t>{TagFileAttributes, TagDefineShape, TagPlaceObject2,
                                                    TagShowFrame, TagFrameLabel, TagRemoveObject2,
                                                    TagShowFrame, TagEnd}));
}

// plain is taken before compressed(true) switches the movie, so both byte vectors come from the
// same tags. compressed(true) returns the movie itself, which is why bytes() chains on.
TEST(Movie, CompressedFileInflatesToTheUncompressedOne) {
    Movie m = smallMovie();
    Bytes plain = m.bytes();
    Bytes packed = m.compressed(true).bytes();
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "CWS");
    // Only the signature changes; the length field keeps the uncompressed size rather than the
    // packed one.
    EXPECT_EQ(Bytes(packed.begin() + 3, packed.begin() + 8), Bytes(plain.begin() + 3, plain.begin() + 8))
        << "version and the uncompressed length";
    Bytes inflated;
    // Everything after the eight-byte header is one zlib stream, and it must inflate to the plain
    // body from the frame size on.
    ASSERT_TRUE(zlibInflate(packed.data() + 8, packed.size() - 8, inflated));
    EXPECT_EQ(inflated, Bytes(plain.begin() + 8, plain.end()));
}

TEST(Movie, FrameCountCanBeSetAndEndTagLeftOut) {
    Movie m;
    // frameCount(0) overrides the count the showFrame call would give. endTag(false) leaves the
    // End tag off, which the parser reports as an error while still listing the tags it read.
    m.version(6).frameCount(0).endTag(false).showFrame();
    Bytes b = m.bytes();
    // Version 6: no FileAttributes; the last two bytes are the ShowFrame tag.
    swfcheck::ParsedMovie p = parseMovie(b);
    EXPECT_EQ(p.frameCount, 0);
    EXPECT_EQ(p.error, "no End tag");
    ASSERT_EQ(p.tags.size(), 1u);
    EXPECT_EQ(p.tags[0].code, TagShowFrame);
}

TEST(Movie, FileAttributesFlagsAndOptOut) {
    Movie m;
    // fileAttributes(0x08) replaces the automatic flags, and the body is that value as a
    // little-endian 32-bit word. The second movie, with autoFileAttributes(false) and no other
    // tags, still ends with End.
    m.fileAttributes(0x08);
    swfcheck::ParsedMovie p = parseMovie(m.bytes());
    ASSERT_EQ(p.tags.front().code, TagFileAttributes);
    EXPECT_EQ(p.tags.front().body, (Bytes{0x08, 0, 0, 0}));
    Movie n;
    n.autoFileAttributes(false);
    EXPECT_EQ(codes(parseMovie(n.bytes()).tags), (std::vector<uint16_t>{TagEnd}));
}

TEST(Movie, SpriteNestsItsOwnTagsAndFrameCount) {
    Sprite s;
    // The three showFrame calls give the sprite its frame count of 3, while frameCount(9)
    // overrides the count of an empty sprite. tags[1] is the first sprite because FileAttributes
    // comes first.
    s.place(1, 1).showFrame().doAction(Actions().op(Op::Stop)).showFrame().showFrame();
    Movie m;
    m.defineSprite(5, s);
    m.defineSprite(6, Sprite().frameCount(9));
    swfcheck::ParsedMovie p = parseMovie(m.bytes());
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.tags[1].code, TagDefineSprite);
    uint16_t id = 0, frames = 0;
    std::vector<swfcheck::TagRecord> inner;
    std::string err;
    // checkSprite splits a DefineSprite body into id, frame count and nested tags, and the nested
    // list ends with its own End tag.
    ASSERT_TRUE(swfcheck::checkSprite(p.tags[1].body, id, frames, inner, err)) << err;
    EXPECT_EQ(id, 5);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(codes(inner), (std::vector<uint16_t>{TagPlaceObject2, TagShowFrame, TagDoAction, TagShowFrame,
                                                   TagShowFrame, TagEnd}));
    inner.clear();
    ASSERT_TRUE(swfcheck::checkSprite(p.tags[2].body, id, frames, inner, err)) << err;
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(p.frameCount, 0) << "sprite frames do not count for the movie";
}

// One PlaceObject2 case: a label that PrintTo shows in test names, the Place to encode and its
// exact body.
struct PlaceRow {
    const char* what;
    Place place;
    Bytes expected;
};

void PrintTo(const PlaceRow& r, std::ostream* os) { *os << r.what; }

// Sets name, ratio and clip depth together, so the row checks their order in the body. Ratio 0x102
// is written as 0x02 0x01, then comes the NUL-ended name, then clip depth 7. Flags 0x72 combine
// these three bits with the character bit 0x02.
Place named() {
    Place p = Place::add(3, 2);
    p.name = "n";
    p.ratio = 0x102;
    p.clipDepth = 7;
    return p;
}

// A move at depth 4 with an explicit identity matrix and colour transform. Both are still written,
// one zero byte each, and flags 0x0D mark move, matrix and colour transform.
Place withCxform() {
    Place p = Place::moveAt(4);
    p.matrix = Matrix::identity();
    p.cxform = ColorTransform::identity();
    return p;
}

// One clip action on two events, with key code 65 and two action bytes. Flags 0x82 add the
// clip-actions bit to the character bit, and the record size 3 counts the key code byte plus the
// actions.
Place withClipAction() {
    Place p = Place::add(1, 1);
    p.clipActions.push_back({EventKeyPress | EventLoad, 65, {0x07, 0x00}});
    return p;
}

class PlaceBytes : public testing::TestWithParam<PlaceRow> {};

TEST_P(PlaceBytes, PlaceObject2Body) {
    EXPECT_EQ(placeObject2Body(GetParam().place), GetParam().expected);
}

// In add and replace bodies the depth comes before the character id, so add(3, 2) writes depth 2
// then id 3. Move writes only the depth, and replace sets both the move and character bits as
// 0x03.
const PlaceRow kPlaceRows[] = {
    {"add", Place::add(3, 2), {0x02, 0x02, 0x00, 0x03, 0x00}},
    {"move", Place::moveAt(2), {0x01, 0x02, 0x00}},
    {"replace", Place::replace(3, 2), {0x03, 0x02, 0x00, 0x03, 0x00}},
    {"name ratio clip depth", named(),
     {0x72, 0x02, 0x00, 0x03, 0x00, 0x02, 0x01, 'n', 0x00, 0x07, 0x00}},
    {"matrix and cxform", withCxform(), {0x0D, 0x04, 0x00, 0x00, 0x00}},
    {"clip action with key code", withClipAction(),
     {0x82, 0x01, 0x00, 0x01, 0x00,
      0x00, 0x00,                   // reserved
      0x01, 0x00, 0x02, 0x00,       // all events
      0x01, 0x00, 0x02, 0x00,       // this record's events
      0x03, 0x00, 0x00, 0x00,       // size: key code + 2 action bytes
      65, 0x07, 0x00,
      0x00, 0x00, 0x00, 0x00}},     // end of clip actions
};

INSTANTIATE_TEST_SUITE_P(Rows, PlaceBytes, testing::ValuesIn(kPlaceRows));

// PlaceObject3 writes a second flag byte, here 0x2A for visible, class name and blend mode. It
// puts the class name before the character id, and blend mode 3 and visible 1 follow at the end.
TEST(Place, PlaceObject3AddsSecondFlagByteAndExtras) {
    Place p = Place::add(3, 2);
    p.className = "C";
    p.blendMode = 3;
    p.visible = 1;
    EXPECT_EQ(placeObject3Body(p), (Bytes{0x02, 0x2A, 0x02, 0x00, 'C', 0x00, 0x03, 0x00, 0x03, 0x01}));
}

// PlaceObject and RemoveObject put the character id before the depth, the reverse of PlaceObject2.
// The colour transform has no alpha, so it takes 36 bits in five bytes: 0x68 means no add,
// multiply present and ten bits per value, and red 0.5 is 128 in 8.8.
TEST(Place, PlaceObjectAndRemoveObject) {
    Timeline t;
    t.placeObject(3, 2, Matrix::identity(), ColorTransform::multiply(0.5, 1, 1));
    t.removeObject(3, 2);
    EXPECT_EQ(t.tags()[0].code, TagPlaceObject);
    EXPECT_EQ(t.tags()[0].body, (Bytes{0x03, 0x00, 0x02, 0x00, 0x00, 0x68, 0x80, 0x40, 0x10, 0x00}));
    EXPECT_EQ(t.tags()[1].body, (Bytes{0x03, 0x00, 0x02, 0x00}));
}

// The named-anchor flag adds a trailing 1 after the label, and the background colour drops its
// alpha. The StartSound flags 0x2C cover sync stop, envelope and loops. Then come loops 2, one
// envelope point, its 32-bit position 5, and levels 6 and 7.
TEST(Timeline, SmallControlTags) {
    Timeline t;
    t.frameLabel("a", true).backgroundColor({1, 2, 3, 4});
    SoundInfo info;
    info.syncStop = true;
    info.loops = 2;
    info.envelope.push_back({5, 6, 7});
    t.startSound(9, info);
    EXPECT_EQ(t.tags()[0].body, (Bytes{'a', 0x00, 0x01}));
    EXPECT_EQ(t.tags()[1].body, (Bytes{1, 2, 3}));
    EXPECT_EQ(t.tags()[2].body, (Bytes{0x09, 0x00, 0x2C, 0x02, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0x06,
                                       0x00, 0x07, 0x00}));
}

TEST(Movie, ButtonsWithConditionActions) {
    Button b;
    b.records.push_back({StateUp | StateHitTest, 1, 1, Matrix::identity()});
    b.actions.push_back({CondOverDownToOverUp, {0x07, 0x00}});
    // Key code 13 sits from bit 9 of the condition word up, so 13 << 9 adds 0x1A00. The cast is
    // needed because the expression is an int.
    b.actions.push_back({static_cast<uint16_t>(CondIdleToOverUp | (13 << 9)), {0x06, 0x00}});
    Movie m;
    m.defineButton(2, b).defineButton2(3, b);
    // DefineButton writes record flags 0x09, character 1, depth 1 and an identity matrix, then the
    // end byte and only the first action list. The second condition's actions are not in its body.
    EXPECT_EQ(m.tags()[0].body, (Bytes{0x02, 0x00, 0x09, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00}));
    // In DefineButton2 each record also carries a colour transform, making 7 bytes. The offset
    // 0x0A therefore counts its own 2 bytes, the record and the end byte. Each condition block
    // starts with the size to the next block, 6 for the first, and 0 marks the last.
    EXPECT_EQ(m.tags()[1].body, (Bytes{0x03, 0x00, 0x00,
                                       0x0A, 0x00,                               // offset to actions
                                       0x09, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, // record
                                       0x00,                                     // end of records
                                       0x06, 0x00, 0x08, 0x00, 0x07, 0x00,       // first block
                                       0x00, 0x00, 0x01, 0x1A, 0x06, 0x00}));    // last block
}

TEST(Movie, EditTextFields) {
    EditText t;
    t.bounds = {0, 20, 0, 20};
    t.text = "hi";
    t.border = true;
    t.fontId = 4;
    t.fontHeight = 200;
    t.color = Rgba{1, 2, 3, 4};
    t.layout = TextLayout{2, 5, 6, -1, 3};
    t.variable = "v";
    Movie m;
    m.defineEditText(8, t);
    // The bounds {0, 20, 0, 20} pack six bits per value into 0x30 0x0A 0x00 0xA0. The layout
    // follows as an align byte, then 16-bit fields with indent -1 written as 0xFFFF. The variable
    // name is written before the initial text.
    EXPECT_EQ(m.tags()[0].body, (Bytes{0x08, 0x00, 0x30, 0x0A, 0x00, 0xA0,   // id, rect
                                       0x85, 0x28,                           // flags
                                       0x04, 0x00, 0xC8, 0x00, 1, 2, 3, 4,    // font, height, colour
                                       0x02, 0x05, 0x00, 0x06, 0x00, 0xFF, 0xFF, 0x03, 0x00,
                                       'v', 0x00, 'h', 'i', 0x00}));
}

TEST(Movie, LosslessBitmapsInflateToTheirPixels) {
    Bytes rgba = {64, 0, 255, 128, 10, 20, 30, 255};
    Movie m;
    // The first pixel has alpha 128, so premultiplying gives 64*128/255 = 32 for red and
    // 255*128/255 = 128 for blue. The opaque second pixel stays 10, 20, 30. The seven-byte header
    // is id, format 5, width 2 and height 1.
    m.defineBitsLossless2(4, LosslessImage::fromRgba(2, 1, rgba, true));
    m.defineBitsLossless(5, LosslessImage::fromRgba(2, 1, rgba, false));
    const Bytes& b2 = m.tags()[0].body;
    EXPECT_EQ(Bytes(b2.begin(), b2.begin() + 7), (Bytes{0x04, 0x00, 0x05, 0x02, 0x00, 0x01, 0x00}));
    Bytes px2;
    ASSERT_TRUE(zlibInflate(b2.data() + 7, b2.size() - 7, px2));
    EXPECT_EQ(px2, (Bytes{128, 32, 0, 128, 255, 10, 20, 30})) << "premultiplied ARGB";
    const Bytes& b1 = m.tags()[1].body;
    Bytes px1;
    ASSERT_TRUE(zlibInflate(b1.data() + 7, b1.size() - 7, px1));
    // Without alpha each pixel still takes four bytes with a zero first byte, and the colours are
    // not premultiplied.
    EXPECT_EQ(px1, (Bytes{0, 64, 0, 255, 0, 10, 20, 30}));
    // The body is short, yet the low six bits of the header's first byte are 0x3F, the long-form
    // length marker.
    EXPECT_TRUE(encodeTag(m.tags()[0]).at(0) == 0x3F) << "bitmap tags use the long header";
}

TEST(Movie, AssetTagsAndInitActions) {
    Movie m;
    m.exportAssets({{1, "a"}}).importAssets("u.swf", {{2, "b"}}).importAssets2("direct_texture", {{3, "c"}});
    m.doInitAction(7, Actions().op(Op::Stop));
    m.defineBitsJpeg3(9, {0xFF, 0xD8}, {});
    // ImportAssets2 is checked only from the end, so the two bytes 0x01 0x00 before the count
    // follow the URL. DoInitAction holds sprite id 7 and the action bytes with their closing 0x00.
    // With an empty alpha list DefineBitsJpeg3 ends right after the JPEG data, and its 32-bit
    // offset is the JPEG length 2.
    EXPECT_EQ(m.tags()[0].body, (Bytes{0x01, 0x00, 0x01, 0x00, 'a', 0x00}));
    EXPECT_EQ(m.tags()[1].body, (Bytes{'u', '.', 's', 'w', 'f', 0x00, 0x01, 0x00, 0x02, 0x00, 'b', 0x00}));
    Bytes i2 = m.tags()[2].body;
    EXPECT_EQ(Bytes(i2.end() - 8, i2.end()), (Bytes{0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 'c', 0x00}));
    EXPECT_EQ(m.tags()[3].body, (Bytes{0x07, 0x00, 0x07, 0x00}));
    EXPECT_EQ(m.tags()[4].body, (Bytes{0x09, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xD8}));
}

TEST(Movie, JpegTagsCarryTheirDataUnchanged) {
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    Movie m;
    // The JPEG bytes are copied as given. DefineBitsJpeg3 stores the data length 4 as a 32-bit
    // value before the data and puts a zlib stream of the alpha bytes after it.
    m.jpegTables(jpeg).defineBits(1, jpeg).defineBitsJpeg2(2, jpeg).defineBitsJpeg3(3, jpeg, {255, 0});
    EXPECT_EQ(m.tags()[0].code, TagJPEGTables);
    EXPECT_EQ(m.tags()[0].body, jpeg);
    EXPECT_EQ(m.tags()[1].body, (Bytes{0x01, 0x00, 0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_EQ(m.tags()[2].code, TagDefineBitsJPEG2);
    const Bytes& j3 = m.tags()[3].body;
    EXPECT_EQ(Bytes(j3.begin(), j3.begin() + 10), (Bytes{0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0xFF, 0xD8, 0xFF, 0xD9}));
    Bytes alpha;
    ASSERT_TRUE(zlibInflate(j3.data() + 10, j3.size() - 10, alpha));
    EXPECT_EQ(alpha, (Bytes{255, 0}));
}

TEST(Movie, ColourMappedLosslessWritesItsTableSize) {
    LosslessImage img;
    img.format = 3;
    img.width = 1;
    img.height = 1;
    img.colorTableSize = 1;   // two entries
    // Colour-mapped format 3 adds a table-size byte after width and height, so the header is 8
    // bytes. The data is two RGB table entries followed by one index padded to four bytes, and it
    // must come back unchanged after inflating.
    img.data = {1, 2, 3, 4, 5, 6, 1, 0, 0, 0};
    Movie m;
    m.defineBitsLossless(6, img);
    const Bytes& b = m.tags()[0].body;
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), (Bytes{0x06, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x01}));
    Bytes data;
    ASSERT_TRUE(zlibInflate(b.data() + 8, b.size() - 8, data));
    EXPECT_EQ(data, img.data);
}

TEST(Movie, ChainedCallsMixDefinitionsAndControlTags) {
    Movie m;
    // tags() holds only the tags asked for, five here, without the automatic FileAttributes or the
    // End tag. headerFrameCount counts the two showFrame calls.
    m.defineShape(1, Shape::filledRect(0, 0, 20, 20, {0, 255, 0})).place(1, 1).showFrame().remove(1).showFrame();
    EXPECT_EQ(m.headerFrameCount(), 2);
    EXPECT_EQ(m.tags().size(), 5u);
}

// The snippets of README.md, kept compiling here.
TEST(Movie, ReadmeSnippetsBuild) {
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(320), px(240))).frameRate(12);
    Shape s;
    s.fill0(s.addFill(FillStyle::solid({255, 0, 0}))).rectangle(0, 0, px(40), px(40));
    m.defineShape(1, s);
    m.place(1, 1, Matrix::translate(px(10), px(10)));
    m.doAction(Actions().trace("hello").op(Op::Stop));
    m.showFrame();

    Sprite clip;
    clip.place(1, 1).showFrame().doAction(Actions().op(Op::Stop)).showFrame();
    m.defineSprite(2, clip);

    Place p = Place::add(2, 5);
    p.name = "walker";
    p.matrix = Matrix::scale(2, 2).then(Matrix::translate(px(50), px(60)));
    p.cxform = ColorTransform::multiply(1, 1, 1, 0.5);
    p.clipActions.push_back({EventEnterFrame, 0, Actions().trace("tick").bytes()});
    m.place(p);

    Button b;
    b.records.push_back({StateUp | StateOver | StateDown | StateHitTest, 1, 1});
    b.actions.push_back({CondOverDownToOverUp, Actions().gotoLabel("menu").op(Op::Play).bytes()});
    m.defineButton2(3, b);

    Actions code;
    code.push({"i", 0}).op(Op::SetVariable)
        .label("loop")
        .push({"i", "i"}).op(Op::GetVariable).op(Op::Increment).op(Op::SetVariable)
        .push({"i"}).op(Op::GetVariable).push(10).op(Op::Less).branchIfTrue("loop")
        .defineFunction2("twice", 2, PreloadThis, {{1, "x"}},
                         Actions().push({Push::reg(1), 2}).op(Op::Multiply).op(Op::Return));
    m.doAction(code);
    // Appends a raw tag with code 24 and an empty body.
    m.tag(24, {});

    ASSERT_TRUE(m.ok()) << m.error();
    swfcheck::ParsedMovie parsed = parseMovie(m.compressed(true).bytes());
    EXPECT_EQ(parsed.error, "");
    // Only the one showFrame on the main timeline counts; the sprite's frames stay inside its own
    // tag.
    EXPECT_EQ(parsed.frameCount, 1);
}

TEST(Movie, ErrorsFromPartsReachTheMovie) {
    Movie m;
    // An undefined jump label inside an Actions list makes the movie report an error whose text
    // names the label.
    m.doAction(Actions().jump("missing"));
    EXPECT_FALSE(m.ok());
    EXPECT_NE(m.error().find("missing"), std::string::npos);
}

TEST(Movie, EveryTagOfABusyMovieIsWellFormed) {
    Movie m;
    m.compressed(true);
    // Each round adds four tags: a shape in versions cycling 2, 3, 4, 1, a named placement, a raw
    // tag and a frame. The 20 rounds plus FileAttributes and End therefore give 82 tags. Raw
    // bodies grow from 5 to 100 bytes, crossing the 63-byte switch to the long header.
    for (uint16_t id = 1; id <= 20; ++id) {
        Shape s;
        s.fill0(s.addFill(FillStyle::solid({uint8_t(id), 0, 0}))).rectangle(0, 0, id * 100, id * 50);
        m.defineShape(id, s, 1 + id % 4);
        Place p = Place::add(id, id);
        p.name = "clip" + std::to_string(id);
        m.place(p);
        m.tag(200, Bytes(id * 5, 0xAB));   // raw tags of any length
        m.showFrame();
    }
    swfcheck::ParsedMovie p = parseMovie(m.bytes());
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.frameCount, 20);
    EXPECT_EQ(p.tags.size(), 1u + 20 * 4 + 1);
}

} // namespace
