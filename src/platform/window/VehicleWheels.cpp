#include "platform/window/VehicleWheels.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace mudlark::platform::window {

std::optional<std::array<WheelPose, 4>> controllerWheelPoses(const GameObject& object) {
    (void)object;
    return std::nullopt;
}

VehicleSoundState playerVehicleSound(Engine& engine) {
    (void)engine;
    return {};
}

}  // namespace mudlark::platform::window
