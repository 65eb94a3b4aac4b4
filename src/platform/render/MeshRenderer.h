// A solid drawn at its object's transform: one of the built-in shapes in one material.
//
// Shapes, before the object's scale (x right, y up, z forward):
//   box       the unit cube centred on the origin
//   sphere    diameter 1, centred
//   cylinder  diameter 1 across x-z, height 1 along y, centred
//   capsule   diameter 1, height 2 along y including its round ends (a collider's capsule)
//   cone      base of diameter 1 at y = -0.5, tip at y = +0.5
//   plane     1 x 1 in x-z at y = 0, facing up
//   wheel     a tyre with a rim turning about x: diameter 1 (y-z), width 1 (x)
//   tree      a pine: trunk and foliage, 1 wide, standing on the origin, 1 high
//   rock      a lumpy boulder about 1 across, centred
//   terrain   the height field of the Terrain component on the same object (nothing without one)
// Material: `color` tints a procedural surface (`texture`); a texture repeats every
// `textureSize` metres of the surface, so scaled objects keep the grain of the ground. Water is
// see-through and moves; `emissive` surfaces ignore light and fog (lamps, markers, glow).
// The wheel's tyre is always rubber; `color` paints its rim. The tree's trunk is always bark.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Cone, Plane, Wheel, Tree, Rock, Terrain };
// "box", "sphere", "cylinder", "capsule", "cone", "plane", "wheel", "tree", "rock", "terrain"
std::span<const std::string_view> enumNames(MeshShape);
template <>
struct FieldTraits<MeshShape> : NamedEnumTraits<MeshShape> {};

enum class SurfaceTexture { None, Ground, Rock, Water, Wood, Paint, Grass, Asphalt };
// "none", "ground", "rock", "water", "wood", "paint", "grass", "asphalt"
std::span<const std::string_view> enumNames(SurfaceTexture);
template <>
struct FieldTraits<SurfaceTexture> : NamedEnumTraits<SurfaceTexture> {};

class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Color color{0.8f, 0.8f, 0.8f, 1.f};
    SurfaceTexture texture = SurfaceTexture::None;
    float textureSize = 4.f;  // metres per repeat of the texture
    bool emissive = false;
    bool castShadows = true;

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
