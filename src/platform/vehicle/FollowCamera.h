// The car-physics package's follow camera: on the camera object, it follows its target from
// behind and above, easing after it every frame.
//
// With no target it is detached: it stays where it is, so game code may move it (the camera
// flight after a finish). It looks `distance` metres behind the target's heading (flattened to the
// ground), `height` metres above it, at a point `lookHeight` above the target; `smoothing` (of
// the height) and `rotationSmoothing` (of the heading) are per-second rates (higher is tighter);
// across the ground it keeps its distance exactly (FollowRig). Reversing keeps it behind the
// car's heading. It keeps `groundClearance` metres above whatever solid lies under its place.
// Runs on scaled time: a paused game holds it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/vehicle/CameraPlacement.h"

namespace mudlark::platform {

class GameObject;

class FollowCamera : public Component {
public:
    Ref<GameObject> target;
    float distance = 6.5f;
    float height = 2.6f;
    float lookHeight = 1.f;
    float smoothing = 5.f;
    float rotationSmoothing = 6.f;
    float groundClearance = 0.5f;

    // Puts the camera at its place behind the target at once.
    void snap();

    void visit(Visitor& v) override;
    void onStart() override;
    void onUpdate() override;

private:
    bool follow(float dt);
    FollowRig rig_;
};

}  // namespace mudlark::platform
