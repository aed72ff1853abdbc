// The text description: commands map to the same tags as the library calls.
#include "SwfReader.h"
#include "swfbuild/Text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/common/PngFixture.h"

using namespace swfbuild;

namespace {

// Failure is not fatal, so a bad text shows its error here and the test still goes on to compare
// bytes.
Movie build(const std::string& text) {
    Movie m;
    std::string error;
    EXPECT_TRUE(buildFromText(text, m, error)) << error;
    return m;
}

TEST(Text, ExampleFileBuildsAWellFormedMovie) {
    // The path is built from PH_SOURCE_DIR, so the example is read from the source tree whatever
    // the working directory.
    std::ifstream f(std::string(PH_SOURCE_DIR) + "/tools/swfbuild/example.txt");
    ASSERT_TRUE(f);
    std::stringstream text;
    text << f.rdbuf();
    Movie m = build(text.str());
    swfcheck::ParsedMovie p = swfcheck::parseMovie(m.bytes());
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.frameCount, 3);
    EXPECT_EQ(p.xmax, px(320));
    // The rate is stored as 8.8 fixed point, so 12 frames per second reads back as 12 << 8 = 3072.
    EXPECT_EQ(p.frameRate, 12 << 8);
}

TEST(Text, CommandsWriteTheSameTagsAsTheLibrary) {
    Movie fromText = build(
        "movie version 6 size 100 50 rate 30\n"
        "bg ff8000  # orange\n"
        "shape 1 rect 0 0 10 10 fill ff0000\n"
        "sprite 2\n"
        "  place 1 depth 1 at 5 5\n"
        "  show\n"
        "end\n"
        "label first\n"
        "place 2 depth 3 name \"the clip\" ratio 7\n"
        "action push \"a\" 1 ; setvariable ; trace \"x\" ; stop\n"
        "show 2\n"
        "remove depth 3\n"
        "raw 24 00ff\n");
    // Text coordinates are pixels and library ones are twips: "size 100 50" becomes 2000 x 1000,
    // "rect 0 0 10 10" becomes 200 x 200, and "at 5 5" becomes a translation of 100, 100. The "#
    // orange" comment adds nothing.
    Movie lib;
    lib.version(6).frameSize(Rect::fromXYWH(0, 0, 2000, 1000)).frameRate(30);
    lib.backgroundColor({255, 128, 0});
    Shape s;
    s.fill0(s.addFill(FillStyle::solid({255, 0, 0}))).rectangle(0, 0, 200, 200);
    lib.defineShape(1, s);
    lib.defineSprite(2, Sprite().place(1, 1, Matrix::translate(100, 100)).showFrame());
    Place p = Place::add(2, 3);
    p.name = "the clip";
    p.ratio = 7;
    lib.frameLabel("first").place(p);
    lib.doAction(Actions().push({"a", 1}).op(Op::SetVariable).trace("x").op(Op::Stop));
    // "show 2" is two ShowFrame tags, "remove depth 3" removes at depth 3, and "raw 24 00ff"
    // writes tag 24 with the body bytes 00 FF as given.
    lib.showFrame().showFrame().remove(3).tag(24, {0x00, 0xFF});
    EXPECT_EQ(fromText.bytes(), lib.bytes());
}

TEST(Text, MorphAndButtonCommands) {
    Movie fromText = build(
        "shape 1 rect 0 0 1 1 fill 00ff00\n"
        "morph 2 0 0 10 10 ff0000 5 5 20 20 0000ff80\n"
        "button 3 up 1 release stop\n");
    Movie lib;
    // "rect 0 0 1 1" makes the same bytes as a 20 x 20 twip filledRect.
    lib.defineShape(1, Shape::filledRect(0, 0, 20, 20, {0, 255, 0}));
    MorphShape morph;
    // An eight-digit colour carries alpha: 0000ff80 is blue with alpha 0x80 = 128.
    int f = morph.addFill({FillStyle::solid({255, 0, 0}), FillStyle::solid({0, 0, 255, 128})});
    morph.start().fill0(f).rectangle(0, 0, 200, 200);
    // The end shape (5, 5, 20, 20) in pixels becomes 100, 100, 400, 400 in twips.
    morph.end().rectangle(100, 100, 400, 400);
    lib.defineMorphShape(2, morph);
    Button b;
    b.records.push_back({StateUp | StateHitTest, 1, 1});
    // The word release maps to the OverDown-to-OverUp condition.
    b.actions.push_back({CondOverDownToOverUp, Actions().op(Op::Stop).bytes()});
    lib.defineButton2(3, b);
    EXPECT_EQ(fromText.bytes(), lib.bytes());
}

// A bitmap fill shows the bitmap 1:1 from the shape's corner; press actions
// run up to the word release.
TEST(Text, ButtonPressAndReleaseActionsAndBitmapFills) {
    Movie fromText = build(
        "shape 1 rect 10 20 64 48 bitmap 7\n"
        "button 3 up 1 press push \"n\" 1 ; setvariable release stop\n");
    Movie lib;
    Shape s;
    // The bitmap matrix scales by 20 (one bitmap pixel per stage pixel) and then moves to the
    // corner (10, 20), which is 200, 400 in twips, so the picture starts at the rectangle's
    // corner.
    s.fill0(s.addFill(FillStyle::bitmap(7, Matrix::scale(20, 20).then(Matrix::translate(200, 400)), true, false)))
        .rectangle(200, 400, px(64), px(48));
    lib.defineShape(1, s, 3);
    Button b;
    b.records.push_back({StateUp | StateHitTest, 1, 1});
    // The actions after press go to the OverUp-to-OverDown condition and stop at the word release.
    b.actions.push_back({CondOverUpToOverDown, Actions().push({"n", 1}).op(Op::SetVariable).bytes()});
    b.actions.push_back({CondOverDownToOverUp, Actions().op(Op::Stop).bytes()});
    lib.defineButton2(3, b);
    EXPECT_EQ(fromText.bytes(), lib.bytes());
    // Only checks that the scale option is accepted; no bytes are compared.
    Movie scaled = build("shape 2 circle 5 5 5 bitmap 7 scale 0.5\n");
    EXPECT_TRUE(scaled.ok()) << scaled.error();
}

// A folder with pictures for `bitmap ID file PATH`, removed afterwards.
class TextPictures : public testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, so test processes that run at the same time get
        // separate folders.
        dir = std::filesystem::temp_directory_path() / ("ph_swfbuild_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "art");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the test reads it. Binary mode keeps the bytes as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

TEST_F(TextPictures, PngBecomesALosslessBitmapWithPremultipliedAlpha) {
    const png_fixture::Rgba picture =
        png_fixture::pattern(12, 5, [](uint32_t x, uint32_t y) { return (x * 40 + y * 7) % 256; });
    ASSERT_TRUE(png_fixture::writePng((dir / "art/pic.png").string(), picture));
    // Relative to the description's folder, or absolute.
    for (const std::string& path : {std::string("art/pic.png"), (dir / "art/pic.png").string()}) {
        Movie fromText;
        std::string error;
        // The fourth argument is the folder that relative paths are resolved against; the absolute
        // path in the second round does not use it.
        ASSERT_TRUE(buildFromText("bitmap 4 file \"" + path + "\"\nshape 5 rect 0 0 12 5 bitmap 4\n", fromText,
                                  error, dir.string()))
            << error;
        Movie lib;
        lib.defineBitsLossless2(4, LosslessImage::fromRgba(12, 5, picture.pixels, true));
        Shape s;
        // No translation is needed because the rectangle starts at 0, 0.
        s.fill0(s.addFill(FillStyle::bitmap(4, Matrix::scale(20, 20), true, false))).rectangle(0, 0, px(12), px(5));
        lib.defineShape(5, s, 3);
        EXPECT_EQ(fromText.bytes(), lib.bytes()) << path;
    }
    // The library's premultiplication: A, R, G, B, colours scaled by alpha.
    const Bytes one = {200, 100, 50, 128};
    const LosslessImage img = LosslessImage::fromRgba(1, 1, one, true);
    // Traced: alpha 128 comes first, then 200*128/255 ≈ 100, 100*128/255 ≈ 50 and 50*128/255 ≈ 25.
    EXPECT_EQ(img.data, (Bytes{128, 100, 50, 25}));
}

// A JPEG file goes into the movie as it is, as a DefineBitsJPEG2; a file
// named .jpg that holds no JPEG is not taken for one.
TEST_F(TextPictures, JpegFilesBecomeJpegBitmapsAsTheyAre) {
    // The well-known JPEG start (FF D8, then an APP0 marker) and end (FF D9) markers around 64
    // filler bytes.
    const std::string photo = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, '\x11') + "\xFF\xD9";
    write("photo.jpg", photo);
    Movie fromText;
    std::string error;
    ASSERT_TRUE(buildFromText("bitmap 3 file photo.jpg\n", fromText, error, dir.string())) << error;
    Movie lib;
    lib.defineBitsJpeg2(3, Bytes(photo.begin(), photo.end()));
    EXPECT_EQ(fromText.bytes(), lib.bytes());

    write("fake.jpg", "not a picture at all");
    Movie fake;
    EXPECT_FALSE(buildFromText("bitmap 3 file fake.jpg\n", fake, error, dir.string()));
    // Only the start of the message is compared; rfind(prefix, 0) == 0 means the error begins with
    // the prefix.
    EXPECT_EQ(error.rfind("line 1: " + dir.string() + "/fake.jpg: not a readable PNG file (", 0), 0u) << error;
}

TEST_F(TextPictures, PicturesThatCannotBeUsedAreReported) {
    write("text.png", "not a picture at all");
    // 9000 pixels exceeds the 8192 limit on a side.
    png_fixture::writePng((dir / "huge.png").string(), png_fixture::opaquePattern(9000, 1));
    const std::string base = dir.string() + "/";
    struct Case {
        const char* line;
        std::string error;
    } cases[] = {
        {"bitmap 1 file missing.png", "line 1: cannot read " + base + "missing.png"},
        {"bitmap 1 file art", "line 1: cannot read " + base + "art"},
        {"bitmap 1 file text.png", "line 1: " + base + "text.png: not a readable PNG file ("},
        {"bitmap 1 file huge.png", "line 1: " + base + "huge.png: a picture of 9000 x 1 pixels; each side must be 1..8192"},
        {"bitmap 1 file", "line 1: missing argument"},
        {"bitmap 1 file a.png b", "line 1: unexpected 'b'"},
    };
    // Each expected text is a prefix of the error. A folder ("art") fails as an unreadable file.
    for (const Case& c : cases) {
        Movie m;
        std::string error;
        EXPECT_FALSE(buildFromText(c.line, m, error, dir.string())) << c.line;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << ": " << error;
    }
}

TEST(Text, ActionStatementsAssemble) {
    Actions a;
    std::string error;
    // c0 is constant-pool entry 0 and r1 is register 1. The label top is defined before the if and
    // the jump that target it.
    ASSERT_TRUE(assembleText("constants \"v\" ; label top ; push c0 r1 true null undefined 2.5 -3 ; "
                             "if top ; jump top ; goto 4 ; gotolabel L ; geturl \"u\" \"_root\" ; dup",
                             a, error)) << error;
    Actions b;
    b.constantPool({"v"}).label("top");
    b.push({Push::constant(0), Push::reg(1), true, nullptr, Push::undefined(), 2.5, -3});
    b.branchIfTrue("top").jump("top").gotoFrame(4).gotoLabel("L").getUrl("u", "_root").op(Op::PushDuplicate);
    EXPECT_EQ(a.bytes(), b.bytes());
}

struct ErrorRow {
    const char* text;
    const char* error;
};

// Lets gtest name a failing row by its input text.
void PrintTo(const ErrorRow& r, std::ostream* os) { *os << r.text; }

class TextErrors : public testing::TestWithParam<ErrorRow> {};

TEST_P(TextErrors, AreReportedWithTheirLine) {
    Movie m;
    std::string error;
    EXPECT_FALSE(buildFromText(GetParam().text, m, error));
    EXPECT_EQ(error, GetParam().error);
}

const ErrorRow kErrors[] = {
    {"frobnicate", "line 1: unknown command 'frobnicate'"},
    {"\n\nshow x", "line 3: bad number 'x'"},
    {"bg 12345", "line 1: bad colour '12345' (rrggbb or rrggbbaa)"},
    {"place 1 depth", "line 1: missing number"},
    {"place 1 depth 2 spin", "line 1: unknown place option 'spin'"},
    {"action push \"open", "line 1: unterminated string"},
    {"action jump nowhere", "line 1: unknown label: nowhere"},
    {"action dance", "line 1: unknown action 'dance'"},
    {"sprite 1\nshape 2 rect 0 0 1 1", "line 2: 'shape' is not allowed inside a sprite"},
    {"sprite 1\nshow", "line 2: sprite 1 has no 'end'"},
    {"end", "line 1: 'end' without 'sprite'"},
    {"raw 2000", "line 1: bad number '2000'"},
    {"raw 24 0g", "line 1: bad hex bytes '0g'"},
    {"show 1 2", "line 1: unexpected '2'"},
};

INSTANTIATE_TEST_SUITE_P(Rows, TextErrors, testing::ValuesIn(kErrors));

} // namespace
