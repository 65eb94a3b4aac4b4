// Easing curves. Computed in double so the float result is correctly rounded.
#include "platform/tween/Easing.h"

#include <cmath>
#include <numbers>

namespace mudlark::platform {

namespace {

// Clamps to 0..1; NaN, which fails every comparison, becomes 0.
double clampUnit(float v) {
    if (!(v > 0.0f)) {
        return 0.0;
    }
    return v < 1.0f ? static_cast<double>(v) : 1.0;
}

// One elastic oscillation per 0.3 of progress.
constexpr double ElasticAngularStep = 2.0 * std::numbers::pi / 3.0;

}  // namespace

float easeLinear(float v) {
    return static_cast<float>(clampUnit(v));
}

float easeInOutSine(float v) {
    const double t = clampUnit(v);
    if (t == 1.0) {
        return 1.0f;  // cos(pi) is not exactly -1 in double
    }
    return static_cast<float>(-(std::cos(std::numbers::pi * t) - 1.0) / 2.0);
}

float easeSpring(float v) {
    const double t = clampUnit(v);
    const double wave = std::sin(t * std::numbers::pi * (0.2 + 2.5 * t * t * t));
    return static_cast<float>((wave * std::pow(1.0 - t, 2.2) + t) * (1.0 + 1.2 * (1.0 - t)));
}

float easeInElastic(float v) {
    const double t = clampUnit(v);
    if (t == 0.0 || t == 1.0) {
        return static_cast<float>(t);
    }
    return static_cast<float>(-std::pow(2.0, 10.0 * t - 10.0) *
                              std::sin((t * 10.0 - 10.75) * ElasticAngularStep));
}

float easeOutElastic(float v) {
    const double t = clampUnit(v);
    if (t == 0.0 || t == 1.0) {
        return static_cast<float>(t);
    }
    return static_cast<float>(
        std::pow(2.0, -10.0 * t) * std::sin((t * 10.0 - 0.75) * ElasticAngularStep) + 1.0);
}

}  // namespace mudlark::platform
