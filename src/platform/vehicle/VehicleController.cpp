// The vehicle runs on Bullet's raycast vehicle, updated by us once per physics step before the
// world step (not as a Bullet action), after the bodies have been synced from their transforms,
// so a teleported vehicle's wheels probe the ground at its new place.
#include "platform/vehicle/VehicleController.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/HoldButton.h"
#include "platform/vehicle/VehicleInternal.h"

namespace mudlark::platform {

std::span<const std::string_view> enumNames(DriveType) {
    static constexpr std::string_view names[] = {"rear", "front", "all"};
    return names;
}

namespace {

constexpr float Gravity = 9.81f;
constexpr float StandstillSpeed = 0.8f;   // m/s: below it the brake button reverses
constexpr float HoldSpeed = 1.f;          // m/s: below it, with no gas, the brakes hold the vehicle
constexpr float PushReleasesHold = 0.5f;  // m/s^2: an outside push along the vehicle above it

// Casts the wheels' rays, skipping the vehicle's own body and anything without contact response.
class WheelRaycaster : public btVehicleRaycaster {
public:
    // The ray helper belongs to this raycaster and is bound to one physics world, so the raycaster
    // is rebuilt along with the vehicle.
    WheelRaycaster(PhysicsWorld::Impl& world, const btCollisionObject* chassis)
        : rays_(world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        ClosestRay ray(from, to, chassis_, false);
        rays_.cast(from, to, ray);
        // Bullet takes null as a wheel in the air and does not read `result` then.
        if (!ray.hasHit())
            return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        // Bullet turns this fraction into the spring length. With a rest length of 0.3 and a
        // radius of 0.35 the ray is 0.65 long; a hit at 0.9 lies 0.585 down, which leaves 0.235 of
        // spring.
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

private:
    NearbyRays rays_;
    const btCollisionObject* chassis_;
};

// The torque curve, 0..1 of the peak, over the rev range 0..1: fullest in the middle.
float torqueCurve(float revs) {
    revs = std::clamp(revs, 0.f, 1.f);
    // Dividing by 0.875 scales the peak to 1: half revs give 0.875 / 0.875 = 1, while both ends
    // give 0.75 / 0.875, about 0.86.
    return (0.75f + 0.5f * revs - 0.5f * revs * revs) / 0.875f;
}

bool isRear(int wheel) {
    return wheel == VehicleController::RearLeft || wheel == VehicleController::RearRight;
}

}  // namespace

// The Bullet side of the vehicle, rebuilt by `simulate` whenever the body or the wheel layout
// changes. `vehicle` keeps plain pointers to `raycaster` and to the chassis, so it is declared
// after the raycaster and destroyed before it. `chassis` is not owned; together with `generation`
// it tells whether the vehicle still fits the body.
struct VehicleController::Sim {
    Ref<Rigidbody> body;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    const btRigidBody* chassis = nullptr;
    uint32_t generation = 0;
    using Geometry = std::array<float, 6 + 3 * WheelCount>;
    Geometry geometry{};           // the fields the wheels were built from
    float spin[4] = {0, 0, 0, 0};  // radians
};

VehicleController::VehicleController() : sim_(std::make_unique<Sim>()) {}

namespace {
std::vector<VehicleController*>& enabledList() {
    static std::vector<VehicleController*> list;
    return list;
}
}  // namespace

// This is the live list, in the order of enabling. Enabling or disabling a controller while
// walking it invalidates the iterators.
const std::vector<VehicleController*>& VehicleController::enabledControllers() {
    return enabledList();
}

VehicleController::~VehicleController() {
    // Covers destruction without a preceding `onDisable`. After `onDisable` the world pointer is
    // null, so the callback is not removed twice.
    std::erase(enabledList(), this);
    if (world_)
        world_->removeStepCallback(callbackId_);
}

void VehicleController::setInputs(float throttle, float brake, float steer, float handbrake) {
    setThrottle(throttle);
    setBrake(brake);
    setSteer(steer);
    setHandbrake(handbrake);
}

namespace {
float clean(float v, float lo, float hi) {
    // NaN and both infinities become 0, not the nearer limit, so a bad value lets go of a pedal
    // instead of flooring it.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.f;
}
}  // namespace

void VehicleController::setThrottle(float v) {
    throttleInput = clean(v, 0, 1);
    // The frame stamp keeps `readButtons` off the inputs during this frame and the next. Code that
    // drives the vehicle must therefore call a setter at least every other frame, or the buttons
    // take over again.
    inputFrame_ = engine().time().frameCount();
}
void VehicleController::setBrake(float v) {
    brakeInput = clean(v, 0, 1);
    inputFrame_ = engine().time().frameCount();
}
void VehicleController::setSteer(float v) {
    steerInput = clean(v, -1, 1);
    inputFrame_ = engine().time().frameCount();
}
void VehicleController::setHandbrake(float v) {
    handbrakeInput = clean(v, 0, 1);
    inputFrame_ = engine().time().frameCount();
}
void VehicleController::setReverse(bool on) {
    // The request lapses like the other inputs: `readButtons` drops it when it was not renewed in
    // this frame or the one before.
    reverseRequest_ = on;
    reverseFrame_ = inputFrame_ = engine().time().frameCount();
}

bool VehicleController::wheelGrounded(int wheel) const {
    return wheel >= 0 && wheel < WheelCount && size_t(wheel) < groundContacts.size() &&
           groundContacts[size_t(wheel)];
}

int VehicleController::groundedWheels() const {
    int n = 0;
    for (int i = 0; i < WheelCount; ++i)
        n += wheelGrounded(i);
    return n;
}

Vec3 VehicleController::suspensionTop(int wheel) const {
    wheel = std::clamp(wheel, 0, WheelCount - 1);
    // Explicit positions count only when there is one for each wheel; otherwise the layout comes
    // from `track`, `wheelBase` and `wheelHeight`, centred on the object's origin.
    if (wheelPositions.size() == WheelCount)
        return wheelPositions[size_t(wheel)];
    float x = (wheel == RearLeft || wheel == FrontLeft) ? -track * 0.5f : track * 0.5f;
    float z = isRear(wheel) ? -wheelBase * 0.5f : wheelBase * 0.5f;
    return {x, wheelHeight, z};
}

Vec3 VehicleController::wheelLocalPosition(int wheel) const {
    wheel = std::clamp(wheel, 0, WheelCount - 1);
    // The wheel centre hangs below the top of its suspension by the spring length of the last
    // physics step, or by the rest length before the first one.
    return suspensionTop(wheel) - Vec3::up() * suspensionLength_[wheel];
}

Quat VehicleController::wheelLocalRotation(int wheel) const {
    wheel = std::clamp(wheel, 0, WheelCount - 1);
    float steer = isRear(wheel) ? 0.f : steerAngle;
    // The roll about the axle is applied first and the steering second, so the axle itself turns
    // with the steering. In the other order a steered wheel would wobble as it rolls.
    return Quat::angleAxis(steer, Vec3::up()) *
           Quat::angleAxis(wheelSpin[size_t(wheel)], Vec3::right());
}

Vec3 VehicleController::wheelWorldPosition(int wheel) const {
    return transform().transformPoint(wheelLocalPosition(wheel));
}

Quat VehicleController::wheelWorldRotation(int wheel) const {
    return transform().rotation() * wheelLocalRotation(wheel);
}

void VehicleController::onEnable() {
    enabledList().push_back(this);
    for (int i = 0; i < WheelCount; ++i)
        suspensionLength_[i] = suspensionRestLength;
    // Values set before enabling are taken as already known; otherwise the first `readButtons`
    // would see them as a change made from outside.
    written_[0] = throttleInput, written_[1] = brakeInput, written_[2] = steerInput,
    written_[3] = handbrakeInput;
    world_ = PhysicsWorld::of(engine());
    // The callback captures `this`, so it has to be removed before the controller goes away.
    if (world_)
        callbackId_ = world_->addStepCallback([this](float dt) { simulate(dt); });
}

void VehicleController::onDisable() {
    std::erase(enabledList(), this);
    if (world_)
        world_->removeStepCallback(callbackId_);
    world_ = nullptr;
    callbackId_ = 0;
    // The vehicle goes before the raycaster it points to. `simulate` builds both again after the
    // next enable.
    sim_->vehicle.reset();
    sim_->raycaster.reset();
    sim_->chassis = nullptr;
    std::fill(groundContacts.begin(), groundContacts.end(), false);
}

void VehicleController::onUpdate() {
    readButtons();
    poseWheelModels();
}

void VehicleController::readButtons() {
    int64_t frame = engine().time().frameCount();
    // `written_` holds what the last update left in the fields, so a difference means that game
    // code assigned one directly. Such a write keeps the buttons off for one update only, because
    // `written_` is refreshed at the end.
    bool changedOutside = throttleInput != written_[0] || brakeInput != written_[1] ||
                          steerInput != written_[2] || handbrakeInput != written_[3];
    bool anyButton = throttleButton || brakeButton || leftButton || rightButton || handbrakeButton;
    if (reverseFrame_ < frame - 1)
        reverseRequest_ = false;
    if (externalInput || inputFrame_ >= frame - 1 || changedOutside || !anyButton) {
        fromButtons_ = false;
    } else {
        auto held = [](const Ref<HoldButton>& b) { return b && b->pressing ? 1.f : 0.f; };
        // A gamepad's triggers and stick are analogue: while one is off its rest, its value is
        // the target instead of the all-or-nothing button it also holds.
        const Input& in = engine().input();
        auto target = [&](const Ref<HoldButton>& b, Action a) {
            return in.analog(a) > 0.f ? in.analog(a) : held(b);
        };
        float dt = engine().time().deltaTime();
        // Pedals travel towards their target at a limited rate, so a tap gives only part of the
        // range. The brake moves 1.6 times and the handbrake twice as fast as the gas.
        throttleInput =
            moveTowardsf(throttleInput, target(throttleButton, Action::Throttle), pedalSpeed * dt);
        brakeInput =
            moveTowardsf(brakeInput, target(brakeButton, Action::Brake), pedalSpeed * 1.6f * dt);
        handbrakeInput = moveTowardsf(handbrakeInput, held(handbrakeButton), pedalSpeed * 2 * dt);
        const float stick = in.analog(Action::SteerRight) - in.analog(Action::SteerLeft);
        float steerTarget = stick != 0.f ? stick : held(rightButton) - held(leftButton);
        // Steering counts as returning when the target is centred, on the other side or nearer the
        // centre. Going from 0.5 to -1 uses the return speed until the wheel has crossed zero,
        // then `steerSpeed`.
        bool returning = steerTarget == 0 || steerTarget * steerInput < 0 ||
                         std::fabs(steerTarget) < std::fabs(steerInput);
        steerInput =
            moveTowardsf(steerInput, steerTarget, (returning ? steerReturnSpeed : steerSpeed) * dt);
        fromButtons_ = true;
    }
    // Fields assigned directly have not gone through the setters, so they are limited here before
    // the simulation reads them.
    throttleInput = clean(throttleInput, 0, 1);
    brakeInput = clean(brakeInput, 0, 1);
    steerInput = clean(steerInput, -1, 1);
    handbrakeInput = clean(handbrakeInput, 0, 1);
    written_[0] = throttleInput, written_[1] = brakeInput, written_[2] = steerInput,
    written_[3] = handbrakeInput;
}

void VehicleController::poseWheelModels() {
    // Models are matched to wheels by index; surplus models are ignored and an empty reference
    // leaves its wheel without one.
    for (size_t i = 0; i < wheelModels.size() && i < WheelCount; ++i)
        if (GameObject* m = wheelModels[i].get()) {
            m->transform().setPosition(wheelWorldPosition(int(i)));
            m->transform().setRotation(wheelWorldRotation(int(i)));
        }
}

// Runs once per physics step. It finds the body, rebuilds the Bullet vehicle if needed, turns
// inputs into drive, brake and steering per wheel, lets Bullet apply suspension and tyre forces,
// adds anti-roll, drag and downforce, and finally copies the wheel state into the public fields.
// `reversing` and `gear` carry over from step to step.
void VehicleController::simulate(float dt) {
    if (!sim_->body)
        sim_->body = gameObject().getComponent<Rigidbody>();
    Rigidbody* rb = sim_->body.get();
    uint32_t generation = 0;
    btRigidBody* chassis = rb ? bulletBody(*rb, &generation) : nullptr;
    if (!chassis) {
        // The vehicle must not outlive the body it points to.
        sim_->vehicle.reset();
        std::fill(groundContacts.begin(), groundContacts.end(), false);
        return;
    }
    PhysicsWorld::Impl& w = world_->impl();
    // Everything fixed when a wheel is added goes in here, so that changing it at run time
    // triggers a rebuild. Stiffness, damping and grip are written each step instead and need none.
    Sim::Geometry geometry{wheelRadius,        suspensionRestLength, suspensionTravel,
                           rb->centerOfMass.x, rb->centerOfMass.y,   rb->centerOfMass.z};
    for (int i = 0; i < WheelCount; ++i) {
        Vec3 top = suspensionTop(i);
        geometry[size_t(6 + 3 * i)] = top.x;
        geometry[size_t(7 + 3 * i)] = top.y;
        geometry[size_t(8 + 3 * i)] = top.z;
    }
    // The generation is compared as well as the pointer, since a new body may be allocated at the
    // address of the old one.
    if (!sim_->vehicle || sim_->chassis != chassis || sim_->generation != generation ||
        sim_->geometry != geometry) {
        sim_->raycaster = std::make_unique<WheelRaycaster>(w, chassis);
        sim_->vehicle =
            std::make_unique<btRaycastVehicle>(sim_->tuning, chassis, sim_->raycaster.get());
        // x right, y up, z forward. The axle points to -x so that Bullet's forward
        // (contact normal x axle) is +z, and a positive steering angle turns the wheels right.
        sim_->vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < WheelCount; ++i) {
            // A Bullet body has its origin at the centre of mass, while `suspensionTop` is
            // relative to the object's origin.
            Vec3 top = suspensionTop(i) - rb->centerOfMass;
            sim_->vehicle->addWheel(toBt(top), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                    suspensionRestLength, wheelRadius, sim_->tuning, !isRear(i));
        }
        sim_->chassis = chassis;
        sim_->generation = generation;
        sim_->geometry = geometry;
    }
    btRaycastVehicle& v = *sim_->vehicle;
    // Bullet stores an inverse mass, which is 0 for a body that forces cannot move; the
    // Rigidbody's mass avoids dividing by it.
    float mass = chassis->getInvMass() > 0 ? 1.f / chassis->getInvMass() : rb->mass;
    const btTransform& frame = chassis->getWorldTransform();
    btVector3 forward = frame.getBasis().getColumn(2);
    btVector3 up = frame.getBasis().getColumn(1);
    btVector3 velocity = chassis->getLinearVelocity();
    // Signed: negative when the vehicle rolls backwards. The choice of direction, the gearbox and
    // the standstill hold below depend on it.
    float forwardSpeed = float(velocity.dot(forward));
    speed = forwardSpeed;

    for (int i = 0; i < WheelCount; ++i) {
        btWheelInfo& wheel = v.getWheelInfo(i);
        wheel.m_suspensionStiffness = suspensionStiffness;
        wheel.m_wheelsDampingCompression = suspensionCompression;
        wheel.m_wheelsDampingRelaxation = suspensionRelaxation;
        // Bullet takes the travel in centimetres: 0.2 m becomes 20.
        wheel.m_maxSuspensionTravelCm = suspensionTravel * 100.f;
        // A ceiling of twelve times the vehicle's weight for each wheel; for 1000 kg that is
        // 117,720 N.
        wheel.m_maxSuspensionForce = mass * Gravity * 12.f;
        wheel.m_rollInfluence = rollInfluence;
    }

    if (rb->isKinematic) {
        // Held in place: only find out which wheels touch the ground.
        for (int i = 0; i < WheelCount; ++i)
            v.rayCast(v.getWheelInfo(i));
        rpm = minRpm;
        engineRevs = 0;
    } else {
        float throttle = canControl ? throttleInput : 0.f;
        float brake = canControl ? brakeInput : 1.f;
        float steer = canControl ? steerInput : 0.f;
        float handbrake = canControl ? handbrakeInput : 0.f;
        // Without control the brake is forced to 1. That must not count as input, or a parked
        // vehicle would be woken every step.
        bool wantsInput = throttle > 0.01f || std::fabs(steer) > 0.01f || handbrake > 0.01f ||
                          (brake > 0.01f && canControl);
        if (!chassis->isActive()) {
            if (!wantsInput)
                return;  // asleep on its wheels: contacts stay as they were
            chassis->activate(true);
        }

        // Which way the driver wants to go.
        if (!canControl) {
            reversing = false;
        } else if (!fromButtons_) {
            // With inputs set by code the brake only brakes; going backwards takes `setReverse`.
            // With buttons, holding the brake near standstill selects reverse, and it stays
            // selected until the gas is pressed.
            reversing = reverseRequest_;
        } else if (throttle > 0.1f) {
            reversing = false;
        } else if (brake > 0.1f && forwardSpeed < StandstillSpeed) {
            reversing = true;
        }
        float drive = 0, braking = 0;
        // In reverse the brake input acts as the gas. While the vehicle still rolls the other way
        // faster than `StandstillSpeed`, the same pedal slows it first: gas at -3 m/s gives
        // braking and no drive.
        if (reversing) {
            drive = -brake;
            if (forwardSpeed > StandstillSpeed)
                braking = brake, drive = 0;
        } else {
            drive = throttle;
            braking = brake;
            if (throttle > 0.1f && forwardSpeed < -StandstillSpeed)
                braking = throttle, drive = 0;
        }

        // Engine revolutions from the driven wheels' speed, through the gearbox.
        int gears = int(gearRatios.size());
        float wheelRate = std::fabs(forwardSpeed) / std::max(wheelRadius, 0.05f);  // rad/s
        auto revsFor = [&](float ratio) {
            // At 10 m/s on 0.35 m wheels the rate is 28.6 rad/s; with a ratio of 1 and a final
            // drive of 4 that makes about 1091 rpm.
            return wheelRate * ratio * finalDrive * 60.f / (2 * Pi);
        };
        if (drive < 0) {
            gear = -1;
        } else if (gears > 0) {
            gear = std::clamp(gear < 1 ? 1 : gear, 1, gears);
            // At most one shift up per step, but as many down as needed. With `maxRpm` 6000 it
            // shifts up above 5280 and down below 2520, and down only if the lower gear would stay
            // under 5160. As that lies below 5280, a shift up is not undone straight away.
            if (revsFor(gearRatios[size_t(gear - 1)]) > 0.88f * maxRpm && gear < gears)
                ++gear;
            while (gear > 1 && revsFor(gearRatios[size_t(gear - 1)]) < 0.42f * maxRpm &&
                   revsFor(gearRatios[size_t(gear - 2)]) < 0.86f * maxRpm)
                --gear;
        }
        float ratio = gear < 0 ? reverseRatio : (gears > 0 ? gearRatios[size_t(gear - 1)] : 1.f);
        // These contacts are from the previous update, because `updateVehicle` runs further down.
        int grounded = 0;
        for (int i = 0; i < WheelCount; ++i)
            grounded += v.getWheelInfo(i).m_raycastInfo.m_isInContact;
        float wheelRpm = revsFor(ratio);
        float freeRpm = minRpm + std::fabs(drive) * (maxRpm - minRpm);
        // On the ground the revs follow the wheels but never fall below idle. With no wheel down
        // they follow the pedal: half gas between 1000 and 6000 rpm gives 3500.
        float targetRpm = grounded > 0 ? std::max(minRpm, wheelRpm) : freeRpm;
        rpm = std::clamp(targetRpm, minRpm, maxRpm);
        engineRevs = std::clamp((rpm - minRpm) / std::max(maxRpm - minRpm, 1.f), 0.f, 1.f);

        // Torque through both ratios, divided by the radius, gives force at the ground: 200 at the
        // peak of the curve, ratio 2, final drive 4 and radius 0.4 make 4000 N at full gas.
        float force = engineTorque * torqueCurve(engineRevs) * ratio * finalDrive /
                      std::max(wheelRadius, 0.05f) * std::fabs(drive);
        float limit = drive >= 0 ? maxSpeed : maxReverseSpeed;
        // Drive fades out over the last 5% before the limit instead of cutting off. With a limit
        // of 40 m/s it is whole at 38, half at 39 and gone at 40.
        float over = std::fabs(forwardSpeed) - limit * 0.95f;
        if (over > 0)
            force *= std::clamp(1.f - over / (limit * 0.05f), 0.f, 1.f);
        // This uses the unclamped wheel revs, as `rpm` never exceeds the maximum. Lower forward
        // gears are left out because they shift up instead.
        if (wheelRpm >= maxRpm && (gear == gears || gear < 0))
            force = 0;  // rev limiter
        if (drive < 0)
            force = -force;

        int drivenCount = driveType == DriveType::All ? 4 : 2;
        float roll = rollingResistance * mass * Gravity / WheelCount;
        // The forces game code added for this step (a boost) are on the chassis now; one
        // that pushes along the vehicle takes it off the standstill hold, which would eat it.
        const bool pushed =
            std::fabs(float(chassis->getTotalForce().dot(forward))) > mass * PushReleasesHold;
        // Reversing with the pedal down is excepted, or the hold would keep the vehicle from ever
        // starting backwards.
        bool holding = throttle < 0.05f && !(reversing && brake > 0.05f) &&
                       std::fabs(forwardSpeed) < HoldSpeed && !pushed;
        // Less lock at speed: with 35 and 10 degrees, half of `maxSpeed` allows 22.5.
        float steerLimit = lerpf(maxSteerAngle, highSpeedSteerAngle,
                                 std::fabs(forwardSpeed) / std::max(maxSpeed, 1.f));
        steerAngle = steer * steerLimit;
        for (int i = 0; i < WheelCount; ++i) {
            bool driven = driveType == DriveType::All ||
                          (driveType == DriveType::Rear ? isRear(i) : !isRear(i));
            float wheelForce = driven ? force / float(drivenCount) : 0.f;
            // Bullet brakes a wheel only while its engine force is zero. That is why the drive is
            // dropped below when the pedal brakes harder than rolling resistance, so brake and gas
            // together brake.
            float brakeN = braking * brakeForce / WheelCount;
            if (isRear(i))
                brakeN += handbrake * handbrakeForce * 0.5f;
            if (holding)
                brakeN = std::max(brakeN, brakeForce / WheelCount);
            // Rolling resistance is a minimum brake on wheels without drive, which lets a coasting
            // vehicle slow down.
            if (wheelForce == 0)
                brakeN = std::max(brakeN, roll);
            // Bullet's brake is the largest impulse a wheel may take in one step.
            v.applyEngineForce(brakeN > roll * 1.01f && braking > 0.05f ? 0.f : wheelForce, i);
            v.setBrake(brakeN * dt, i);
            v.setSteeringValue(isRear(i) ? 0.f : steerAngle * Deg2Rad, i);
            btWheelInfo& wheel = v.getWheelInfo(i);
            // A full handbrake takes 45% of the rear grip, 2 becoming 1.1, so the tail slides
            // before the front.
            wheel.m_frictionSlip = grip * (isRear(i) ? 1.f - 0.45f * handbrake : 1.f);
        }

        // Everything set per wheel above must be in place before this call; the anti-roll code
        // below needs the contacts and spring lengths it refreshes.
        v.updateVehicle(dt);

        // Anti-roll bars: push the more compressed side of an axle up, the other down.
        const int axles[2][2] = {{RearLeft, RearRight}, {FrontLeft, FrontRight}};
        for (auto& axle : axles) {
            btWheelInfo& l = v.getWheelInfo(axle[0]);
            btWheelInfo& r = v.getWheelInfo(axle[1]);
            // A wheel in the air counts as fully extended. With 0.2 m of travel, the left
            // compressed by 0.05 and the right lifted, the difference is 0.25 m.
            auto compression = [](const btWheelInfo& wh) {
                return wh.m_raycastInfo.m_isInContact
                           ? wh.getSuspensionRestLength() - wh.m_raycastInfo.m_suspensionLength
                           : -wh.m_maxSuspensionTravelCm * 0.01f;
            };
            float f = (compression(l) - compression(r)) * antiRoll;
            const btVector3& com = chassis->getCenterOfMassPosition();
            // Bullet wants the offset from the centre of mass, not a world point. A lifted wheel
            // gets no force, as it has no ground to push against.
            if (l.m_raycastInfo.m_isInContact)
                chassis->applyForce(up * f, l.m_raycastInfo.m_hardPointWS - com);
            if (r.m_raycastInfo.m_isInContact)
                chassis->applyForce(up * -f, r.m_raycastInfo.m_hardPointWS - com);
        }
        bool anyGround = false;
        for (int i = 0; i < WheelCount; ++i)
            anyGround = anyGround || v.getWheelInfo(i).m_raycastInfo.m_isInContact;
        // Drag grows with the square of speed and acts against the motion: 20 m/s with an
        // `airDrag` of 0.4 gives 160 N.
        btVector3 push = -velocity * (velocity.length() * airDrag);
        // Downforce acts along the vehicle's own down axis and needs a wheel on the ground, so it
        // does not bend a jump.
        if (anyGround)
            push -= up * (downforce * forwardSpeed * forwardSpeed);
        chassis->applyCentralForce(push);
    }

    // A kinematic vehicle gets here too, with contacts from the bare ray casts; a sleeping one has
    // returned earlier and keeps its old values.
    for (int i = 0; i < WheelCount; ++i) {
        const btWheelInfo& wheel = v.getWheelInfo(i);
        groundContacts[size_t(i)] = wheel.m_raycastInfo.m_isInContact;
        suspensionLength_[i] = wheel.m_raycastInfo.m_suspensionLength;
        suspensionCompressions[size_t(i)] =
            wheel.m_raycastInfo.m_isInContact
                ? wheel.getSuspensionRestLength() - wheel.m_raycastInfo.m_suspensionLength
                : 0.f;
        // Bullet's rotation keeps adding up, so it is wrapped for the wheel models.
        wheelSpin[size_t(i)] = wrapDegrees(float(wheel.m_rotation) * Rad2Deg);
    }
}

// Null until the first step with a body, and again after disabling. A rebuild replaces the object,
// so fetch the pointer anew instead of keeping it.
btRaycastVehicle* VehicleControllerAccess::bulletVehicle(VehicleController& vc) {
    return vc.sim_->vehicle.get();
}

void VehicleController::visit(Visitor& v) {
    v.field("throttleInput", throttleInput);
    v.field("brakeInput", brakeInput);
    v.field("steerInput", steerInput);
    v.field("handbrakeInput", handbrakeInput);
    v.field("externalInput", externalInput);
    v.field("canControl", canControl);
    v.field("throttleButton", throttleButton);
    v.field("brakeButton", brakeButton);
    v.field("leftButton", leftButton);
    v.field("rightButton", rightButton);
    v.field("handbrakeButton", handbrakeButton);
    v.field("pedalSpeed", pedalSpeed);
    v.field("steerSpeed", steerSpeed);
    v.field("steerReturnSpeed", steerReturnSpeed);
    v.field("engineTorque", engineTorque);
    v.field("minRpm", minRpm);
    v.field("maxRpm", maxRpm);
    v.field("gearRatios", gearRatios);
    v.field("reverseRatio", reverseRatio);
    v.field("finalDrive", finalDrive);
    v.field("driveType", driveType);
    v.field("maxSpeed", maxSpeed);
    v.field("maxReverseSpeed", maxReverseSpeed);
    v.field("brakeForce", brakeForce);
    v.field("handbrakeForce", handbrakeForce);
    v.field("rollingResistance", rollingResistance);
    v.field("airDrag", airDrag);
    v.field("downforce", downforce);
    v.field("maxSteerAngle", maxSteerAngle);
    v.field("highSpeedSteerAngle", highSpeedSteerAngle);
    v.field("wheelRadius", wheelRadius);
    v.field("wheelWidth", wheelWidth);
    v.field("track", track);
    v.field("wheelBase", wheelBase);
    v.field("wheelHeight", wheelHeight);
    v.field("wheelPositions", wheelPositions);
    v.field("wheelModels", wheelModels);
    v.field("suspensionRestLength", suspensionRestLength);
    v.field("suspensionTravel", suspensionTravel);
    v.field("suspensionStiffness", suspensionStiffness);
    v.field("suspensionCompression", suspensionCompression);
    v.field("suspensionRelaxation", suspensionRelaxation);
    v.field("grip", grip);
    v.field("rollInfluence", rollInfluence);
    v.field("antiRoll", antiRoll);
    // From here on the fields are results that `simulate` overwrites; `gear` and `reversing` are
    // also where the next step starts from.
    v.field("speed", speed);
    v.field("rpm", rpm);
    v.field("engineRevs", engineRevs);
    v.field("gear", gear);
    v.field("reversing", reversing);
    v.field("steerAngle", steerAngle);
    v.field("groundContacts", groundContacts);
    v.field("wheelSpin", wheelSpin);
    v.field("suspensionCompressions", suspensionCompressions);
}

}  // namespace mudlark::platform
