// Emission, motion and quads of one emitter. Every angle goes through the
// degree tables and every random choice through the random tables.
#include "particles/fxEmitter.h"

#include <cmath>
#include <cstring>

#include "particles/Tables.h"
#include "render/Texture.h"

namespace particle {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegreesPerRadian = 57.2957795f;

// A segment needs two points, so a curve with fewer leaves that axis of the path at offset 0.
bool hasPath(const Curve& c) { return c.count >= 2; }

// Starts the segment that ends at point `end` of the curve.
void startSegment(PathState& s, const Curve& c, int end, float absoluteLifetime) {
    // Point times are percentages of absoluteLifetime. For example, with a lifetime of 2 s and
    // points (time 0, value 0) and (time 50, value 10), the duration is 1 s, the speed is 10 per
    // second and remaining is 1. A zero or non-finite duration gives remaining 0, and stepPath
    // then holds the path at that value.
    const Curve::Point& a = c.points[end - 1];
    const Curve::Point& b = c.points[end];
    float duration = absoluteLifetime * (b.time - a.time) / 100.0f;
    s.value = a.value;
    s.speed = duration > 0.0f ? (b.value - a.value) / duration : 0.0f;
    s.remaining = std::isfinite(duration) ? duration : 0.0f;
    s.segment = end;
}

void restartPath(PathState& s, const Curve& c, float absoluteLifetime) {
    // Clears the path to its default state and then starts its first segment, which is the one
    // ending at point 1.
    s = PathState{};
    if (hasPath(c))
        startSegment(s, c, 1, absoluteLifetime);
}

// Steps one path; false when it ran past its last segment.
bool stepPath(PathState& s, const Curve& c, float dt, float absoluteLifetime) {
    // This test also catches NaN. A finished or never-started path reports true and does not move.
    if (!(s.remaining > 0.0f))
        return true;
    s.remaining -= dt;
    if (s.remaining > 0.0f) {
        s.value += s.speed * dt;
        return true;
    }
    // When a segment runs out, the overshoot is dropped and the next segment starts exactly at its
    // first point's value. The function returns false only when the final segment has been
    // overrun.
    if (s.segment + 1 < c.count) {
        startSegment(s, c, s.segment + 1, absoluteLifetime);
        return true;
    }
    return false;
}

}  // namespace

// Takes ownership of the effect description; the sprite is stored by value.
void fxEmitter::attach(std::unique_ptr<EffectInfo> info, const Sprite& sprite) {
    m_info = std::move(info);
    m_sprite = sprite;
}

// Gives back the texture and resets every per-effect field so the emitter can be reused. The swap
// also frees the polygon's storage.
void fxEmitter::release() {
    if (m_sprite.texture)
        render::releaseTexture(m_sprite.texture);
    m_sprite = Sprite{};
    m_info.reset();
    m_count = 0;
    m_active = 0;
    m_age = kNotEmitting;
    m_accumulator = 0.0f;
    m_pathA = m_pathB = PathState{};
    m_previousX = m_previousY = m_currentX = m_currentY = m_baseX = m_baseY = 0.0f;
    opacityCap = 1.0f;
    std::vector<float>().swap(m_polygon);
}

// moveTo shifts live particles using the old paths' offset, and only after that does restart
// rewind the paths.
void fxEmitter::start(float x, float y) {
    m_age = kNotEmitting;
    moveTo(x, y);
    restart();
}

void fxEmitter::restart() {
    if (!m_info) {
        m_active = 0;
        return;
    }
    // A lifetime of -1 selects kForever; any other lifetime makes the age count up from 0.
    m_age = m_info->settings.lifetime == -1.0f ? kForever : 0.0f;
    m_active = 1;
    float life = m_info->settings.absoluteLifetime;
    restartPath(m_pathA, m_info->emitterCenterX, life);
    restartPath(m_pathB, m_info->emitterCenterY, life);
}

// Computes the centre's offset from the base position. If a pointlist exists, the X path's
// progress selects a position along the list instead of using the path values.
void fxEmitter::pathOffset(float& x, float& y) const {
    x = y = 0.0f;
    if (!m_info)
        return;
    const EffectInfo& info = *m_info;
    float time = 0.0f;
    if (m_pathA.segment > 0) {
        float life = info.settings.absoluteLifetime;
        // Progress equals the current segment's end time minus the remaining time as a percentage.
        // For example, with a lifetime of 2, a segment ending at 50 and remaining 0.5, progress is
        // 50 - 25 = 25.
        time = info.emitterCenterX.points[m_pathA.segment].time;
        if (life != 0.0f)
            time -= m_pathA.remaining / life * 100.0f;
    }
    if (!info.pointlist.empty()) {
        int count = int(info.pointlist.size());
        float t = std::isfinite(time) ? std::fmin(std::fmax(time, 0.0f), 100.0f) : 0.0f;
        // With 4 points, progress 25 gives d = 1.0, which is point 1 exactly. Progress 100 gives d
        // = 4, which is clamped to the last point.
        float d = t / 100.0f * float(count);
        int i = int(d);
        if (i > count - 1)
            i = count - 1;
        const IntPoint& a = info.pointlist[i];
        if (i + 1 < count) {
            const IntPoint& b = info.pointlist[i + 1];
            float f = d - float(i);
            x = float(a.x) + (float(b.x) - float(a.x)) * f;
            y = float(a.y) + (float(b.y) - float(a.y)) * f;
        } else {
            x = float(a.x);
            y = float(a.y);
        }
        return;
    }
    x = m_pathA.value;
    y = m_pathB.value;
}

// Moves live particles by the same delta as the base and resets each particle's origin to its new
// position. The centre is then recomputed with the path offset.
void fxEmitter::moveTo(float x, float y) {
    float dx = x - m_baseX, dy = y - m_baseY;
    for (int i = 0; i < m_count; ++i) {
        Particle& p = m_particles[i];
        p.x += dx;
        p.y += dy;
        p.originX = p.x;
        p.originY = p.y;
    }
    m_baseX = x;
    m_baseY = y;
    float ox, oy;
    pathOffset(ox, oy);
    m_currentX = x + ox;
    m_currentY = y + oy;
}

// Moves the emitter without touching its particles, and sets the previous position equal to the
// current one.
void fxEmitter::jumpTo(float x, float y) {
    m_baseX = x;
    m_baseY = y;
    float ox, oy;
    pathOffset(ox, oy);
    m_currentX = m_previousX = x + ox;
    m_currentY = m_previousY = y + oy;
}

// Only an overrun of the Y path restarts both paths. If X finishes first, it holds its value until
// Y finishes.
void fxEmitter::advancePaths(float dt) {
    const EffectInfo& info = *m_info;
    float life = info.settings.absoluteLifetime;
    stepPath(m_pathA, info.emitterCenterX, dt, life);
    if (!stepPath(m_pathB, info.emitterCenterY, dt, life)) {
        restartPath(m_pathA, info.emitterCenterX, life);
        restartPath(m_pathB, info.emitterCenterY, life);
    }
}

// The order is age, then paths, then centre, then existing particles, then emission. Particles
// spawned this step therefore appear at this step's centre and do not move until the next update.
// The emitter goes inactive only once it has stopped emitting and has no particles left.
void fxEmitter::update(float dt) {
    if (!m_info) {
        m_active = 0;
        return;
    }
    const EffectInfo& info = *m_info;
    // Only a non-negative age counts up. Reaching the lifetime stops emission, but existing
    // particles live on.
    if (m_age >= 0.0f) {
        m_age += dt;
        if (m_age >= info.settings.lifetime)
            m_age = kNotEmitting;
    }
    advancePaths(dt);
    float ox, oy;
    pathOffset(ox, oy);
    m_currentX = m_baseX + ox;
    m_currentY = m_baseY + oy;
    moveParticles(dt);
    if (m_age != kNotEmitting)
        emit(dt);
    else if (m_count == 0)
        m_active = 0;
    m_previousX = m_currentX;
    m_previousY = m_currentY;
}

void fxEmitter::moveParticles(float dt) {
    const EffectInfo& info = *m_info;
    int i = 0;
    while (i < m_count) {
        Particle& p = m_particles[i];
        p.age += dt;
        // An age that is not below the lifetime, including NaN, removes the particle. The particle
        // moved in from the end fills slot i without incrementing i, so it is still updated in
        // this pass.
        if (!(p.age < p.lifetime)) {
            p = m_particles[--m_count];   // the last one takes this place
            continue;
        }
        // Curves are sampled at a percentage of the particle's life. Wind direction uses the
        // current percentage and the other curves use the previous one. For example, with lifetime
        // 2, age 1 and dt 0.1, now is 50 and prev is 45.
        float now = p.age / p.lifetime * 100.0f;
        float prev = (p.age - dt) / p.lifetime * 100.0f;
        float windDir = info.windDirection.evaluate(now);
        float wind = info.wind.evaluate(prev);
        float tangential = info.tangentialAccel.evaluate(prev);
        float radial = info.radialAccel.evaluate(prev);
        float gravity = info.gravity.evaluate(prev);
        float rubbing = info.rubbing.evaluate(prev);
        p.size = info.size.evaluate(prev);
        p.alpha = std::fmin(info.alpha.evaluate(prev), opacityCap);
        if (!info.useRandomColorList) {
            p.red = info.colorR.evaluate(prev);
            p.green = info.colorG.evaluate(prev);
            p.blue = info.colorB.evaluate(prev);
        }
        float windX = 0.0f, windY = 0.0f;
        if (wind != 0.0f) {
            float s, c;
            // Subtracting 90 means direction 0 gives a wind vector of (0, -wind).
            sinCosDegrees(windDir - 90.0f, s, c);
            windX = wind * c;
            windY = wind * s;
        }
        float nx = p.x - p.originX, ny = p.y - p.originY;
        float length = std::sqrt(nx * nx + ny * ny);
        // A particle sitting exactly on its origin keeps a zero normal, so radial and tangential
        // acceleration have no effect on it.
        if (length > 1e-6f) {
            nx /= length;
            ny /= length;
        }
        p.vx += dt * (radial * nx - tangential * ny + windX);
        p.vy += dt * (radial * ny + tangential * nx + gravity + windY);
        // Rubbing scales the displacement rather than the velocity. A negative value freezes the
        // position while the velocity keeps changing.
        if (rubbing >= 0.0f) {
            p.x += p.vx * rubbing * dt;
            p.y += p.vy * rubbing * dt;
        }
        ++i;
    }
}

void fxEmitter::emit(float dt) {
    const EffectInfo& info = *m_info;
    int32_t n = info.settings.emission;
    int k = 0;
    // An emission of 2 or more is a rate per second, and the fractional part carries over between
    // steps. For example, at 30 per second with dt 0.05, the first step emits 1 and keeps 0.5; the
    // next step emits 2.
    if (n >= 2) {
        m_accumulator += float(n) * dt;
        if (!std::isfinite(m_accumulator) || m_accumulator < 0.0f)
            m_accumulator = 0.0f;
        float whole = std::floor(m_accumulator);
        m_accumulator -= whole;
        k = whole > float(kMaxParticles) ? kMaxParticles : int(whole);
    } else if (n == 0 || n == 1) {
        // An emission of 1 spawns a particle only when none is alive. An emission of 0, or a
        // negative one, spawns nothing.
        k = m_count < n ? n : 0;
    }
    for (int j = 0; j < k && m_count < kMaxParticles; ++j)
        spawn(m_particles[m_count++]);
}

bool fxEmitter::insidePolygon(float x, float y) const {
    bool inside = false;
    size_t n = m_polygon.size() / 2;
    // Uses the even-odd rule. j starts at n-1 so the last vertex pairs with the first, and each
    // edge crossing the line y to the right of x flips the result.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = m_polygon[2 * i], yi = m_polygon[2 * i + 1];
        float xj = m_polygon[2 * j], yj = m_polygon[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

bool fxEmitter::spawnInPolygon(float& x, float& y) const {
    // Tries up to 50 random points in the bounding box. The sample replaces the centre rather than
    // being added to it. If every try fails, x and y are left unchanged.
    for (int attempt = 0; attempt < 50; ++attempt) {
        float px = m_polyMinX + (m_polyMaxX - m_polyMinX) * randomFloat();
        float py = m_polyMinY + (m_polyMaxY - m_polyMinY) * randomFloat();
        if (insidePolygon(px, py)) {
            x = px;
            y = py;
            return true;
        }
    }
    return false;
}

void fxEmitter::spawn(Particle& p) {
    const EffectInfo& info = *m_info;
    // Zeroing the particle first means its age starts at 0 and any field set nowhere below stays
    // 0.
    std::memset(&p, 0, sizeof p);
    p.lifetime = info.particleLifeTime.x + (info.particleLifeTime.y - info.particleLifeTime.x) * randomFloat();
    float x = m_currentX, y = m_currentY;
    const Vec2f& r = info.imitterRadius;
    // A point list takes priority over the mode. Points are offsets from the base position, not
    // from the path-moved centre.
    if (!info.imitterPoints.empty()) {
        const IntPoint& point = info.imitterPoints[randomInt() % info.imitterPoints.size()];
        x = float(point.x) + m_baseX;
        y = float(point.y) + m_baseY;
    } else {
        float s, c;
        switch (info.imitterMode) {
        // Mode 0 samples inside the polygon when it has at least three points; otherwise it
        // samples uniformly within ±r around the centre.
        case 0:
            if (m_polygon.size() >= 6)
                spawnInPolygon(x, y);
            else {
                x += (2.0f * randomFloat() - 1.0f) * r.x;
                y += (2.0f * randomFloat() - 1.0f) * r.y;
            }
            break;
        case 1: {
            float r1 = randomFloat(), r2 = randomFloat();
            // The random angle spans up to pi² radians, about 565 degrees, which sinCosDegrees
            // wraps. In mode 1 the radius is scaled independently on each axis.
            sinCosDegrees(randomFloat() * kPi * kPi * kDegreesPerRadian, s, c);
            x += r1 * r.x * c;
            y += r2 * r.y * s;
            break;
        }
        // Mode 2 places the particle on the rim of the ellipse.
        case 2:
            sinCosDegrees(randomFloat() * kPi * kPi * kDegreesPerRadian, s, c);
            x += r.x * c;
            y += r.y * s;
            break;
        case 3:
            // Mode 3 picks one of the four edges of the rectangle that runs from the centre to
            // centre + r.
            switch (runtimeRand() % 4) {
            case 0: x += randomFloat() * r.x; break;
            case 1: x += randomFloat() * r.x; y += r.y; break;
            case 2: y += randomFloat() * r.y; break;
            default: x += r.x; y += randomFloat() * r.y; break;
            }
            break;
        default:
            // Any other mode samples uniformly from the centre to centre + 2r.
            x += 2.0f * r.x * randomFloat();
            y += 2.0f * r.y * randomFloat();
            break;
        }
    }
    p.x = p.originX = x;
    p.y = p.originY = y;
    p.size = info.size.firstValue();
    // Spin is drawn uniformly between the first two spin points; a missing point counts as 0.
    float spinLow = info.spin.count > 0 ? info.spin.points[0].value : 0.0f;
    float spinHigh = info.spin.count > 1 ? info.spin.points[1].value : 0.0f;
    p.spin = spinLow + (spinHigh - spinLow) * randomFloat();
    int colour = 0;
    // With a random colour list, one index selects the same point in all three colour curves.
    // Otherwise point 0 is used, and moveParticles later overwrites it from the curves.
    if (info.useRandomColorList && info.colorR.count > 0)
        colour = runtimeRand() % info.colorR.count;
    p.red = colour < info.colorR.count ? info.colorR.points[colour].value : 0.0f;
    p.green = colour < info.colorG.count ? info.colorG.points[colour].value : 0.0f;
    p.blue = colour < info.colorB.count ? info.colorB.points[colour].value : 0.0f;
    p.alpha = info.alpha.firstValue();
    float s, c;
    // The launch angle is drawn from direction ± spread/2, offset by -90 in the same way as the
    // wind.
    sinCosDegrees(info.direction - 90.0f + info.spread / 2.0f - randomFloat() * info.spread, s, c);
    p.vx = info.speed * c;
    p.vy = info.speed * s;
}

void fxEmitter::setSpawnPolygon(const float* xy, int pointCount) {
    // A null array or a non-positive count clears the polygon. Otherwise xy holds pointCount x,y
    // pairs, and a bounding box is built for sampling.
    if (!xy || pointCount <= 0) {
        std::vector<float>().swap(m_polygon);
        return;
    }
    m_polygon.assign(xy, xy + 2 * size_t(pointCount));
    m_polyMinX = m_polyMaxX = xy[0];
    m_polyMinY = m_polyMaxY = xy[1];
    for (int i = 1; i < pointCount; ++i) {
        m_polyMinX = std::fmin(m_polyMinX, xy[2 * i]);
        m_polyMaxX = std::fmax(m_polyMaxX, xy[2 * i]);
        m_polyMinY = std::fmin(m_polyMinY, xy[2 * i + 1]);
        m_polyMaxY = std::fmax(m_polyMaxY, xy[2 * i + 1]);
    }
}

int fxEmitter::writeVertices(float* out) const {
    if (!m_info)
        return 0;
    // Each particle is written as two triangles of 6 vertices, each vertex being x, y, u, v, r, g,
    // b, a. The output therefore needs 48 floats per particle.
    static constexpr float kCorner[6][4] = {
        {-1, +1, 0, 1}, {+1, +1, 1, 1}, {+1, -1, 1, 0},
        {-1, +1, 0, 1}, {+1, -1, 1, 0}, {-1, -1, 0, 0},
    };
    // Half extents are the sprite size less c on each axis, times half the particle size.
    float w = float(m_sprite.width) - m_sprite.c.x;
    float h = float(m_sprite.height) - m_sprite.c.y;
    for (int i = 0; i < m_count; ++i) {
        const Particle& p = m_particles[i];
        float hw = p.size * w / 2.0f, hh = p.size * h / 2.0f;
        // Spin times age is treated as radians, converted to degrees, and rounded to a whole
        // degree by the table. A zero angle skips the lookup.
        float angle = p.spin * p.age;
        float s = 0.0f, c = 1.0f;
        if (angle != 0.0f)
            sinCosDegrees(angle * kDegreesPerRadian, s, c);
        for (const auto& k : kCorner) {
            float cx = k[0] * hw, cy = k[1] * hh;
            *out++ = p.x + cx * c - cy * s;
            *out++ = p.y + cx * s + cy * c;
            *out++ = k[2];
            *out++ = k[3];
            *out++ = p.red;
            *out++ = p.green;
            *out++ = p.blue;
            *out++ = p.alpha;
        }
    }
    return m_count;
}

}  // namespace particle
