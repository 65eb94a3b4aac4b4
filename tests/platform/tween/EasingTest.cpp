// Easing curves: exact ends, clamping, and the shape of each curve at hand-derived points.
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace mudlark::platform {
namespace {

// Checks the easing functions numerically, calling them through EaseFunction pointers so that one
// loop can cover several curves. The table of named curves feeds the tests of end values and
// clamping, while inner points, turning points and symmetry are tested for chosen curves. The
// names only label trace messages, which tell the failing curve apart inside a loop. Results that
// must be precisely 0 or 1 at or beyond the ends are compared exactly, inner points with a
// tolerance.
struct NamedEase {
    const char* name;
    EaseFunction ease;
};

const NamedEase AllCurves[] = {
    {"linear", easeLinear},       {"inOutSine", easeInOutSine},   {"spring", easeSpring},
    {"inElastic", easeInElastic}, {"outElastic", easeOutElastic},
};

TEST(Easing, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (const NamedEase& curve : AllCurves) {
        SCOPED_TRACE(curve.name);
        EXPECT_EQ(curve.ease(0.0f), 0.0f);
        EXPECT_EQ(curve.ease(1.0f), 1.0f);
    }
}

TEST(Easing, EveryCurveClampsProgressOutsideZeroToOne) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const NamedEase& curve : AllCurves) {
        SCOPED_TRACE(curve.name);
        EXPECT_EQ(curve.ease(-0.5f), 0.0f);
        EXPECT_EQ(curve.ease(-inf), 0.0f);
        EXPECT_EQ(curve.ease(1.5f), 1.0f);
        EXPECT_EQ(curve.ease(inf), 1.0f);
        // NaN compares false with every number, so a clamp built on comparisons must be arranged
        // to let it fall to 0.
        EXPECT_EQ(curve.ease(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

TEST(Easing, CurvesPassThroughHandDerivedPoints) {
    struct Point {
        const char* name;
        EaseFunction ease;
        float v;
        float expected;
    };
    // inOutSine at 0.25 is (1 - 0.70711) / 2, about 0.14645. The elastic pairs follow in(v) = 1 -
    // out(1 - v): out is 1 + 1/64 at 0.5, so in is -1/64 there.
    const Point points[] = {
        {"linear", easeLinear, 0.3f, 0.3f},
        {"inOutSine", easeInOutSine, 0.5f, 0.5f},
        {"inOutSine", easeInOutSine, 0.25f, (1.0f - std::sqrt(0.5f)) / 2.0f},
        // 2^-1 * sin(pi / 6) + 1: the out curve's first crest.
        {"outElastic", easeOutElastic, 0.1f, 1.25f},
        // -2^-1 * sin(-pi / 6): the in curve's last trough, mirror of the crest above.
        {"inElastic", easeInElastic, 0.9f, -0.25f},
        {"outElastic", easeOutElastic, 0.5f, 1.015625f},
        {"inElastic", easeInElastic, 0.5f, -0.015625f},
        {"spring", easeSpring, 0.25f, 0.66333671f},
        {"spring", easeSpring, 0.5f, 1.0510158f},
        {"spring", easeSpring, 0.75f, 0.98634514f},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(p.v));
        EXPECT_NEAR(p.ease(p.v), p.expected, 1e-6f);
    }
}

// Samples a curve on a fine grid, the ends excluded.
template <typename Pick>
float extreme(EaseFunction ease, Pick pick, float* where) {
    float best = ease(0.001f);
    *where = 0.001f;
    // Runs over 0.002 to 0.999. The ends stay out because the spring is exactly 0 at v = 0;
    // sampling that would make its lowest value 0 and fail the check that it stays above zero.
    for (int i = 2; i < 1000; ++i) {
        const float v = static_cast<float>(i) / 1000.0f;
        if (pick(ease(v), best)) {
            best = ease(v);
            *where = v;
        }
    }
    return best;
}

TEST(Easing, SpringOvershootsThenSettles) {
    float where = 0;
    const float peak = extreme(
        easeSpring, [](float a, float b) { return a > b; }, &where);
    EXPECT_NEAR(peak, 1.0842f, 1e-3f);
    EXPECT_NEAR(where, 0.58f, 0.01f);
    // It rises from 0 without dipping below it.
    const float low = extreme(
        easeSpring, [](float a, float b) { return a < b; }, &where);
    EXPECT_GT(low, 0.0f);
}

TEST(Easing, ElasticTurningPointsSitNearTheirEnds) {
    float where = 0;
    const float crest = extreme(
        easeOutElastic, [](float a, float b) { return a > b; }, &where);
    EXPECT_NEAR(crest, 1.3731f, 1e-3f);
    EXPECT_NEAR(where, 0.135f, 0.01f);

    const float trough = extreme(
        easeInElastic, [](float a, float b) { return a < b; }, &where);
    // The out curve's crest mirrored: 1 - 1.3731 = -0.3731, found at 1 - 0.135 = 0.865.
    EXPECT_NEAR(trough, -0.3731f, 1e-3f);
    EXPECT_NEAR(where, 0.865f, 0.01f);
}

TEST(Easing, InOutSineIsSymmetricAndMonotonic) {
    float last = 0.0f;
    for (int i = 1; i <= 100; ++i) {
        const float v = static_cast<float>(i) / 100.0f;
        EXPECT_GE(easeInOutSine(v), last);
        // Pairs each v with 1 - v, so 0.25 is checked against 0.75 and the two results must add up
        // to 1.
        EXPECT_NEAR(easeInOutSine(v) + easeInOutSine(1.0f - v), 1.0f, 1e-6f);
        last = easeInOutSine(v);
    }
}

}  // namespace
}  // namespace mudlark::platform
