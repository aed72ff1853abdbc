// Byte-exact rows for the action assembler.
#include "swfbuild/Actions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace swfbuild;

namespace {

// One parameterised case: a name for test output, a lambda that drives the assembler, and the
// exact bytes that bytes(false) must give.
struct Row {
    const char* what;
    std::function<void(Actions&)> build;
    Bytes expected;   // without the end action
};

// gtest finds PrintTo by argument-dependent lookup, so a failing row shows its name instead of raw
// bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.what; }

class ActionBytes : public testing::TestWithParam<Row> {};

// ok() is asserted first, so a row whose build failed reports error() rather than a byte mismatch.
TEST_P(ActionBytes, AssemblesExpectedBytes) {
    Actions a;
    GetParam().build(a);
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a.bytes(false), GetParam().expected);
}

// Codes from 0x80 up carry a 16-bit little-endian length after the code: push "a" has length 3
// (type 0, 'a', NUL). Branch offsets count from the end of the branch record: in "jump backwards",
// Play takes 1 byte and the jump 5, so the jump back to the start is -6, written FA FF. A constant
// above 255 switches to the 16-bit type 9: 300 is written 2C 01.
const Row kRows[] = {
    {"one-byte action", [](Actions& a) { a.op(Op::Stop); }, {0x07}},
    {"push string", [](Actions& a) { a.push("a"); }, {0x96, 0x03, 0x00, 0x00, 'a', 0x00}},
    {"push float", [](Actions& a) { a.push(1.5f); }, {0x96, 0x05, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x3F}},
    {"push null", [](Actions& a) { a.push(nullptr); }, {0x96, 0x01, 0x00, 0x02}},
    {"push undefined", [](Actions& a) { a.push(Push::undefined()); }, {0x96, 0x01, 0x00, 0x03}},
    {"push register", [](Actions& a) { a.push(Push::reg(2)); }, {0x96, 0x02, 0x00, 0x04, 0x02}},
    {"push boolean", [](Actions& a) { a.push(true); }, {0x96, 0x02, 0x00, 0x05, 0x01}},
    {"push double", [](Actions& a) { a.push(1.0); },
     {0x96, 0x09, 0x00, 0x06, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}},
    {"push int", [](Actions& a) { a.push(-2); }, {0x96, 0x05, 0x00, 0x07, 0xFE, 0xFF, 0xFF, 0xFF}},
    {"push constant8", [](Actions& a) { a.push(Push::constant(3)); }, {0x96, 0x02, 0x00, 0x08, 0x03}},
    {"push constant above 255", [](Actions& a) { a.push(Push::constant(300)); },
     {0x96, 0x03, 0x00, 0x09, 0x2C, 0x01}},
    {"push constant16", [](Actions& a) { a.push(Push::constant16(3)); }, {0x96, 0x03, 0x00, 0x09, 0x03, 0x00}},
    {"push several in one record", [](Actions& a) { a.push({"x", 1}); },
     {0x96, 0x08, 0x00, 0x00, 'x', 0x00, 0x07, 0x01, 0x00, 0x00, 0x00}},
    {"constant pool", [](Actions& a) { a.constantPool({"a", "bc"}); },
     {0x88, 0x07, 0x00, 0x02, 0x00, 'a', 0x00, 'b', 'c', 0x00}},
    {"jump backwards", [](Actions& a) { a.label("top").op(Op::Play).jump("top"); },
     {0x06, 0x99, 0x02, 0x00, 0xFA, 0xFF}},
    {"if forwards", [](Actions& a) { a.branchIfTrue("skip").op(Op::Stop).label("skip"); },
     {0x9D, 0x02, 0x00, 0x01, 0x00, 0x07}},
    {"jump to itself", [](Actions& a) { a.label("self").jump("self"); }, {0x99, 0x02, 0x00, 0xFB, 0xFF}},
    {"literal branch offset", [](Actions& a) { a.branchIfTrueBy(-100); }, {0x9D, 0x02, 0x00, 0x9C, 0xFF}},
    {"goto frame", [](Actions& a) { a.gotoFrame(3); }, {0x81, 0x02, 0x00, 0x03, 0x00}},
    {"goto label", [](Actions& a) { a.gotoLabel("go"); }, {0x8C, 0x03, 0x00, 'g', 'o', 0x00}},
    {"goto frame 2 play", [](Actions& a) { a.gotoFrame2(true); }, {0x9F, 0x01, 0x00, 0x01}},
    {"goto frame 2 scene bias", [](Actions& a) { a.gotoFrame2(false, 5); }, {0x9F, 0x03, 0x00, 0x02, 0x05, 0x00}},
    {"get url", [](Actions& a) { a.getUrl("u", "t"); }, {0x83, 0x04, 0x00, 'u', 0x00, 't', 0x00}},
    {"store register", [](Actions& a) { a.storeRegister(1); }, {0x87, 0x01, 0x00, 0x01}},
    {"wait for frame", [](Actions& a) { a.waitForFrame(2, 1); }, {0x8A, 0x03, 0x00, 0x02, 0x00, 0x01}},
    {"generic emit", [](Actions& a) { a.emit(0xF0, {1, 2}); }, {0xF0, 0x02, 0x00, 0x01, 0x02}},
    {"code from 0x80 up always has a length", [](Actions& a) { a.emit(0x80); }, {0x80, 0x00, 0x00}},
    {"trace", [](Actions& a) { a.trace("hi"); }, {0x96, 0x04, 0x00, 0x00, 'h', 'i', 0x00, 0x26}},
    {"define function", [](Actions& a) { a.defineFunction("f", {"x"}, Actions().op(Op::Return)); },
     {0x9B, 0x08, 0x00, 'f', 0x00, 0x01, 0x00, 'x', 0x00, 0x01, 0x00, 0x3E}},
    {"define function 2",
     [](Actions& a) {
         // The preload flags are ORed into one value.
         a.defineFunction2("", 3, PreloadThis | PreloadGlobal, {{1, "p"}}, Actions().op(Op::Return));
     },
     {0x8E, 0x0B, 0x00, 0x00, 0x01, 0x00, 0x03, 0x01, 0x01, 0x01, 'p', 0x00, 0x01, 0x00, 0x3E}},
    {"with block", [](Actions& a) { a.with(Actions().op(Op::Stop)); }, {0x94, 0x02, 0x00, 0x01, 0x00, 0x07}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ActionBytes, testing::ValuesIn(kRows));

TEST(Actions, EndActionIsAppendedByDefault) {
    Actions a;
    a.op(Op::Play);
    // bytes() with no argument appends the end action 0x00.
    EXPECT_EQ(a.bytes(), (Bytes{0x06, 0x00}));
}

TEST(Actions, LabelsInsideFunctionBodiesAreLocal) {
    Actions body;
    body.label("again").jump("again");
    Actions a;
    // The body's labels live in its own scope; the outer jump lands on the label right after it,
    // so its offset is 0.
    a.defineFunction("f", {}, body).jump("end").label("end");
    ASSERT_TRUE(a.ok()) << a.error();
    Bytes b = a.bytes(false);
    // header 3 + "f\0" + u16 + u16 = 9 bytes, body 5 bytes, then the jump.
    ASSERT_EQ(b.size(), 19u);
    // The offset's low byte sits after each jump's code and 2-byte length: at 12 for the body
    // jump, which starts at 9, and at 17 for the outer jump, which starts at 14.
    EXPECT_EQ(b[12], 0xFB);   // body jump to its own start: -5
    EXPECT_EQ(b[17], 0x00);   // outer jump to the next record: 0
}

TEST(Actions, UnknownAndDuplicateLabelsAreErrors) {
    Actions a;
    // A label that is never defined makes the block fail, with its name in error().
    a.jump("nowhere");
    EXPECT_FALSE(a.ok());
    EXPECT_NE(a.error().find("nowhere"), std::string::npos);

    Actions b;
    b.label("x").label("x");
    EXPECT_FALSE(b.ok());

    Actions outer;
    // Defining a function from the failed block a makes the outer block fail as well.
    outer.defineFunction("f", {}, a);
    EXPECT_FALSE(outer.ok()) << "body errors reach the enclosing block";
}

TEST(Actions, BranchOutOfRangeIsAnError) {
    Actions a;
    // 40000 bytes lie beyond the largest forward offset a signed 16-bit field can hold, 32767.
    a.jump("far").raw(Bytes(40000, 0x07)).label("far");
    EXPECT_FALSE(a.ok());
}

} // namespace
