// Small pieces the world renderer's files share. Internal to src/platform/window.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/window/RenderMath.h"

namespace mudlark::platform::window::scene {

// Texture units.
inline constexpr int SurfaceUnit = 0, GroundUnit = 1, RockUnit = 2, ShadowUnit = 3, NormalsUnit = 4,
                     CloudsUnit = 5;

inline const Color RimColor{0.86f, 0.86f, 0.88f, 1.f};

// Solids whose bounding sphere is smaller than this (radians, about two pixels of a 60 degree
// view 720 pixels high) are not drawn.
inline constexpr float MinAngularSize = 0.003f;
// Below this (about 30 pixels across at 720 high) a solid or vehicle is drawn from its coarse
// mesh, where the finer one's extra triangles would fall within a pixel or two.
inline constexpr float CoarseAngularSize = 0.04f;

inline Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

inline Vec3 column(const Mat4& m, int c) {
    return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

inline Mat4 normalMatrix(const Mat4& model) {
    Mat4 n = model.inverse().transposed();
    n.at(0, 3) = n.at(1, 3) = n.at(2, 3) = 0;
    n.at(3, 0) = n.at(3, 1) = n.at(3, 2) = 0;
    n.at(3, 3) = 1;
    return n;
}

template <class T>
T* enabledOn(const GameObject& o) {
    T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

}  // namespace mudlark::platform::window::scene
