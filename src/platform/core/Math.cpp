/*
 * Interpolates scalars and vectors, and builds, composes, blends and reads back rotations. The
 * functions share no state, so they can be called in any order. Interpolation factors pass through
 * clamp01, so a blend stays between its end points. Euler conversion is a matched pair:
 * eulerAngles is derived from the exact product order used in euler, so neither can change alone.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace mudlark::platform {

// A vector too short to have a direction gives zero instead of dividing by almost nothing;
// lookRotation relies on this to detect an unusable forward.
Vec3 Vec3::normalized() const {
    float len = length();
    if (len < 1e-9f)
        return {};
    return *this / len;
}

float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

float lerpf(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}

float moveTowardsf(float current, float target, float maxDelta) {
    // Returning the target itself stops overshoot and rounding drift: from 2 towards 5, a step of
    // 4 gives exactly 5, a step of 1 gives 3.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.length();
    if (len <= maxDelta || len < 1e-9f)
        return target;
    return current + d / len * maxDelta;
}

float wrapDegrees(float degrees) {
    float r = std::fmod(degrees, 360.f);
    if (r < 0)
        r += 360.f;
    // fmod keeps the sign, so -30 becomes 330 above. A tiny negative such as -0.000001 rounds to
    // exactly 360 when 360 is added, and this folds it to 0.
    if (r >= 360.f)
        r -= 360.f;
    return r;
}

Vec3 slerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    float la = a.length(), lb = b.length();
    float len = la + (lb - la) * t;
    // A zero vector has no direction to turn, so the blend is linear.
    if (la < 1e-9f || lb < 1e-9f)
        return lerp(a, b, t);
    Vec3 da = a / la, db = b / lb;
    float c = std::clamp(dot(da, db), -1.f, 1.f);
    float theta = std::acos(c);
    // Nearly parallel directions make sin(theta) vanish, and the general formula divides by it.
    if (theta < 1e-5f)
        return (da + (db - da) * t).normalized() * len;
    Vec3 axisDir;
    if (Pi - theta < 1e-5f) {
        // Opposite directions: turn about any axis perpendicular to a.
        Vec3 axis = cross(da, Vec3::up());
        // When a is vertical its cross product with up is zero; right is then certain to be
        // perpendicular enough.
        if (axis.sqrLength() < 1e-8f)
            axis = cross(da, Vec3::right());
        return (Quat::angleAxis(theta * t * Rad2Deg, axis) * da) * len;
    }
    float s = std::sin(theta);
    // Halfway between directions 90 degrees apart both weights are sin 45 / sin 90 = 0.707;
    // lengths 2 and 4 give a result of length 3.
    Vec3 dir = da * (std::sin((1 - t) * theta) / s) + db * (std::sin(t * theta) / s);
    return dir.normalized() * len;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float half = degrees * Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {std::cos(half), n.x * s, n.y * s, n.z * s};
}

Quat Quat::euler(Vec3 d) {
    Quat qx = angleAxis(d.x, Vec3::right());
    Quat qy = angleAxis(d.y, Vec3::up());
    Quat qz = angleAxis(d.z, Vec3::forward());
    return qy * qx * qz;
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-9f)
        return identity();
    Vec3 r = cross(up, f);
    // An up parallel to forward leaves no sideways axis. The z axis replaces it, and if forward
    // lies along z as well, r is fixed to +x.
    if (r.sqrLength() < 1e-9f)
        r = cross(Vec3::forward(), f);
    if (r.sqrLength() < 1e-9f)
        r = Vec3::right();
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is well away from zero, with s four times that
    // component, so the divisions stay stable. A half turn about y has trace -1 and m11 = 1, so
    // the third branch gives s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.f) * 2.f;
        q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q.normalized();
}

// The right operand acts first: (a * b) * v equals a * (b * v). Swapping operands changes the
// rotation.
Quat Quat::operator*(const Quat& o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
}

// Holds for unit quaternions only; another length would distort the vector.
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.f;
    return v + t * w + cross(u, t);
}

Quat Quat::inverse() const {
    return {w, -x, -y, -z};
}

Quat Quat::normalized() const {
    float n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n < 1e-9f)
        return identity();
    return {w / n, x / n, y / n, z / n};
}

Vec3 Quat::eulerAngles() const {
    // Inverse of q = qy * qx * qz. Rotation matrix elements needed:
    // m12 = 2(yz - wx) -> -sin(x); m02 = 2(xz + wy); m22 = 1 - 2(x^2 + y^2);
    // m10 = 2(xy + wz); m11 = 1 - 2(x^2 + z^2).
    float m12 = 2 * (y * z - w * x);
    // Rounding can push the sine just past 1, where asin returns NaN.
    float sx = std::clamp(-m12, -1.f, 1.f);
    float ex, ey, ez;
    // Beyond this limit x is within about 0.26 degrees of vertical, and both atan2 arguments for y
    // and z shrink towards zero.
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
        ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
    } else {
        // Gimbal lock: z is folded into y. With x = +-90 the matrix keeps cos/sin of y -+ z.
        ex = sx > 0 ? Pi / 2 : -Pi / 2;
        float m01 = 2 * (x * y - w * z), m00 = 1 - 2 * (y * y + z * z);
        // Only the combined turn can be recovered: euler(90, 30, 10) reads back as (90, 20, 0),
        // the same rotation.
        ey = sx > 0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
        ez = 0;
    }
    return {wrapDegrees(ex * Rad2Deg), wrapDegrees(ey * Rad2Deg), wrapDegrees(ez * Rad2Deg)};
}

float dot(const Quat& a, const Quat& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

Quat slerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    Quat b = bIn;
    float c = dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (c < 0) {
        b = {-b.w, -b.x, -b.y, -b.z};
        c = -c;
    }
    // Close to parallel, sin(theta) is too small to divide by, and a normalised linear blend is
    // practically the same.
    if (c > 0.9995f) {
        Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
               a.z + (b.z - a.z) * t};
        return r.normalized();
    }
    float theta = std::acos(std::clamp(c, -1.f, 1.f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb}
        .normalized();
}

float angle(const Quat& a, const Quat& b) {
    // The absolute value treats q and -q as equal, and the cap keeps acos defined. The dot product
    // gives the cosine of half the angle, hence the doubling: 0.707 means 90 degrees.
    float c = std::min(std::fabs(dot(a, b)), 1.f);
    return 2.f * std::acos(c) * Rad2Deg;
}

}  // namespace mudlark::platform
