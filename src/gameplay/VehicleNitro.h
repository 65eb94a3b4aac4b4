// The nitro on the player's vehicle. While the race controller's nitro button is held (`Nos`)
// it pushes the vehicle forward with a constant extra acceleration up to a speed limit, shows
// the exhaust flame, drains the bar and widens the camera's view; on release the view narrows
// back. In career mode the bar is charged only by nitro pick-ups and an empty bar switches the
// button off; in free mode the bar refills faster than it drains. In `Impulse` mode only the
// keyboard key boosts, one velocity change per press.
//
// It also collects the pick-ups (tag "nitro") and locks the vehicle's yaw between a "Nos Enter"
// and a "Nos Exit" volume. Reads the race controller through its instance slot.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/NamedEnum.h"

namespace mudlark {

class VehicleNitro : public platform::Component {
public:
    enum class Mode { Acceleration = 0, Impulse = 1 };

    Mode mode = Mode::Acceleration;
    float value = 10.f;           // m/s^2 (Acceleration) or m/s per key press (Impulse)
    float maxVelocity = 50.f;     // m/s: no boost at or above it
    int key = 110;                // key code: the N key
    float CameraFovSpeed = 10.f;  // degrees per second

private:
    platform::Ref<platform::Rigidbody> m_rigidbody;

public:
    platform::Ref<platform::GameObject> AfterBurner;
    platform::Ref<platform::Camera> mainCam;
    float minFOV = 60.f;
    float MaxFOV = 75.f;
    bool isNitro = false;

    static constexpr const char* NitroTag = "nitro";
    static constexpr const char* NosEnterTag = "Nos Enter";
    static constexpr const char* NosExitTag = "Nos Exit";
    static constexpr const char* MainCameraTag = "MainCamera";
    // Bar fill per second: the charge of a pick-up (and free mode's refill), the drain.
    static constexpr float ChargeRate = 35.f;
    static constexpr float DrainRate = 0.2f;
    static constexpr float ChargedAbove = 0.98f;

    void onEnable() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void visit(platform::Visitor& v) override;

private:
    void push(float dt);
    void release(float dt);
};

std::span<const std::string_view> enumNames(VehicleNitro::Mode);

}  // namespace mudlark

template <>
struct mudlark::platform::FieldTraits<mudlark::VehicleNitro::Mode>
    : mudlark::platform::NamedEnumTraits<mudlark::VehicleNitro::Mode> {};
