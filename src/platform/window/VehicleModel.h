// The geometry of each vehicle style, built from rounded boxes, tubes and wheels in the
// vehicle's own frame (x right, y up, z forward). Paint takes the body colour (vertex alpha 1),
// trim the accent colour (alpha 0.5); glass, rubber and metal keep their own colours. No GL here.
#pragma once

#include <array>
#include <string>

#include "platform/render/VehicleVisual.h"
#include "platform/window/MeshData.h"

namespace mudlark::platform::window {

struct VehicleModel {
    MeshData body;   // everything that moves with the body
    MeshData lamps;  // drawn glowing when the vehicle's lamps are on
    // Wheel centres in the vehicle's frame, in the controller's order: rear left, front left,
    // rear right, front right.
    std::array<Vec3, 4> wheelCentres;
    std::array<float, 4> wheelRadius;
    float wheelWidth = 0.3f;
};

// The measures of a VehicleVisual that shape its geometry (its colours are drawn as materials).
struct VehicleShape {
    VehicleStyle style = VehicleStyle::Jeep;
    float wheelRadius = 0.42f, wheelWidth = 0.32f, track = 1.7f, wheelBase = 2.6f, wheelY = -0.3f;
    bool operator==(const VehicleShape&) const = default;
};
VehicleShape shapeOf(const VehicleVisual& visual);

// A vehicle as a frame drew it: which object, the model's measures, and its paint.
struct DrawnVehicle {
    std::string path;
    VehicleShape shape;
    Color body, accent;
};

// `coarse`: the same vehicle in about a third of the triangles (bevels for roundings, thinner
// tubes, a plainer spare wheel), for far views and the shadow pass.
VehicleModel buildVehicleModel(const VehicleShape& shape, bool coarse = false);
// Lugs of a coarse tyre (a fine one has 18).
inline constexpr int CoarseLugs = 7;

// Appends `part` rotated by `rotation` and moved to `offset`.
void appendRotated(MeshData& into, const MeshData& part, const Quat& rotation, Vec3 offset);

}  // namespace mudlark::platform::window
