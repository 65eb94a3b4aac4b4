// The car-physics package's vehicle controller: four raycast wheels with suspension, an engine
// with an automatic gearbox, brakes, a handbrake and steering, on the Rigidbody of its object.
//
// Inputs: `throttleInput` and `brakeInput` 0..1, `steerInput` -1..1 (positive turns right),
// `handbrakeInput` 0..1. Every frame the controller forms them from its HoldButton fields
// (throttle = gas held, brake = brake held, steer = right - left, each eased at its own rate),
// unless `externalInput` is set, or game code wrote them this frame or the last one through
// setInputs() / the setters (a plain field write counts for the frame it is seen in). The brake
// button held at a near standstill drives backwards; a brake written by game code only brakes,
// unless setReverse(true) asks for reverse (then the brake input is the reverse throttle).
// `canControl` false ignores every input and holds the brakes (a parked vehicle).
//
// Units: metres, seconds, kilograms from the Rigidbody, speeds in m/s, angles in degrees.
// Wheels are numbered rear left, front left, rear right, front right (0..3), the order in which
// their ground contact is read. Wheel positions are the tops of the suspensions in the object's
// frame; a wheel hangs `suspensionRestLength` below its top at rest. The suspension's stiffness
// and damping are per kilogram of the vehicle, so the same numbers feel the same at any mass.
// The wheels ride on everything with contact response: trigger volumes are not ground.
// Without a PhysicsWorld or a Rigidbody on the same object nothing is simulated.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

// Lists of flags, for the per-wheel ground contacts. std::vector<bool> hands out proxies, which the
// general list traits cannot bind to.
template <>
struct FieldTraits<std::vector<bool>> {
    static Value get(const std::vector<bool>& f) {
        Value::List l;
        for (bool b : f)
            l.push_back(Value(b));
        return Value(std::move(l));
    }
    static bool set(std::vector<bool>& f, const Value& v, RefResolver*, std::string& e) {
        if (!v.isList()) {
            e = "expected a list, found " + v.describe();
            return false;
        }
        std::vector<bool> out(v.asList().size());
        for (size_t i = 0; i < out.size(); ++i) {
            bool b = false;
            if (!detail::setBool(b, v.asList()[i], e)) {
                e = detail::atIndex(i, e);
                return false;
            }
            out[i] = b;
        }
        f = std::move(out);
        return true;
    }
};

class HoldButton;
class GameObject;
class PhysicsWorld;

// Written by name in scenes: "rear", "front", "all".
enum class DriveType { Rear, Front, All };
std::span<const std::string_view> enumNames(DriveType);
template <>
struct FieldTraits<DriveType> : NamedEnumTraits<DriveType> {};

class VehicleController : public Component {
public:
    static constexpr int RearLeft = 0, FrontLeft = 1, RearRight = 2, FrontRight = 3;
    static constexpr int WheelCount = 4;

    // --- inputs ---
    float throttleInput = 0;
    float brakeInput = 0;
    float steerInput = 0;
    float handbrakeInput = 0;
    bool externalInput = false;
    bool canControl = true;
    Ref<HoldButton> throttleButton;
    Ref<HoldButton> brakeButton;
    Ref<HoldButton> leftButton;
    Ref<HoldButton> rightButton;
    Ref<HoldButton> handbrakeButton;
    float pedalSpeed = 5;        // input units per second the pedals move towards a button
    float steerSpeed = 3;        // ... the steering towards a held direction
    float steerReturnSpeed = 5;  // ... the steering back to the centre

    // --- engine, gearbox, brakes ---
    float engineTorque = 420;  // N m at the peak of the torque curve
    float minRpm = 900;
    float maxRpm = 6000;
    std::vector<float> gearRatios = {3.3f, 2.1f, 1.45f, 1.05f, 0.8f};
    float reverseRatio = 3.2f;
    float finalDrive = 4.1f;
    DriveType driveType = DriveType::All;
    float maxSpeed = 28;               // m/s forwards; the drive fades out approaching it
    float maxReverseSpeed = 8;         // m/s
    float brakeForce = 9000;           // N, all wheels together
    float handbrakeForce = 7000;       // N, the rear wheels together
    float rollingResistance = 0.015f;  // share of the weight that rolling costs
    float airDrag = 0.45f;             // N per (m/s)^2
    float downforce = 3;               // N per (m/s)^2, while a wheel is on the ground

    // --- steering ---
    float maxSteerAngle = 32;        // degrees, at a standstill
    float highSpeedSteerAngle = 12;  // degrees, at maxSpeed

    // --- wheels and suspension ---
    float wheelRadius = 0.42f;
    float wheelWidth = 0.32f;
    float track = 1.7f;                // between left and right wheels
    float wheelBase = 2.6f;            // between rear and front axles
    float wheelHeight = 0;             // height of the suspension tops in the object's frame
    std::vector<Vec3> wheelPositions;  // four suspension tops; overrides track/wheelBase/height
    std::vector<Ref<GameObject>> wheelModels;  // posed as the wheels every frame, if given
    float suspensionRestLength = 0.35f;
    float suspensionTravel = 0.25f;      // metres either way from the rest length
    float suspensionStiffness = 30;      // N/m per kg
    float suspensionCompression = 2.8f;  // damping while compressing, N s/m per kg
    float suspensionRelaxation = 3.6f;   // damping while extending, N s/m per kg
    float grip = 1.4f;                   // tyre friction coefficient
    float rollInfluence = 0.15f;         // 0: cornering does not roll the body, 1: fully
    float antiRoll = 6000;               // N per metre of compression difference on an axle

    // --- read-outs ---
    float speed = 0;       // m/s along the vehicle's forward axis (negative backwards)
    float rpm = 0;         // engine revolutions per minute
    float engineRevs = 0;  // 0 at minRpm .. 1 at maxRpm, for the engine sound
    int gear = 1;          // 1.. forwards, -1 reverse
    bool reversing = false;
    float steerAngle = 0;  // degrees, of the front wheels
    std::vector<bool> groundContacts = std::vector<bool>(4, false);
    std::vector<float> wheelSpin = std::vector<float>(4, 0.f);               // degrees, [0, 360)
    std::vector<float> suspensionCompressions = std::vector<float>(4, 0.f);  // metres

    VehicleController();
    ~VehicleController() override;

    // Inputs from game code; they hold for this frame and the next.
    void setInputs(float throttle, float brake, float steer, float handbrake = 0);
    void setThrottle(float v);
    void setBrake(float v);
    void setSteer(float v);
    void setHandbrake(float v);
    void setReverse(bool on);

    bool wheelGrounded(int wheel) const;
    int groundedWheels() const;
    float currentSpeedKmh() const { return speed * 3.6f; }
    // A wheel's centre and rotation in the vehicle object's frame (steered and spinning), and in
    // the world.
    Vec3 wheelLocalPosition(int wheel) const;
    Quat wheelLocalRotation(int wheel) const;
    Vec3 wheelWorldPosition(int wheel) const;
    Quat wheelWorldRotation(int wheel) const;
    // A wheel's suspension top in the object's frame.
    Vec3 suspensionTop(int wheel) const;

    // Every enabled controller of every engine, in the order they were enabled: a list kept up
    // to date, so that a per-frame reader (the engine sound) need not walk the scene.
    static const std::vector<VehicleController*>& enabledControllers();

    void visit(Visitor& v) override;
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    struct Sim;

private:
    friend struct VehicleControllerAccess;

    void readButtons();
    void simulate(float dt);
    void poseWheelModels();

    std::unique_ptr<Sim> sim_;
    PhysicsWorld* world_ = nullptr;
    int callbackId_ = 0;
    int64_t inputFrame_ = -100;  // frame of the last setter call
    int64_t reverseFrame_ = -100;
    bool reverseRequest_ = false;
    float written_[4] = {0, 0, 0, 0};  // the inputs as this controller last left them
    bool fromButtons_ = false;
    float suspensionLength_[4] = {0, 0, 0, 0};
};

}  // namespace mudlark::platform
