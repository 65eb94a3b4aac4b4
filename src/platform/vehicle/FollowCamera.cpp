/*
 * Holds a camera behind and above its target, always by the target's heading and never by its
 * direction of travel. Start and `snap` clear the rig and place the camera with a zero time step,
 * which skips easing; updates pass the frame time. Without a target the rig is cleared and the
 * camera's transform is left alone.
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
    rig_.forget();
    follow(0);
}

void FollowCamera::onStart() {
    snap();
}

void FollowCamera::onUpdate() {
    float dt = engine().time().deltaTime();
    if (dt <= 0)
        return;
    follow(dt);
}

bool FollowCamera::follow(float dt) {
    GameObject* t = target.get();
    if (!t) {
        rig_.forget();
        return false;
    }
    CameraTargetPose pose = cameraTargetPose(*t);
    const Vec3 flat{pose.velocity.x, 0, pose.velocity.z};
    // The rig's last heading stands in when the target points nearly straight up or down, so the
    // camera does not swing round.
    const Vec3 place =
        rig_.place(engine(), pose.position, headingOf(pose.forward, rig_.heading()), flat.length(),
                   dt, {distance, height, smoothing, rotationSmoothing, groundClearance});
    Transform& me = transform();
    me.setPosition(place);
    const Vec3 look = pose.position + Vec3::up() * lookHeight - place;
    if (look.sqrLength() > 1e-6f)
        me.setRotation(Quat::lookRotation(look));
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
