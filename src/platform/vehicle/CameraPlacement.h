// Helpers shared by the package's cameras: where a target is, which way it heads, and keeping a
// camera out of the ground, and the rig both cameras stand on. Private to the vehicle package.
#pragma once

#include <memory>

#include "platform/core/Math.h"

namespace mudlark::platform {

class Engine;
class GameObject;
class NearbyRays;
class PhysicsWorld;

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

// Where a following camera stands: `distance` metres behind its target along an eased heading,
// `height` metres above it. Only the heading and the height ease; across the ground the camera
// keeps its distance from the target exactly, so in a bend it lags by the heading alone (steady
// turn rate over `headingRate` degrees) and it can never pass through the target. A target
// that jumps (a reset: moved much further than its speed explains, or turned about at once) is
// met at once. The camera stays `clearance` metres above static ground under it.
class FollowRig {
public:
    FollowRig();
    ~FollowRig();

    struct Tuning {
        float distance = 0;     // metres behind
        float height = 0;       // metres above
        float rate = 0;         // per second, of the height
        float headingRate = 0;  // per second, of the heading
        float clearance = 0;    // metres above the ground under the camera
    };
    // The camera's place this frame for a target at `target` heading `heading` (degrees) at
    // `speed` m/s; `dt` 0 places it at once.
    Vec3 place(Engine& engine, Vec3 target, float heading, float speed, float dt, const Tuning& t);
    void forget() { placed_ = false; }
    bool placed() const { return placed_; }
    float heading() const { return heading_; }

private:
    Vec3 keepAboveGround(Engine& engine, Vec3 place, float clearance);

    bool placed_ = false;
    float heading_ = 0;
    float y_ = 0;
    Vec3 lastTarget_;
    // The ground probe: its rays stay near the target frame after frame.
    PhysicsWorld* groundWorld_ = nullptr;
    std::unique_ptr<NearbyRays> ground_;
};

}  // namespace mudlark::platform
