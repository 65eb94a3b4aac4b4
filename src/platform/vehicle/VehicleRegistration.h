// Registers the vehicle packages' components with a registry: VehicleController, FollowCamera,
// CameraController (class-wide `current`), VehicleManager, DrivingBot.
#pragma once

namespace mudlark::platform {

class Registry;

void registerVehicleComponents(Registry& registry);

}  // namespace mudlark::platform
