/*
 * Gives visitors the camera's settings under their scene keys, where nearClip is "near" and
 * farClip "far", and names the clear modes in enumerator order.
 */
#include "platform/render/Camera.h"

#include <array>

namespace mudlark::platform {

std::span<const std::string_view> enumNames(CameraClear) {
    static constexpr std::array<std::string_view, 2> Names{"sky", "color"};
    return Names;
}

void Camera::visit(Visitor& v) {
    v.field("fieldOfView", fieldOfView);
    v.field("near", nearClip);
    v.field("far", farClip);
    v.field("clearMode", clearMode);
    v.field("clearColor", clearColor);
    v.field("depth", depth);
}

}  // namespace mudlark::platform
