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

struct ControllerWheels {
    // In the vehicle object's frame, rear left, front left, rear right, front right: centres and
    // rotations (steering and spin).
    std::array<Vec3, 4> position;
    std::array<Quat, 4> rotation;
    float radius = 0.42f, width = 0.32f;
    float track = 1.7f, wheelBase = 2.6f;
    float restY = -0.35f;  // height of the wheel centres at rest
};

// The wheels of the vehicle controller on `object`, when it has an enabled one.
std::optional<ControllerWheels> controllerWheels(const GameObject& object);

struct VehicleSoundState {
    float revs = 0;      // 0 idle .. 1 the top of the rev range
    float speed = 0;     // m/s
    float throttle = 0;  // 0..1
    float slip = 0;      // 0..1: how much the tyres slide
    bool present = false;
};

// The state of the vehicle the player drives (the first active vehicle controller), if any.
VehicleSoundState playerVehicleSound(Engine& engine);

}  // namespace mudlark::platform::window
