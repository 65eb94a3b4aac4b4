// Grip assist on a player vehicle, on top of the car-physics controller: a sideways force that
// cancels sliding, a downforce that grows with forward (or backward) speed, and, once the
// vehicle has been airborne for more than 0.3 s, twice its weight of extra gravity so it comes
// down quickly after a jump.
//
// Wheel contacts come from the VehicleController on the same object (rear left, front left,
// rear right, front right) and are counted once a frame; every physics step between two frames
// sees the same count and air time.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark::platform {
class Rigidbody;
class VehicleController;
}  // namespace mudlark::platform

namespace mudlark {

class HandleTyreGrip : public platform::Component {
public:
    float airTime = 0;      // seconds since the last frame with a wheel on the ground
    int tiresOnGround = 0;  // 0..4, on the last frame
    float xVel = 0;         // m/s, sideways, in the vehicle's own frame
    float tireGrip = 1;
    float downforce = 1;
    float zVel = 0;  // m/s, forward, in the vehicle's own frame

    // Air time up to which grip and downforce still act, in seconds.
    static constexpr float GripAirTime = 0.3f;
    static constexpr float GripScale = -140.f;

    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    void visit(platform::Visitor& v) override;

private:
    // The controller and body on this object, once found: a component added later comes after
    // the others, so the first of a kind stays the first until it is destroyed, which empties
    // the reference and the next frame looks again.
    platform::Ref<platform::VehicleController> controller_;
    platform::Ref<platform::Rigidbody> body_;
};

}  // namespace mudlark
