/*
 * Turns wheel contacts and body velocity into extra forces on the vehicle. onUpdate maintains the
 * contact count and air time; onFixedUpdate reads both to choose between grip with downforce and
 * added gravity.
 */
#include "gameplay/HandleTyreGrip.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark {

void HandleTyreGrip::onStart() {
    xVel = 0;
    zVel = 0;
}

void HandleTyreGrip::onUpdate() {
    tiresOnGround = 0;
    if (!controller_)
        controller_ = gameObject().getComponent<platform::VehicleController>();
    if (auto* controller = controller_.get())
        for (bool contact : controller->groundContacts)
            if (contact) {
                ++tiresOnGround;
                // One touching wheel is enough to restart the air time, so a vehicle tipped onto
                // two wheels keeps its grip.
                airTime = 0;
            }
    if (tiresOnGround == 0)
        airTime += engine().time().deltaTime();
}

void HandleTyreGrip::onFixedUpdate() {
    if (!body_)
        body_ = gameObject().getComponent<platform::Rigidbody>();
    platform::Rigidbody* body = body_.get();
    if (!body)
        return;
    const float dt = engine().time().deltaTime();
    const platform::Vec3 local = transform().inverseTransformDirection(body->velocity);
    xVel = local.x;
    zVel = local.z;
    if (tiresOnGround > 0 || airTime < GripAirTime) {
        // GripScale is negative, so the force opposes the slide: sliding right at 2 m/s with
        // tireGrip 1 and a dt of 0.02 gives 2 * 1 * -140 * 0.02 = -5.6 along the right axis.
        body->addForce(transform().right() * (xVel * tireGrip * GripScale * dt));
        body->addForce(transform().up() * (-std::fabs(zVel) * downforce * dt));
    } else if (airTime > GripAirTime) {
        // Gravity is an acceleration; multiplying by the mass makes it a force, so heavy and light
        // vehicles gain the same extra fall.
        if (auto* world = platform::PhysicsWorld::of(engine()))
            body->addForce(world->gravity() * (body->mass * 2.f));
    }
}

void HandleTyreGrip::visit(platform::Visitor& v) {
    v.field("airTime", airTime);
    v.field("tiresOnGround", tiresOnGround);
    v.field("xVel", xVel);
    v.field("tireGrip", tireGrip);
    v.field("downforce", downforce);
    v.field("zVel", zVel);
}

}  // namespace mudlark
