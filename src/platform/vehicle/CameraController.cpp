/*
 * Trails a target with a camera object. An update with time passing turns the two smoothing rates
 * into blend fractions for a shared step, which eases a remembered heading, places the camera
 * behind along it, lifts it clear of the ground and turns it to its look point. The first step
 * uses full blends, so the camera begins in place instead of gliding there.
 */
#include "platform/vehicle/CameraController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/CameraPlacement.h"

namespace mudlark::platform {

Ref<CameraController> CameraController::current;

void CameraController::visitClass(Visitor& v) {
    v.classField("current", current);
}

void CameraController::onEnable() {
    current = this;
}

void CameraController::onStart() {
    follow(1, 1);
}

void CameraController::onUpdate() {
    float dt = engine().time().deltaTime();
    if (dt <= 0)
        return;
    // The exponential makes the easing independent of frame rate: a rate of 5 over 0.02 s gives a
    // blend of about 0.095, and two such frames cover as much as one of 0.04 s.
    follow(1 - std::exp(-smoothing * dt), 1 - std::exp(-rotationSmoothing * dt));
}

void CameraController::follow(float blend, float headingBlend) {
    GameObject* t = target.get();
    if (!t) {
        // Forgetting the heading makes the next target's heading count at once, without a swing
        // from the old one.
        hasHeading_ = false;
        return;
    }
    CameraTargetPose pose = cameraTargetPose(*t);
    float previous = hasHeading_ ? heading_ : headingOf(pose.forward, 0);
    float wanted = headingOf(pose.forward, previous);
    Vec3 flatVelocity{pose.velocity.x, 0, pose.velocity.z};
    if (followVelocity && flatVelocity.length() > 1.f)
        wanted = headingOf(flatVelocity, previous);
    heading_ = hasHeading_ ? heading_ + deltaAngle(heading_, wanted) * headingBlend : wanted;
    hasHeading_ = true;
    Vec3 back = Quat::angleAxis(heading_, Vec3::up()) * Vec3::forward();
    Vec3 desired = pose.position - back * distance + Vec3::up() * height;
    desired = keepAboveGround(engine(), desired, groundClearance);
    Transform& me = transform();
    Vec3 place = lerp(me.position(), desired, blend);
    me.setPosition(place);
    GameObject* lookAt = fixedTarget ? fixedTarget.get() : t;
    Vec3 look = lookAt->transform().position() + Vec3::up() * lookHeight - place;
    if (look.sqrLength() > 1e-6f)
        me.setRotation(slerp(me.rotation(), Quat::lookRotation(look), blend));
}

void CameraController::visit(Visitor& v) {
    v.field("target", target);
    v.field("fixedTarget", fixedTarget);
    v.field("distance", distance);
    v.field("height", height);
    v.field("lookHeight", lookHeight);
    v.field("followVelocity", followVelocity);
    v.field("smoothing", smoothing);
    v.field("rotationSmoothing", rotationSmoothing);
    v.field("groundClearance", groundClearance);
}

}  // namespace mudlark::platform
