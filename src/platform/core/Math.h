// Vectors, rotations and colours for the engine and the game.
//
// Conventions: left-handed, y up, z forward, metres, seconds, degrees in the interface. Euler
// angles are applied z, then x, then y (about world-fixed axes) and read back in [0, 360).
#pragma once

#include <cmath>

namespace mudlark::platform {

constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.f;
constexpr float Rad2Deg = 180.f / Pi;

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float distance(Vec3 a, Vec3 b);
Vec3 lerp(Vec3 a, Vec3 b, float t);  // t clamped to 0..1
// Interpolates the direction by angle and the length linearly; t clamped to 0..1.
Vec3 slerp(Vec3 a, Vec3 b, float t);
// Moves `current` towards `target` by at most `maxDelta`.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);

float clamp01(float v);
float lerpf(float a, float b, float t);  // t clamped to 0..1
float moveTowardsf(float current, float target, float maxDelta);
// An angle in degrees folded into [0, 360).
float wrapDegrees(float degrees);

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;

    static Quat identity() { return {}; }
    // Rotation of `degrees` about `axis` (need not be normalised).
    static Quat angleAxis(float degrees, Vec3 axis);
    // z first, then x, then y, about world-fixed axes: q = y * x * z.
    static Quat euler(Vec3 degrees);
    static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
    // Rotation turning +z to `forward` with y as close to `up` as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;  // rotate a vector
    Quat inverse() const;          // conjugate of a unit quaternion
    Quat normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
};

float dot(const Quat& a, const Quat& b);
// Spherical interpolation along the shorter arc; t clamped to 0..1.
Quat slerp(const Quat& a, const Quat& b, float t);
// The angle in degrees between two rotations.
float angle(const Quat& a, const Quat& b);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2&) const = default;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
};

}  // namespace mudlark::platform
