// The camera a scene is seen through.
//
// Of the active and enabled cameras, the one with the highest depth draws the world (ties: the
// first in scene order); the others draw nothing. It looks along its object's forward axis (+z)
// with its object's up, in a perspective of `fieldOfView` degrees measured vertically. Before the
// world it clears to the sky of the scene's Environment, or to `clearColor` when clearMode is
// "color". A headless run keeps cameras as plain data.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

enum class CameraClear { Sky, Color };
std::span<const std::string_view> enumNames(CameraClear);  // "sky", "color"
template <>
struct FieldTraits<CameraClear> : NamedEnumTraits<CameraClear> {};

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // degrees, vertical
    float nearClip = 0.3f;     // metres ("near" in scenes)
    float farClip = 1000.f;    // metres ("far"); the quality level may draw less far
    CameraClear clearMode = CameraClear::Sky;
    Color clearColor{0.36f, 0.55f, 0.78f, 1.f};
    float depth = 0.f;

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
