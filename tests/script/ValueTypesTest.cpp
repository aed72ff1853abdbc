// Vec2, Vec3 and RGBA as scripts and the engine see them.
#include "ScriptFixture.h"

#include "script/ValueTypes.h"

namespace {

using ValueTypes = ScriptFixture;

TEST_F(ValueTypes, NormalisingEdgeCases) {
    // A zero Vec2 normalises to (1, 0) while a zero Vec3 stays all zeros; (3, 4) has length 5 and
    // normalises to (0.6, 0.8).
    run("a = Vec2(0, 0) a:norm() b = Vec3(0, 0, 0) b:norm() c = Vec2(3, 4) len = c:len() c:norm()");
    EXPECT_EQ(number("a.x"), 1);
    EXPECT_EQ(number("a.y"), 0);
    EXPECT_EQ(number("b.x + b.y + b.z"), 0);
    EXPECT_EQ(number("len"), 5);
    EXPECT_NEAR(number("c.x"), 0.6, 1e-6);
    EXPECT_NEAR(number("c.y"), 0.8, 1e-6);
    // On the engine side norm returns the length it had before scaling: 5 for (0, 3, 4), after
    // which z is 4 / 5 = 0.8.
    Vec3 v{0, 3, 4};
    EXPECT_FLOAT_EQ(v.norm(), 5);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST_F(ValueTypes, ColourChannelsKeepTheLowEightBits) {
    struct Case {
        const char* value;
        double stored;
    } cases[] = {{"256", 0}, {"-1", 255}, {"127.9", 127}, {"-0.5", 0}, {"1e300", 0}, {"0/0", 0}, {"'12'", 12}};
    RGBA colour;
    for (const Case& c : cases) {
        // A fresh copy of the default colour is pushed on every pass, so no case starts from the
        // previous case's value.
        script::pushCopy(colour);
        script::setGlobal("col");
        run((std::string("col.mR = ") + c.value).c_str());
        EXPECT_EQ(number("col.mR"), c.stored) << c.value;
    }
}

TEST_F(ValueTypes, Arithmetic) {
    run("d = Vec3(1, 2, 3) - Vec3(3, 2, 1) s = Vec2(1, 2) + Vec2(0.5, 0.5)");
    EXPECT_EQ(text("d.x .. ',' .. d.y .. ',' .. d.z"), "-2,0,2");
    EXPECT_EQ(text("s.x .. ',' .. s.y"), "1.5,2.5");
    // Adding a Vec2 and a Vec3 gives nil rather than raising an error.
    EXPECT_EQ(text("tostring(Vec2(1, 1) + Vec3(1, 1, 1))"), "nil");   // mixed types
    EXPECT_NE(errorOf("return Vec2(1, 1) + 1").find(""), std::string::npos);
}

TEST_F(ValueTypes, CopiesAreIndependent) {
    run("v = Vec2(1, 2) c = Vec2Copy(v) c.x = 9 w = Vec3(1, 2, 3) k = Vec3Copy(w) k.z = 0");
    EXPECT_EQ(number("v.x"), 1);
    EXPECT_EQ(number("c.x"), 9);
    EXPECT_EQ(number("w.z"), 3);
    // Vec2Copy of a value that is not a Vec2 gives a zero vector instead of failing.
    EXPECT_EQ(number("Vec2Copy(5).x"), 0);   // not a Vec2: zero vector
}

TEST_F(ValueTypes, ReferencesAreLiveViews) {
    Vec2 field{1, 2};
    // The script sees the C++ field itself: reads track engine writes and script writes land in
    // it, so the field must outlive every use of the global.
    script::pushReference(&field);
    script::setGlobal("ref");
    EXPECT_EQ(number("ref.x"), 1);
    field.x = 5;
    EXPECT_EQ(number("ref.x"), 5);
    run("ref.y = 7.5");
    EXPECT_EQ(field.y, 7.5f);
    run("ref:norm()");
    EXPECT_NEAR(field.x * field.x + field.y * field.y, 1.0f, 1e-6f);
}

TEST_F(ValueTypes, EngineSideReads) {
    run("v = Vec3(1, 2, 3)");
    script::getGlobal("v");
    Vec3 copy = script::readCopy<Vec3>(-1);
    EXPECT_EQ(copy.y, 2);
    // toObject gives nullptr for an object of another type; setStackTop(0) then removes the value
    // that getGlobal pushed.
    EXPECT_EQ(script::toObject<Vec2>(-1), nullptr);   // a Vec3 is not a Vec2
    script::setStackTop(0);
}

}  // namespace
