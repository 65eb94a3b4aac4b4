/*
 * Keeps a camera behind and above a target by one shared step. An update turns the rates into
 * blend fractions, while a snap passes 1 for both and so lands on the place at once. The step
 * carries the eased heading over from the previous frame.
 */
#include "platform/vehicle/FollowCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CameraPlacement.h"

namespace mudlark::platform {

void FollowCamera::snap() {
    follow(1, 1);
}

void FollowCamera::onStart() {
    snap();
}

void FollowCamera::onUpdate() {
    float dt = engine().time().deltaTime();
    if (dt <= 0)
        return;
    follow(1 - std::exp(-smoothing * dt), 1 - std::exp(-rotationSmoothing * dt));
}

bool FollowCamera::follow(float blend, float headingBlend) {
    GameObject* t = target.get();
    if (!t) {
        // The next target then starts from its own heading, though the camera's position still
        // eases over to it unless snap is called.
        hasHeading_ = false;
        return false;
    }
    CameraTargetPose pose = cameraTargetPose(*t);
    float wanted = headingOf(pose.forward, hasHeading_ ? heading_ : 0);
    heading_ = hasHeading_ ? heading_ + deltaAngle(heading_, wanted) * headingBlend : wanted;
    hasHeading_ = true;
    Vec3 back = Quat::angleAxis(heading_, Vec3::up()) * Vec3::forward();
    Vec3 desired = pose.position - back * distance + Vec3::up() * height;
    desired = keepAboveGround(engine(), desired, groundClearance);
    Transform& me = transform();
    Vec3 place = lerp(me.position(), desired, blend);
    me.setPosition(place);
    Vec3 look = pose.position + Vec3::up() * lookHeight - place;
    // A camera sitting on the look point has no direction to turn to, so it keeps its rotation.
    if (look.sqrLength() > 1e-6f)
        me.setRotation(slerp(me.rotation(), Quat::lookRotation(look), blend));
    return true;
}

void FollowCamera::visit(Visitor& v) {
    v.field("target", target);
    v.field("distance", distance);
    v.field("height", height);
    v.field("lookHeight", lookHeight);
    v.field("smoothing", smoothing);
    v.field("rotationSmoothing", rotationSmoothing);
    v.field("groundClearance", groundClearance);
    v.operation("snap", [this] { snap(); });
}

}  // namespace mudlark::platform
