/*
 * Evaluates a curve at time t by linear interpolation between neighbouring points in file order,
 * holding the first and last values outside them.
 */
#include "particles/EffectInfo.h"

namespace particle {

float Curve::evaluate(float t) const {
    if (count <= 0)
        return 0.0f;
    if (t <= points[0].time)
        return points[0].value;
    for (int i = 0; i + 1 < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[i + 1];
        if (a.time <= t && t <= b.time) {
            float span = b.time - a.time;
            if (!(span > 0.0f))
                return b.value;
            // Points (0, 1) and (50, 3) at t 25 give 1 + 2 × 0.5 = 2.
            return a.value + (b.value - a.value) * ((t - a.time) / span);
        }
    }
    return points[count - 1].value;
}

}  // namespace particle
