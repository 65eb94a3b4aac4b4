/*
 * Reads the vehicle controller and turns its state into plain values, so that drawing and sound
 * need not know the physics types. One function measures the wheels of a given object, the other
 * picks one vehicle of an engine and derives its sound levels. Both read the state afresh at each
 * call and keep nothing.
 */
#include "platform/window/VehicleWheels.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark::platform::window {

std::optional<ControllerWheels> controllerWheels(const GameObject& object) {
    const VehicleController* c = object.getComponent<VehicleController>();
    if (!c || !c->enabled())
        return std::nullopt;
    ControllerWheels w;
    for (int i = 0; i < VehicleController::WheelCount; ++i) {
        w.position[size_t(i)] = c->wheelLocalPosition(i);
        w.rotation[size_t(i)] = c->wheelLocalRotation(i);
    }
    w.radius = c->wheelRadius;
    w.width = c->wheelWidth;
    // The measures come from the suspension mounts, which stay put while the wheels steer and
    // bounce. Mounts at x = -0.85 and 0.85 give a track of 1.7.
    w.track = std::fabs(c->suspensionTop(VehicleController::RearRight).x -
                        c->suspensionTop(VehicleController::RearLeft).x);
    w.wheelBase = std::fabs(c->suspensionTop(VehicleController::FrontLeft).z -
                            c->suspensionTop(VehicleController::RearLeft).z);
    w.restY = c->suspensionTop(VehicleController::RearLeft).y - c->suspensionRestLength;
    return w;
}

VehicleSoundState playerVehicleSound(Engine& engine) {
    VehicleController* c = nullptr;
    // The list can hold vehicles of other engines, hence the engine test.
    for (VehicleController* e : VehicleController::enabledControllers())
        if (&e->engine() == &engine && e->isActiveAndEnabled()) {
            c = e;
            break;
        }
    VehicleSoundState s;
    if (!c)
        return s;
    s.present = true;
    s.revs = std::clamp(c->engineRevs, 0.f, 1.f);
    s.speed = std::fabs(c->speed);
    s.throttle = std::clamp(c->throttleInput, 0.f, 1.f);
    // Tyres squeal when the body slides sideways over the ground, or locks up braking hard.
    float slide = 0;
    if (c->groundedWheels() >= 2)
        if (auto* rb = c->gameObject().getComponent<Rigidbody>()) {
            const Vec3 right = c->transform().right();
            const float lateral = std::fabs(dot(rb->velocity, right));
            // Sideways speed up to 2.5 is silent, 5.5 gives 0.5 and 8.5 or more gives 1.
            slide = std::clamp((lateral - 2.5f) / 6.f, 0.f, 1.f);
            const float braking = std::max(c->brakeInput, c->handbrakeInput);
            // Braking adds squeal above speed 6: 12 gives 0.5, and 0.8 is the ceiling. The louder
            // cause wins.
            if (!c->reversing && braking > 0.5f && s.speed > 6)
                slide = std::max(slide, std::clamp((s.speed - 6) / 12.f, 0.f, 0.8f));
        }
    s.slip = slide;
    return s;
}

}  // namespace mudlark::platform::window
