// What one emitter of an effect file says about its particles: emission,
// lifetime, motion, colour, size and force curves over the particle's life,
// the spawn shape and the sprite. Everything starts at zero, so a key the
// file leaves out reads as 0, an empty curve, an empty list or false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace particle {

constexpr int kMaxCurvePoints = 16;

struct Vec2f {
    float x = 0.0f;
    float y = 0.0f;
};

struct IntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Points (time, value) in file order; time in percent of a life.
struct Curve {
    struct Point {
        float time = 0.0f;
        float value = 0.0f;
    };
    int32_t count = 0;
    Point points[kMaxCurvePoints];

    // Linear between the points around t, the end values held outside them;
    // 0 for an empty curve.
    float evaluate(float t) const;
    float firstValue() const { return count > 0 ? points[0].value : 0.0f; }
    void add(float time, float value) {
        if (count < kMaxCurvePoints)
            points[count++] = {time, value};
    }
};

using PointList = std::vector<IntPoint>;

// The "EmmiterSettings" group.
struct EmitterSettings {
    int32_t emission = 0;           // particles per second; 0 and 1: keep that many alive
    float lifetime = 0.0f;          // seconds of emitting; -1 forever
    float absoluteLifetime = 0.0f;  // seconds that 100 percent of a path curve stands for
    Curve gravity, radialAccel, rubbing, tangentialAccel, wind, windDirection;   // kept, unused
};

struct EffectInfo {
    EmitterSettings settings;
    int32_t blend = 0;              // 2048: alpha blending, else additive
    Curve alpha;
    int32_t blendOp = 0, colorOp = 0;
    Vec2f c;                        // shrinks the sprite quad
    Curve colorR, colorG, colorB;
    float direction = 0.0f;         // degrees: 0 up, 90 right
    Curve emission;                 // kept, unused
    Curve emitterCenterX, emitterCenterY;   // emitter path over AbsoluteLifetime
    Curve gravity;
    uint8_t imitterMode = 0;        // spawn shape
    PointList imitterPoints;        // spawn points; replace the shape
    Vec2f imitterRadius;
    Curve particleLife;             // kept, unused
    Vec2f particleLifeTime;         // seconds, random between x and y
    PointList pointlist;            // emitter path as a polyline
    Curve radialAccel, rubbing, size;
    float speed = 0.0f;
    Curve spin;
    float spread = 0.0f;
    Vec2f t1, t2;                   // sprite rectangle: left, width / top, height
    Curve tangentialAccel;
    std::string textureName;
    bool useRandomColorList = false;
    Curve wind, windDirection;
};

// Placement of one emitter in its system.
struct EntryPlacement {
    Vec2f parallax;
    Vec2f position;
    bool staticPosition = false;
};

}  // namespace particle
