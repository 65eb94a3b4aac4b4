// Rigidbody: makes an object (and the colliders on it and its children) move under physics.
//
// The fields are the live state: the physics world reads them before each step and writes the
// results back after it, so game code and scripts may simply assign them. In particular:
//   - `velocity` / `angularVelocity` (world space; m/s and rad/s): an assignment replaces the
//     body's velocity at the next step.
//   - `isKinematic`: a kinematic body is moved only by its transform and pushes dynamic bodies;
//     making a body kinematic stops it dead (both velocities become zero at once).
//   - moving the transform of a dynamic body teleports it at the next step (velocity kept).
//   - `constraints` freeze world-axis motion and rotation; changing them zeroes the newly frozen
//     velocity components.
//   - `centerOfMass`: the offset of the centre of mass from the object's origin (local, metres);
//     velocities and forces refer to that point.
// Forces added between steps act in the next step, at the centre of mass:
//   Force (N, over the step, divided by mass), Acceleration (m/s^2, any mass),
//   Impulse (N s, at once), VelocityChange (m/s, at once, any mass).
// Bodies at rest fall asleep after a while and wake when touched, pushed or moved.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

class PhysicsWorld;
struct PhysicsRecord;

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

// Bit flags; the values are the scene-file numbers.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) | int(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) & int(b));
}
constexpr bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (int(set) & int(flag)) == int(flag);
}

// Written by name in scenes: "none", "interpolate".
enum class RigidbodyInterpolation { None = 0, Interpolate = 1 };
std::span<const std::string_view> enumNames(RigidbodyInterpolation);
template <>
struct FieldTraits<RigidbodyInterpolation> : NamedEnumTraits<RigidbodyInterpolation> {};

class Rigidbody : public Component {
public:
    float mass = 1.f;           // kg, > 0
    float drag = 0.f;           // 1/s: linear velocity loses about drag * v per second
    float angularDrag = 0.05f;  // 1/s, the same for rotation
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 centerOfMass;
    Vec3 velocity;
    Vec3 angularVelocity;

    ~Rigidbody() override;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // A force in the body's own frame (rotated by its current rotation).
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A force applied at a world point: the force plus the torque it makes about the centre of
    // mass.
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    // Makes the body kinematic or dynamic; the same as assigning `isKinematic`, plus the
    // stop-dead of a body made kinematic is visible at once.
    void setKinematic(bool kinematic);

    // The velocity of a world point moving with the body.
    Vec3 getPointVelocity(Vec3 worldPoint) const;
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;

    bool isSleeping() const;
    void wakeUp();

    // The pose to draw this frame: with interpolation on, between the last two physics steps by
    // how far the frame has run past the last step; otherwise the transform's pose.
    Vec3 renderPosition() const;
    Quat renderRotation() const;

    // In the physics world now (joins at the next step after being enabled).
    bool inWorld() const { return record_ != nullptr; }

    void visit(Visitor& v) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;
    friend struct PhysicsWorldInternals;

    // Accumulated until the next step, then applied and cleared.
    Vec3 force_, acceleration_, impulse_, velocityChange_;
    Vec3 torque_, angularAcceleration_, angularImpulse_, angularVelocityChange_;
    bool hasForces_ = false;
    bool wakeRequested_ = false;

    PhysicsWorld* world_ = nullptr;
    PhysicsRecord* record_ = nullptr;
};

}  // namespace mudlark::platform
