// The second vehicle package's camera controller: follows a target from behind at a follow
// distance, either behind the direction of travel (`followVelocity`) or behind the target's
// heading, looking at `fixedTarget` (the target itself when none).
//
// The class-wide `current` is the controller most recently enabled; the vehicle manager points
// it at the driven vehicle. With no target the camera stays where it is, so game code may move
// it. Below 1 m/s the direction of travel is unsteady, and travelling backwards is reversing, so
// the heading is used instead. It keeps its distance across the ground exactly (FollowRig).
// `distance` may be animated by game code every frame; it is read each frame.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/vehicle/CameraPlacement.h"

namespace mudlark::platform {

class GameObject;

class CameraController : public Component {
public:
    Ref<GameObject> target;
    Ref<GameObject> fixedTarget;
    float distance = 7.f;
    float height = 2.5f;
    float lookHeight = 0.8f;
    bool followVelocity = true;
    float smoothing = 5.f;
    float rotationSmoothing = 6.f;
    float groundClearance = 0.5f;

    static Ref<CameraController> current;

    static void visitClass(Visitor& v);
    void visit(Visitor& v) override;
    void onEnable() override;
    void onStart() override;
    void onUpdate() override;

private:
    void follow(float dt);
    FollowRig rig_;
};

}  // namespace mudlark::platform
