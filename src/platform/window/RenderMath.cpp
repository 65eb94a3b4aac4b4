/*
 * Builds and combines the 4 x 4 matrices that take points from model to clip space, and culls
 * spheres against the resulting view volume. Vectors are columns, so in a product the right-hand
 * matrix acts first and a full chain reads projection * view * model. View space looks along +z
 * and depth lands in -1 to 1; view(), both projections and the frustum planes share this
 * convention and have to change together. Most builders set only the entries that differ from a
 * default Mat4, which therefore has to be the identity.
 */
#include "platform/window/RenderMath.h"

#include <cmath>

namespace mudlark::platform::window {

// Applies o first, then this matrix: translation by (1, 0, 0) times scaling by 2 takes x = 1 to 3,
// while the reverse order gives 4.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Affine matrices give w = 1 and pass unchanged; a projection needs the division. With w near
    // 0 the undivided values come back instead of infinities.
    return std::fabs(w) > 1e-12f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Ignores translation and does not divide by w, so it suits directions and offsets. Normals under
// uneven scaling need the transposed inverse instead.
Vec3 Mat4::transformVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r.at(row, c) = at(c, row);
    return r;
}

// Works on the flat array by index, which is right for row or column storage alike, since
// transposing and inverting can be swapped.
Mat4 Mat4::inverse() const {
    // Cofactor expansion (as in the MESA GLU implementation of gluInvertMatrix).
    const auto& a = m;
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // So far inv holds the adjugate; the first four entries of a with their matching cofactors
    // give the determinant.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A matrix that can't be inverted yields the identity, not an error. Very small scales fall
    // under this too: a uniform scale of 1e-7 has a determinant of 1e-21.
    if (std::fabs(det) < 1e-20f)
        return identity();
    Mat4 r;
    for (size_t i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::rotation(const Quat& q) {
    // Each column of a rotation matrix is where the matching axis ends up, so rotating the three
    // axes gives the whole matrix.
    const Vec3 cols[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
    Mat4 r;
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = cols[c].x;
        r.at(1, c) = cols[c].y;
        r.at(2, c) = cols[c].z;
    }
    return r;
}

// Equals translation * rotation * scaling without the two products: each axis is scaled, then
// rotated, and the position fills the last column. A zero in s makes the result singular, and
// inverse() then returns the identity.
Mat4 Mat4::trs(Vec3 t, const Quat& q, Vec3 s) {
    const Vec3 cols[3] = {q * Vec3{s.x, 0, 0}, q * Vec3{0, s.y, 0}, q * Vec3{0, 0, s.z}};
    Mat4 r;
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = cols[c].x;
        r.at(1, c) = cols[c].y;
        r.at(2, c) = cols[c].z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

// The inverse of the camera's placement, built directly: the camera axes become rows, which
// transposes the rotation. This holds only for a unit quaternion, and scale has no place here.
Mat4 Mat4::view(Vec3 eye, const Quat& rotation) {
    const Vec3 r = rotation * Vec3::right(), u = rotation * Vec3::up(),
               f = rotation * Vec3::forward();
    Mat4 v;
    const Vec3 rows[3] = {r, u, f};
    for (int row = 0; row < 3; ++row) {
        v.at(row, 0) = rows[row].x;
        v.at(row, 1) = rows[row].y;
        v.at(row, 2) = rows[row].z;
        // Moves the eye to the origin, measured along each camera axis. With an unrotated camera
        // at z = -10, the world origin gets a depth of +10.
        v.at(row, 3) = -dot(rows[row], eye);
    }
    return v;
}

// The view direction is target - eye, so the two points must differ; up settles the roll.
Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) {
    return view(eye, Quat::lookRotation(target - eye, up));
}

// The angle is the vertical one, and aspect (width over height) narrows x. It needs 0 < nearZ <
// farZ and an aspect above 0.
Mat4 Mat4::perspective(float fovDegrees, float aspect, float nearZ, float farZ) {
    const float f = 1.f / std::tan(fovDegrees * Deg2Rad * 0.5f);
    Mat4 p;
    // The default diagonal has to go: a 1 left at (3, 3) would be added to w.
    p.m.fill(0);
    p.at(0, 0) = f / aspect;
    p.at(1, 1) = f;
    // Together with the next entry this sends nearZ to -1 and farZ to 1 after the division. For 1
    // and 3 the entries are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    p.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
    p.at(2, 3) = -2.f * farZ * nearZ / (farZ - nearZ);
    // Copies view depth into w, so the later division makes distant things smaller.
    p.at(3, 2) = 1.f;
    return p;
}

// Maps each range linearly to -1 to 1: with left 0 and right 1920, x = 0 gives -1 and x = 1920
// gives 1. The last row stays that of the identity, so w remains 1. Opposite bounds must differ,
// or the division is by zero.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 p;
    p.at(0, 0) = 2.f / (right - left);
    p.at(1, 1) = 2.f / (top - bottom);
    p.at(2, 2) = 2.f / (farZ - nearZ);
    p.at(0, 3) = -(right + left) / (right - left);
    p.at(1, 3) = -(top + bottom) / (top - bottom);
    p.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return p;
}

// The planes lie in the space the matrix takes its input from: world space for projection * view.
// Normals point inwards, and the order is left, right, bottom, top, near, far.
Frustum Frustum::fromMatrix(const Mat4& vp) {
    // Gribb and Hartmann: each plane is row 4 plus or minus row 1, 2 or 3.
    auto row = [&](int r) {
        return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
    };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    const std::array<float, 4> rows[6] = {
        {r3[0] + r0[0], r3[1] + r0[1], r3[2] + r0[2], r3[3] + r0[3]},
        {r3[0] - r0[0], r3[1] - r0[1], r3[2] - r0[2], r3[3] - r0[3]},
        {r3[0] + r1[0], r3[1] + r1[1], r3[2] + r1[2], r3[3] + r1[3]},
        {r3[0] - r1[0], r3[1] - r1[1], r3[2] - r1[2], r3[3] - r1[3]},
        {r3[0] + r2[0], r3[1] + r2[1], r3[2] + r2[2], r3[3] + r2[3]},
        {r3[0] - r2[0], r3[1] - r2[1], r3[2] - r2[2], r3[3] - r2[3]},
    };
    for (size_t i = 0; i < 6; ++i) {
        Vec3 n{rows[i][0], rows[i][1], rows[i][2]};
        // Scaling to unit normals turns plane values into true distances, which intersectsSphere()
        // compares with a radius. A degenerate row becomes an all-zero plane, which rejects no
        // sphere of radius 0 or more.
        const float len = n.length();
        const float inv = len > 1e-12f ? 1.f / len : 0.f;
        f.planes[i] = Plane{n * inv, rows[i][3] * inv};
    }
    return f;
}

// Rejects a sphere only when it lies wholly outside one plane: with radius 2, a centre 1.5 outside
// stays and one 2.5 outside goes. Near corners a sphere that misses the volume can still pass, so
// true means "maybe visible".
bool Frustum::intersectsSphere(Vec3 centre, float radius) const {
    for (const Plane& p : planes)
        if (dot(p.n, centre) + p.d < -radius)
            return false;
    return true;
}

}  // namespace mudlark::platform::window
