/*
 * Hands a vehicle's style, colours and wheel measurements to visitors and supplies the style
 * names.
 */
#include "platform/render/VehicleVisual.h"

#include <array>

namespace mudlark::platform {

std::span<const std::string_view> enumNames(VehicleStyle) {
    // Indexed by enumerator value: Buggy is 2, so "buggy" must stay third or saved scenes would
    // load another style.
    static constexpr std::array<std::string_view, 4> Names{"jeep", "pickup", "buggy", "monster"};
    return Names;
}

void VehicleVisual::visit(Visitor& v) {
    v.field("style", style);
    v.field("bodyColor", bodyColor);
    v.field("accentColor", accentColor);
    v.field("wheelRadius", wheelRadius);
    v.field("wheelWidth", wheelWidth);
    v.field("track", track);
    v.field("wheelBase", wheelBase);
    v.field("wheelY", wheelY);
    v.field("lamps", lamps);
}

}  // namespace mudlark::platform
