/*
 * Holds what game code asks of a body until the physics world's next step, and answers questions
 * about its motion. Force and torque calls add to one sum per mode and raise a flag; this code
 * never integrates them. Velocity, mass and the like are plain fields, so a velocity set here is
 * visible at once. The world and record pointers may be null, so each use is tested first, and
 * being disabled or destroyed takes the body out of its world.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace mudlark::platform {

namespace {
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// The names stand in the order of the enum's values, 0 then 1. The array is static, so the
// returned span stays valid.
std::span<const std::string_view> enumNames(RigidbodyInterpolation) {
    static constexpr std::string_view names[] = {"none", "interpolate"};
    return names;
}

Rigidbody::~Rigidbody() {
    if (world_)
        world_->bodyDisabled(*this);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    // One NaN or infinity added to a sum would stay there and spoil later finite forces too, so
    // the whole vector is dropped.
    if (!finite(force)) {
        log::warning("physics: [" + gameObject().path() + "] addForce ignored a non-finite force");
        return;
    }
    // Modes differ in unit and in how they use mass and step time, so their sums stay apart.
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            break;
        case ForceMode::Impulse:
            impulse_ += force;
            break;
        case ForceMode::VelocityChange:
            velocityChange_ += force;
            break;
    }
    hasForces_ = true;
}

// The rotation is read now; turning the object before the step does not redirect a force already
// added.
void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) {
    addForce(transform().rotation() * force, mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (!finite(torque)) {
        log::warning("physics: [" + gameObject().path() +
                     "] addTorque ignored a non-finite torque");
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            angularImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularVelocityChange_ += torque;
            break;
    }
    hasForces_ = true;
}

void Rigidbody::addRelativeTorque(Vec3 torque, ForceMode mode) {
    addTorque(transform().rotation() * torque, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    addForce(force, mode);
    // The lever arm starts at the centre of mass, not the origin. A force (0, 0, 10) applied 2 m
    // along +x from it adds torque (0, -20, 0).
    addTorque(cross(worldPoint - worldCenterOfMass(), force), mode);
}

void Rigidbody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (kinematic)
        velocity = angularVelocity = Vec3::zero();
}

Vec3 Rigidbody::getPointVelocity(Vec3 worldPoint) const {
    // With spin (0, 2, 0), a point 3 m along +x from the centre of mass gains (0, 0, -6) over the
    // linear velocity.
    return velocity + cross(angularVelocity, worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return transform().transformPoint(centerOfMass);
}

bool Rigidbody::isSleeping() const {
    // A body outside the world, or a kinematic one, counts as awake.
    if (!record_ || !record_->inWorld || isKinematic)
        return false;
    return !record_->rigidBody()->isActive();
}

void Rigidbody::wakeUp() {
    // Recorded even when there is no simulated body to activate yet.
    wakeRequested_ = true;
    if (record_ && record_->inWorld && !isKinematic)
        record_->rigidBody()->activate(true);
}

Vec3 Rigidbody::renderPosition() const {
    if (interpolation == RigidbodyInterpolation::None || !record_ || !world_ || isKinematic)
        return position();
    // Drawing trails the newest step: with x going from 1 to 2 and alpha 0.25, the result is 1.25.
    return lerp(record_->prevPosition, record_->currPosition, world_->interpolationAlpha());
}

Quat Rigidbody::renderRotation() const {
    if (interpolation == RigidbodyInterpolation::None || !record_ || !world_ || isKinematic)
        return rotation();
    return slerp(record_->prevRotation, record_->currRotation, world_->interpolationAlpha());
}

void Rigidbody::visit(Visitor& v) {
    v.field("mass", mass);
    v.field("drag", drag);
    v.field("angularDrag", angularDrag);
    v.field("useGravity", useGravity);
    v.field("isKinematic", isKinematic);
    v.field("interpolation", interpolation);
    v.field("constraints", constraints);
    v.field("centerOfMass", centerOfMass);
    v.field("velocity", velocity);
    v.field("angularVelocity", angularVelocity);
    v.operation("wakeUp", [this] { wakeUp(); });
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine()))
        w->bodyEnabled(*this);
}

void Rigidbody::onDisable() {
    if (world_)
        world_->bodyDisabled(*this);
}

}  // namespace mudlark::platform
