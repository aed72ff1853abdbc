// Small value types passed between the engine and scripts: two- and
// three-component float vectors and an 8-bit RGBA colour. Scripts see them
// as the classes "Vec2", "Vec3" and "RGBA"; engine functions hand them out
// with script::pushCopy (a new script-owned value) or script::pushReference
// (a live view of an engine field) and read them with script::toObject or
// script::readCopy.
#pragma once

#include <cstdint>

#include "script/Binding.h"

struct Vec2 {
    float x = 0, y = 0;

    float len() const;
    void  norm();   // unit length; a (near) zero vector becomes (1, 0)
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    float norm();   // unit length unless (near) zero; returns the old length
};

// Channels in memory order red, green, blue, alpha.
struct RGBA {
    uint8_t mR = 0, mG = 0, mB = 0, mA = 0;
};

PH_SCRIPT_CLASS(Vec2, "Vec2")
PH_SCRIPT_CLASS(Vec3, "Vec3")
PH_SCRIPT_CLASS(RGBA, "RGBA")
