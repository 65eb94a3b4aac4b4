// What the window backend reads from the car-physics package: where a vehicle's wheels are and
// how hard its engine works, for drawing the wheels and shaping the engine and tyre sounds.
#pragma once

#include <array>
#include <optional>

#include "platform/core/Math.h"

namespace mudlark::platform {
class Engine;
class GameObject;
}  // namespace mudlark::platform

namespace mudlark::platform::window {

struct WheelPose {
    Vec3 position;  // world centre
    Quat rotation;  // steering and spin, world
    float radius = 0.4f;
};

// The wheel poses (rear left, front left, rear right, front right) of the vehicle controller on
// `object`, when it has one that is running.
std::optional<std::array<WheelPose, 4>> controllerWheelPoses(const GameObject& object);

struct VehicleSoundState {
    float speed = 0;     // m/s
    float throttle = 0;  // 0..1
    float slip = 0;      // 0..1: how much the tyres slide
    bool present = false;
};

// The state of the vehicle the player drives (the first active vehicle controller), if any.
VehicleSoundState playerVehicleSound(Engine& engine);

}  // namespace mudlark::platform::window
