/*
 * Serves pseudo-random values from two 65536-entry tables, both filled by a 15-bit linear
 * congruential generator. Each draw pre-increments a 16-bit cursor, so the index wraps from 65535
 * to 0 and always stays in range. Until seedRandom is called, the first draw seeds with 1. Sine
 * and cosine come from either caller-supplied 360-entry tables or the file's own tables, which are
 * filled on first use.
 */
#include "particles/Tables.h"

#include <cmath>

namespace particle {

namespace {

constexpr int kTableSize = 65536;

float g_floats[kTableSize];
uint16_t g_ints[kTableSize];
uint16_t g_floatCursor = 0;
uint16_t g_intCursor = 0;
uint32_t g_generator = 1;
bool g_seeded = false;

float g_ownSin[360];
float g_ownCos[360];
const float* g_sin = nullptr;
const float* g_cos = nullptr;

// The classic linear congruential generator of C runtimes: 15-bit values.
int nextGenerated() {
    // Unsigned arithmetic wraps modulo 2^32. Bits 16 to 30 are kept, giving 0..32767.
    g_generator = g_generator * 214013u + 2531011u;
    return int((g_generator >> 16) & 0x7fff);
}

void ensureSeeded() {
    if (!g_seeded)
        seedRandom(1);
}

void ensureTrig() {
    if (g_sin)
        return;
    for (int i = 0; i < 360; ++i) {
        // 0.017453292 is pi/180, so entry i holds sin and cos of i whole degrees.
        g_ownSin[i] = std::sin(float(i) * 0.017453292f);
        g_ownCos[i] = std::cos(float(i) * 0.017453292f);
    }
    g_sin = g_ownSin;
    g_cos = g_ownCos;
}

}  // namespace

void seedRandom(uint32_t seed) {
    g_generator = seed;
    for (int i = 0; i < kTableSize; ++i)
        g_floats[i] = float(nextGenerated()) / 32767.0f;
    for (int i = 0; i < kTableSize; ++i)
        g_ints[i] = uint16_t(nextGenerated());
    g_floatCursor = 0;
    g_intCursor = 0;
    g_seeded = true;
}

float randomFloat() {
    ensureSeeded();
    // Because the cursor is pre-incremented, the first draw after seeding reads index 1; index 0
    // is read only on the 65536th draw.
    return g_floats[++g_floatCursor];
}

uint16_t randomInt() {
    ensureSeeded();
    return g_ints[++g_intCursor];
}

int runtimeRand() {
    ensureSeeded();
    return nextGenerated();
}

// Both pointers must be non-null to be adopted. Clearing g_sin forces ensureTrig to point back at
// the library's own tables.
void setTrigTables(const float* sine, const float* cosine) {
    if (sine && cosine) {
        g_sin = sine;
        g_cos = cosine;
    } else {
        g_sin = nullptr;
        ensureTrig();
    }
}

void sinCosDegrees(float degrees, float& sine, float& cosine) {
    ensureTrig();
    // Rounding comes before fmod, and fmod keeps the sign. For example, -450.4 becomes -450, then
    // -90, then index -90. An infinite or NaN input yields NaN, which is replaced by 0.
    double whole = std::fmod(std::round(double(degrees)), 360.0);
    if (!std::isfinite(whole))
        whole = 0.0;
    int index = int(whole);   // -359..359
    // Negative angles reuse the positive entry through sin(-a) = -sin a and cos(-a) = cos a.
    if (index < 0) {
        sine = -g_sin[-index];
        cosine = g_cos[-index];
    } else {
        sine = g_sin[index];
        cosine = g_cos[index];
    }
}

}  // namespace particle
