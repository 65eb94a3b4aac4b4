// The look of an off-road vehicle: body, cabin, roll bar, lamps and four wheels.
//
// Drawn in its object's frame (x right, y up, z forward, the body centred on the origin). Each
// style is a different vehicle: "jeep" (open top, roll bar, spare wheel), "pickup" (cabin and
// load bed), "buggy" (tube frame, big rear tyres), "monster" (raised body on huge tyres). The
// wheels sit at (+-track/2, wheelY, +-wheelBase/2) unless a VehicleController on the same object
// reports wheel poses; then each wheel is drawn where the controller has it, steered and
// spinning. Without a controller the wheels spin with the object's own forward motion.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

enum class VehicleStyle { Jeep, Pickup, Buggy, Monster };
std::span<const std::string_view> enumNames(VehicleStyle);  // "jeep", "pickup", "buggy", "monster"
template <>
struct FieldTraits<VehicleStyle> : NamedEnumTraits<VehicleStyle> {};

class VehicleVisual : public Component {
public:
    VehicleStyle style = VehicleStyle::Jeep;
    Color bodyColor{0.75f, 0.16f, 0.1f, 1.f};
    Color accentColor{0.12f, 0.12f, 0.13f, 1.f};  // bumpers, roll bar, frame
    float wheelRadius = 0.42f;                    // metres
    float wheelWidth = 0.32f;
    float track = 1.7f;      // between the left and right wheel centres
    float wheelBase = 2.6f;  // between the front and rear axles
    float wheelY = -0.3f;    // height of the wheel centres in the object's frame
    bool lamps = true;       // headlamps glow

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
