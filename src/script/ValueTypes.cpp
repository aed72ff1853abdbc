// Vec2, Vec3 and RGBA and what scripts see of them.
#include "script/ValueTypes.h"

#include <cmath>

float Vec2::len() const { return std::sqrt(x * x + y * y); }

// The squared length is tested against 1e-12, which is a length of 1e-6, so no square root is
// taken for a degenerate vector. For example, (3, 4) gives s = 25 and k = 0.2, and the vector
// becomes (0.6, 0.8).
void Vec2::norm() {
    float s = x * x + y * y;
    if (s <= 1e-12f) {
        x = 1;
        y = 0;
        return;
    }
    float k = 1.0f / std::sqrt(s);
    x *= k;
    y *= k;
}

// Unlike Vec2::norm, a near-zero vector is left as it is rather than replaced. The length is
// measured before scaling, so (0, 3, 4) returns 5 and becomes (0, 0.6, 0.8).
float Vec3::norm() {
    float length = std::sqrt(x * x + y * y + z * z);
    if (length > 1e-6f) {
        float k = 1.0f / length;
        x *= k;
        y *= k;
        z *= k;
    }
    return length;
}

namespace {

// Works on the object the binding hands in, changing it in place, and returns 0, so the script
// call yields no values.
int vec2Norm(Vec2& v) {
    v.norm();
    return 0;
}

// Pushes the length and returns 1, the count of values pushed.
int vec2Len(Vec2& v) {
    script::pushNumber(v.len());
    return 1;
}

int vec3Norm(Vec3& v) {
    v.norm();
    return 0;
}

// a + b and a - b: a new value; operands that are not of the type give nil.
template <class T, class Op> int combine(Op op) {
    const T* a = script::toObject<T>(1);
    const T* b = script::toObject<T>(2);
    if (!a || !b)
        return 0;
    // The result is pushed with pushCopy as a new value, so neither operand is changed by a + b or
    // a - b.
    script::pushCopy(op(*a, *b));
    return 1;
}

int vec2Add(lua_State*) {
    return combine<Vec2>([](const Vec2& a, const Vec2& b) { return Vec2{a.x + b.x, a.y + b.y}; });
}
int vec2Sub(lua_State*) {
    return combine<Vec2>([](const Vec2& a, const Vec2& b) { return Vec2{a.x - b.x, a.y - b.y}; });
}
int vec3Add(lua_State*) {
    return combine<Vec3>([](const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; });
}
int vec3Sub(lua_State*) {
    return combine<Vec3>([](const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; });
}

// The quoted strings are the member names scripts use; Vec3 gets no len and RGBA gets fields only.
const script::Class<Vec2> vec2Class{
    script::field<&Vec2::x>("x"),
    script::field<&Vec2::y>("y"),
    script::method<&vec2Norm>("norm"),
    script::method<&vec2Len>("len"),
    script::metamethod<Vec2>("__add", vec2Add),
    script::metamethod<Vec2>("__sub", vec2Sub),
    script::trivialCollector<Vec2>(),
};

const script::Class<Vec3> vec3Class{
    script::field<&Vec3::x>("x"),
    script::field<&Vec3::y>("y"),
    script::field<&Vec3::z>("z"),
    script::method<&vec3Norm>("norm"),
    script::metamethod<Vec3>("__add", vec3Add),
    script::metamethod<Vec3>("__sub", vec3Sub),
    script::trivialCollector<Vec3>(),
};

const script::Class<RGBA> rgbaClass{
    script::field<&RGBA::mR>("mR"),
    script::field<&RGBA::mG>("mG"),
    script::field<&RGBA::mB>("mB"),
    script::field<&RGBA::mA>("mA"),
    script::trivialCollector<RGBA>(),
};

int newVec2(lua_State*) {
    // Script numbers are narrowed to float, so very large or very precise arguments lose
    // precision.
    script::pushCopy(Vec2{float(script::argNumber(1)), float(script::argNumber(2))});
    return 1;
}
int copyVec2(lua_State*) {
    // Gives the script its own copy of argument 1, which no longer follows the value it was read
    // from.
    script::pushCopy(script::readCopy<Vec2>(1));
    return 1;
}
int newVec3(lua_State*) {
    script::pushCopy(Vec3{float(script::argNumber(1)), float(script::argNumber(2)), float(script::argNumber(3))});
    return 1;
}
int copyVec3(lua_State*) {
    script::pushCopy(script::readCopy<Vec3>(1));
    return 1;
}

// Global constructors for scripts; RGBA has no constructor here.
const script::Functions valueTypeFunctions{
    {"Vec2", newVec2},
    {"Vec2Copy", copyVec2},
    {"Vec3", newVec3},
    {"Vec3Copy", copyVec3},
};

}  // namespace
