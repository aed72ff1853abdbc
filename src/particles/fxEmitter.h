// particle::fxEmitter: one pooled emitter and its fixed array of particles.
// It places new particles by its EffectInfo, moves them with the force
// curves, colours and sizes them over their life, and writes them as
// textured quads. Nothing here allocates after the pool was made, except
// the spawn polygon a script sets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "particles/EffectInfo.h"

namespace render {
class Texture;
}

namespace particle {

constexpr int kMaxParticles = 2048;
constexpr int kFloatsPerVertex = 8;      // x, y, u, v, red, green, blue, alpha
constexpr int kVerticesPerParticle = 6;  // two triangles

struct Particle {
    float x, y;          // position
    float originX, originY;
    float vx, vy;        // velocity, pixels per second
    float spin;          // radians per second
    float size;
    float red, green, blue, alpha;
    float age, lifetime; // seconds
};

// The part of a texture a particle shows and how it blends.
struct Sprite {
    render::Texture* texture = nullptr;   // one reference held
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t blend = 0;
    Vec2f c;
};

// Emitter path along one axis.
struct PathState {
    float value = 0.0f;
    float speed = 0.0f;
    float remaining = 0.0f;
    int32_t segment = 0;
};

class fxEmitter {
public:
    static constexpr float kNotEmitting = -2.0f;
    static constexpr float kForever = -1.0f;

    void attach(std::unique_ptr<EffectInfo> info, const Sprite& sprite);
    void release();   // back to the pool: parameters, sprite and particles go

    void start(float x, float y);
    void moveTo(float x, float y);   // live particles move along
    void jumpTo(float x, float y);   // particles stay; current = previous = the new point
    void stop() { m_age = kNotEmitting; }
    void update(float dt);

    // Writes six vertices per particle; out holds at least
    // kMaxParticles * 6 * 8 floats. Returns the particle count written.
    int writeVertices(float* out) const;

    void setSpawnPolygon(const float* xy, int pointCount);   // copied; 0 points clears it

    const EffectInfo* info() const { return m_info.get(); }
    const Sprite& sprite() const { return m_sprite; }
    int particleCount() const { return m_count; }
    const Particle& particle(int i) const { return m_particles[i]; }
    Particle* particles() { return m_particles; }
    bool active() const { return m_active != 0; }
    float age() const { return m_age; }
    float currentX() const { return m_currentX; }
    float currentY() const { return m_currentY; }
    float opacityCap = 1.0f;

private:
    void restart();
    void pathOffset(float& x, float& y) const;
    void advancePaths(float dt);
    void moveParticles(float dt);
    void emit(float dt);
    void spawn(Particle& p);
    bool spawnInPolygon(float& x, float& y) const;
    bool insidePolygon(float x, float y) const;

    std::unique_ptr<EffectInfo> m_info;
    Sprite m_sprite;
    float m_previousX = 0, m_previousY = 0;
    float m_currentX = 0, m_currentY = 0;
    float m_baseX = 0, m_baseY = 0;
    PathState m_pathA, m_pathB;
    float m_age = kNotEmitting;
    float m_accumulator = 0.0f;
    uint8_t m_active = 0;
    int32_t m_count = 0;
    Particle m_particles[kMaxParticles];

    std::vector<float> m_polygon;   // x, y pairs
    float m_polyMinX = 0, m_polyMinY = 0, m_polyMaxX = 0, m_polyMaxY = 0;
};

}  // namespace particle
