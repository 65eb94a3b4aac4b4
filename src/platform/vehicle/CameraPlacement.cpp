/*
 * Works out where a following camera stands. `cameraTargetPose` and `headingOf` turn a target into
 * a position, velocity and angle; `FollowRig::place` eases heading and height towards them, sets
 * the distance and lifts the result clear of the ground. The rig remembers its last heading,
 * height and target between calls, so it must be called once per frame for one target.
 */
#include "platform/vehicle/CameraPlacement.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace mudlark::platform {

CameraTargetPose cameraTargetPose(const GameObject& target) {
    CameraTargetPose p;
    const Transform& t = target.transform();
    p.position = t.position();
    p.forward = t.forward();
    if (auto* rb = target.getComponent<Rigidbody>()) {
        p.position = rb->renderPosition();
        p.forward = rb->renderRotation() * Vec3::forward();
    }
    // The nearest body up the parent chain gives the velocity, so a target that is a child of the
    // vehicle still works.
    for (const GameObject* o = &target; o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody>()) {
            p.velocity = rb->velocity;
            break;
        }
    return p;
}

float headingOf(Vec3 d, float fallback) {
    if (d.x * d.x + d.z * d.z < 1e-6f)
        return fallback;
    return std::atan2(d.x, d.z) * Rad2Deg;
}

float deltaAngle(float from, float to) {
    // From 350 to 10 the difference is -340, which folds to +20.
    float d = std::fmod(to - from, 360.f);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

FollowRig::FollowRig() = default;
FollowRig::~FollowRig() = default;

Vec3 FollowRig::keepAboveGround(Engine& engine, Vec3 place, float clearance) {
    auto* world = engine.service<PhysicsWorld>();
    if (!world || clearance <= 0)
        return place;
    // The probe is bound to one world's internals, so another world needs a new one.
    if (world != groundWorld_) {
        groundWorld_ = world;
        ground_ = std::make_unique<NearbyRays>(world->impl());
    }
    RaycastHit hit;
    constexpr float Above = 6;  // look this far up for the ground: a bridge overhead stays overhead
    if (raycastNearby(*world, *ground_, place + Vec3::up() * Above, -Vec3::up(), Above + clearance,
                      hit) &&
        !hit.rigidbody && hit.point.y + clearance > place.y)
        place.y = hit.point.y + clearance;
    return place;
}

Vec3 FollowRig::place(Engine& engine, Vec3 target, float heading, float speed, float dt,
                      const Tuning& t) {
    // Further than this beyond what the target's speed explains in one frame is a jump.
    constexpr float JumpSlack = 4;
    // A heading change this sharp between two frames is no turn but a reset.
    constexpr float JumpTurn = 120;
    // At 20 m/s and 0.02 s a move over 4.4 m is a jump.
    const Vec3 moved{target.x - lastTarget_.x, 0, target.z - lastTarget_.z};
    const bool jumped = moved.length() > speed * dt + JumpSlack ||
                        std::fabs(deltaAngle(heading_, heading)) > JumpTurn;
    if (!placed_ || dt <= 0 || jumped) {
        heading_ = heading;
        y_ = target.y + t.height;
    } else {
        // The exponential makes easing independent of frame rate: rate 5 over 0.02 s closes about
        // 9.5% of the gap.
        heading_ += deltaAngle(heading_, heading) * (1 - std::exp(-t.headingRate * dt));
        y_ += (target.y + t.height - y_) * (1 - std::exp(-t.rate * dt));
    }
    placed_ = true;
    lastTarget_ = target;
    const Vec3 back = Quat::angleAxis(heading_, Vec3::up()) * Vec3::forward();
    Vec3 at{target.x - back.x * t.distance, y_, target.z - back.z * t.distance};
    at = keepAboveGround(engine, at, t.clearance);
    // Keeping the lifted height lets the next frame ease from there.
    y_ = at.y;
    return at;
}

}  // namespace mudlark::platform
