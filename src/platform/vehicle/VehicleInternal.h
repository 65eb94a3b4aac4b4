// The vehicle controller's inside: its Bullet vehicle, for the vehicle package and for benchmarks
// that set the engine's step beside a plain Bullet program's. Includes Bullet; game code and
// public headers never include it.
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/vehicle/VehicleController.h"

namespace mudlark::platform {

struct VehicleControllerAccess {
    // The raycast vehicle the controller updates each physics step, on its body's Bullet body:
    // null before the controller's first step with the body in the world, and a new one whenever
    // the body or the wheels are rebuilt.
    static btRaycastVehicle* bulletVehicle(VehicleController& vc);
};

}  // namespace mudlark::platform
