/*
 * Keeps a camera behind its target and turned towards that target or a fixed one. Enabling the
 * component makes it the shared `current` one, starting it places the camera at once, and each
 * update with time passing eases it on. Both ways go through `follow`, which picks the wanted
 * heading from the target's pose and velocity and leaves easing, jumps and ground clearance to
 * `rig_`. Losing the target clears the rig, so the next target is met without easing.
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
    rig_.forget();
    follow(0);
}

void CameraController::onUpdate() {
    float dt = engine().time().deltaTime();
    if (dt <= 0)
        return;
    follow(dt);
}

void CameraController::follow(float dt) {
    GameObject* t = target.get();
    if (!t) {
        rig_.forget();
        return;
    }
    CameraTargetPose pose = cameraTargetPose(*t);
    // A rig not yet placed has no heading to fall back on, so the target's own is used; it matters
    // when a direction is nearly vertical.
    const float previous = rig_.placed() ? rig_.heading() : headingOf(pose.forward, 0);
    float wanted = headingOf(pose.forward, previous);
    const Vec3 flat{pose.velocity.x, 0, pose.velocity.z};
    // Backwards travel is reversing: the camera stays behind the heading rather than swinging
    // round to look at the car's face.
    const bool backwards = dot(flat, pose.forward) < -0.1f * flat.length();
    // A car sliding at 10 m/s counts as backwards once its forward component drops below -1 m/s.
    if (followVelocity && flat.length() > 1.f && !backwards)
        wanted = headingOf(flat, previous);
    const Vec3 place =
        rig_.place(engine(), pose.position, wanted, flat.length(), dt,
                   {distance, height, smoothing, rotationSmoothing, groundClearance});
    Transform& me = transform();
    me.setPosition(place);
    GameObject* lookAt = fixedTarget ? fixedTarget.get() : t;
    const Vec3 look = lookAt->transform().position() + Vec3::up() * lookHeight - place;
    if (look.sqrLength() > 1e-6f)
        me.setRotation(Quat::lookRotation(look));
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
