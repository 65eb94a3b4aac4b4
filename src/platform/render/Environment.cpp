/*
 * Gives visitors the sky and fog settings under their scene keys and supplies the fog mode names.
 */
#include "platform/render/Environment.h"

#include <array>

namespace mudlark::platform {

std::span<const std::string_view> enumNames(FogMode) {
    // Indexed by enumerator value: Linear is 1, so "linear" must stay second.
    static constexpr std::array<std::string_view, 3> Names{"off", "linear", "exponential"};
    return Names;
}

void Environment::visit(Visitor& v) {
    v.field("skyTop", skyTop);
    v.field("skyHorizon", skyHorizon);
    v.field("skyGround", skyGround);
    v.field("clouds", clouds);
    v.field("fogMode", fogMode);
    v.field("fogColor", fogColor);
    v.field("fogStart", fogStart);
    v.field("fogEnd", fogEnd);
    v.field("fogDensity", fogDensity);
}

}  // namespace mudlark::platform
