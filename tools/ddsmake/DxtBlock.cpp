#include "ddsmake/DxtBlock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ddsmake {

namespace {

struct Vec3 {
    float v[3] = {0, 0, 0};
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool transparentIn(const Block& block, bool oneBitAlpha, int i) { return oneBitAlpha && block[i][3] < 128; }

uint16_t to565(const Vec3& c) {
    auto channel = [](float value, int levels) {
        return uint16_t(std::lround(std::clamp(value, 0.0f, 255.0f) * float(levels) / 255.0f));
    };
    return uint16_t(channel(c[0], 31) << 11 | channel(c[1], 63) << 5 | channel(c[2], 31));
}

// The end colours widened to 8 bits by bit replication, as decoders do.
void widen(uint16_t c, int (&out)[3]) {
    const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    out[0] = (r << 3) | (r >> 2);
    out[1] = (g << 2) | (g >> 4);
    out[2] = (b << 3) | (b >> 2);
}

// The palette a decoder makes of two end colours: the four-step ramp when
// the first is above the second (always for DXT3 and DXT5), otherwise the
// three-step one whose fourth entry is transparent.
void palette(uint16_t c0, uint16_t c1, bool fourSteps, int (&out)[4][3]) {
    widen(c0, out[0]);
    widen(c1, out[1]);
    for (int k = 0; k < 3; ++k) {
        const int a = out[0][k], b = out[1][k];
        out[2][k] = fourSteps ? (171 * a + 85 * b) >> 8 : (a + b + 1) / 2;
        out[3][k] = fourSteps ? (86 * a + 170 * b) >> 8 : 0;
    }
}

struct Fit {
    uint16_t c0 = 0, c1 = 0;
    uint32_t indices = 0;
    uint64_t error = UINT64_MAX;
};

// Indices and error of the opaque pixels for two end colours put in the
// order the mode needs: c0 > c1 for four steps, c0 <= c1 for three.
Fit fitEnds(const Block& block, bool oneBitAlpha, bool threeSteps, uint16_t a, uint16_t b) {
    Fit fit;
    if (threeSteps ? a > b : a < b)
        std::swap(a, b);
    fit.c0 = a, fit.c1 = b;
    // Equal ends in DXT1 read as the three-step mode: index 3 is then
    // transparent, so opaque pixels never take it.
    const bool fourSteps = !oneBitAlpha || a > b;
    int colours[4][3];
    palette(a, b, fourSteps, colours);
    const int usable = fourSteps ? 4 : 3;
    fit.error = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t index = 3;
        if (!transparentIn(block, oneBitAlpha, i)) {
            uint64_t best = UINT64_MAX;
            for (int p = 0; p < usable; ++p) {
                uint64_t d = 0;
                for (int k = 0; k < 3; ++k) {
                    const int diff = colours[p][k] - block[i][k];
                    d += uint64_t(diff * diff);
                }
                if (d < best)
                    best = d, index = uint32_t(p);
            }
            fit.error += best;
        }
        fit.indices |= index << (2 * i);
    }
    return fit;
}

// The main axis of the pixels' colours (power iteration on their
// covariance) and their mean; false when no pixel counts.
bool principalAxis(const Block& block, bool oneBitAlpha, Vec3& mean, Vec3& axis) {
    int count = 0;
    for (int i = 0; i < 16; ++i)
        if (!transparentIn(block, oneBitAlpha, i)) {
            for (int k = 0; k < 3; ++k)
                mean[k] += block[i][k];
            ++count;
        }
    if (count == 0)
        return false;
    for (int k = 0; k < 3; ++k)
        mean[k] /= float(count);
    float cov[3][3] = {};
    for (int i = 0; i < 16; ++i)
        if (!transparentIn(block, oneBitAlpha, i))
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    cov[r][c] += (block[i][r] - mean[r]) * (block[i][c] - mean[c]);
    axis = Vec3{{1, 1, 1}};
    for (int step = 0; step < 8; ++step) {
        Vec3 next;
        for (int r = 0; r < 3; ++r)
            next[r] = cov[r][0] * axis[0] + cov[r][1] * axis[1] + cov[r][2] * axis[2];
        const float length = std::sqrt(dot(next, next));
        if (length < 1e-6f)
            break;   // all one colour: any axis will do
        for (int k = 0; k < 3; ++k)
            axis[k] = next[k] / length;
    }
    return true;
}

// End colours that best reproduce the pixels with the indices of a fit:
// the least-squares solution of pixel = w c0 + (1 - w) c1 for each channel.
bool refineEnds(const Block& block, bool oneBitAlpha, const Fit& fit, Vec3& e0, Vec3& e1) {
    const bool fourSteps = !oneBitAlpha || fit.c0 > fit.c1;
    const float weights4[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    const float weights3[4] = {1.0f, 0.0f, 0.5f, 0.0f};
    float aa = 0, ab = 0, bb = 0;
    Vec3 ax, bx;
    for (int i = 0; i < 16; ++i) {
        if (transparentIn(block, oneBitAlpha, i))
            continue;
        const uint32_t index = (fit.indices >> (2 * i)) & 3;
        const float w = fourSteps ? weights4[index] : weights3[index];
        aa += w * w, ab += w * (1 - w), bb += (1 - w) * (1 - w);
        for (int k = 0; k < 3; ++k) {
            ax[k] += w * block[i][k];
            bx[k] += (1 - w) * block[i][k];
        }
    }
    const float det = aa * bb - ab * ab;
    if (std::fabs(det) < 1e-6f)
        return false;
    for (int k = 0; k < 3; ++k) {
        e0[k] = (ax[k] * bb - bx[k] * ab) / det;
        e1[k] = (bx[k] * aa - ax[k] * ab) / det;
    }
    return true;
}

void appendLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

void appendColourBlock(const Block& block, bool oneBitAlpha, std::vector<uint8_t>& out) {
    bool anyTransparent = false;
    for (int i = 0; i < 16; ++i)
        anyTransparent |= transparentIn(block, oneBitAlpha, i);
    Vec3 mean, axis;
    Fit best;
    if (!principalAxis(block, oneBitAlpha, mean, axis)) {
        best = fitEnds(block, oneBitAlpha, true, 0, 0);   // all transparent
    } else {
        float low = 0, high = 0;
        for (int i = 0; i < 16; ++i)
            if (!transparentIn(block, oneBitAlpha, i)) {
                Vec3 d;
                for (int k = 0; k < 3; ++k)
                    d[k] = block[i][k] - mean[k];
                low = std::min(low, dot(d, axis));
                high = std::max(high, dot(d, axis));
            }
        Vec3 e0, e1;
        for (int k = 0; k < 3; ++k) {
            e0[k] = mean[k] + axis[k] * high;
            e1[k] = mean[k] + axis[k] * low;
        }
        best = fitEnds(block, oneBitAlpha, anyTransparent, to565(e0), to565(e1));
        if (refineEnds(block, oneBitAlpha, best, e0, e1)) {
            Fit refined = fitEnds(block, oneBitAlpha, anyTransparent, to565(e0), to565(e1));
            if (refined.error < best.error)
                best = refined;
        }
    }
    appendLe(out, best.c0, 2);
    appendLe(out, best.c1, 2);
    appendLe(out, best.indices, 4);
}

void appendExplicitAlpha(const Block& block, std::vector<uint8_t>& out) {
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= uint64_t((block[i][3] * 15 + 127) / 255) << (4 * i);
    appendLe(out, bits, 8);
}

void appendInterpolatedAlpha(const Block& block, std::vector<uint8_t>& out) {
    int low = 255, high = 0;
    for (int i = 0; i < 16; ++i) {
        low = std::min<int>(low, block[i][3]);
        high = std::max<int>(high, block[i][3]);
    }
    // high > low selects the eight-step ramp; with high == low every index
    // is 0, which reads as high in either mode.
    int ramp[8] = {high, low};
    for (int code = 2; code < 8; ++code)
        ramp[code] = (high * (8 - code) + low * (code - 1)) / 7;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int bestCode = 0, bestDistance = 256;
        for (int code = 0; code < (high > low ? 8 : 1); ++code) {
            const int distance = std::abs(ramp[code] - block[i][3]);
            if (distance < bestDistance)
                bestDistance = distance, bestCode = code;
        }
        bits |= uint64_t(bestCode) << (3 * i);
    }
    out.push_back(uint8_t(high));
    out.push_back(uint8_t(low));
    appendLe(out, bits, 6);
}

}  // namespace ddsmake
