// 4x4 matrices for drawing: column-major, as OpenGL reads them, in the engine's left-handed
// frame (x right, y up, z forward). The perspective and orthographic projections map view-space
// z (forward, positive) into clip space, so front faces stay clockwise on screen as built.
#pragma once

#include <array>

#include "platform/core/Math.h"

namespace mudlark::platform::window {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[size_t(col * 4 + row)]; }
    float at(int row, int col) const { return m[size_t(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;   // with the perspective divide
    Vec3 transformVector(Vec3 v) const;  // rotation and scale only
    Mat4 inverse() const;                // identity when singular
    Mat4 transposed() const;

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    static Mat4 rotation(const Quat& q);
    // translation * rotation * scaling
    static Mat4 trs(Vec3 t, const Quat& q, Vec3 s);
    // The inverse of a camera's rigid pose: world -> view.
    static Mat4 view(Vec3 eye, const Quat& rotation);
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up);
    // Vertical field of view in degrees; aspect = width / height.
    static Mat4 perspective(float fovDegrees, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ,
                             float farZ);
};

// A plane as (normal, distance): inside when dot(n, p) + d >= 0.
struct Plane {
    Vec3 n;
    float d = 0;
};

// The six planes of a view-projection's frustum, for culling bounding spheres.
struct Frustum {
    std::array<Plane, 6> planes;
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool intersectsSphere(Vec3 centre, float radius) const;
};

}  // namespace mudlark::platform::window
