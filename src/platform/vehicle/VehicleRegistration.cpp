/*
 * Adds the vehicle components to a registry under the names they are looked up by, and does
 * nothing on a repeated call.
 */
#include "platform/vehicle/VehicleRegistration.h"

#include "platform/scene/Registry.h"
#include "platform/vehicle/CameraController.h"
#include "platform/vehicle/DrivingBot.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleManager.h"

namespace mudlark::platform {

void registerVehicleComponents(Registry& registry) {
    if (registry.find("VehicleController"))
        return;
    registry.add<VehicleController>("VehicleController");
    registry.add<FollowCamera>("FollowCamera");
    // The lambda reads `current` each time it is called, so it follows a change of camera after
    // registration.
    registry.add<CameraController>("CameraController").withInstance([] {
        return static_cast<Component*>(CameraController::current.get());
    });
    registry.add<VehicleManager>("VehicleManager");
    registry.add<DrivingBot>("DrivingBot");
}

}  // namespace mudlark::platform
