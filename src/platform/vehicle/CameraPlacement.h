// Helpers shared by the package's cameras: where a target is, which way it heads, and keeping a
// camera out of the ground. Private to the vehicle package.
#pragma once

#include "platform/core/Math.h"

namespace mudlark::platform {

class Engine;
class GameObject;

struct CameraTargetPose {
    Vec3 position;
    Vec3 forward;
    Vec3 velocity;  // of the body the target moves with; zero without one
};

// The target's pose as drawn this frame (interpolated when its own Rigidbody interpolates).
CameraTargetPose cameraTargetPose(const GameObject& target);
// The heading of a direction about y in degrees (+z is 0, +x is 90); `fallback` when the
// direction is nearly vertical.
float headingOf(Vec3 direction, float fallback);
// The shortest signed turn from one heading to another, degrees.
float deltaAngle(float from, float to);
// `place` raised so that it stays `clearance` metres above static ground under it.
Vec3 keepAboveGround(Engine& engine, Vec3 place, float clearance);

}  // namespace mudlark::platform
