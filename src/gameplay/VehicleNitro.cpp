/*
 * Runs the nitro boost from two sides: onUpdate gives single kicks from the key in Impulse mode,
 * and onFixedUpdate follows the HUD's `Nos` flag and the stored game mode. push() and release()
 * act on the body and camera that onEnable looked up. A pick-up only raises `isNitro`; career
 * mode's fixed steps turn that flag into bar charge.
 */
#include "gameplay/VehicleNitro.h"

#include <array>
#include <optional>
#include <string>

#include "gameplay/ButtonState.h"
#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceFeedback.h"
#include "gameplay/SceneHelpers.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/ParticleEmitter.h"
#include "state/PrefKeys.h"

namespace mudlark {

using platform::GameObject;

// The names stand in the order of the enum's values, 0 and 1, so a new mode needs its name in the
// same place.
std::span<const std::string_view> enumNames(VehicleNitro::Mode) {
    static constexpr std::array<std::string_view, 2> names{"Acceleration", "Impulse"};
    return names;
}

namespace {

// The key of a key code: letters by their lower-case character, and the few named keys.
std::optional<platform::Key> keyOfCode(int code) {
    switch (code) {
        case 27:
            return platform::Key::Back;
        case 13:
            return platform::Key::Enter;
        case 32:
            return platform::Key::Space;
        default:
            break;
    }
    // Only lower-case codes count: the default 110 is 'n', while 78 ('N') gives nullopt and
    // onUpdate then ignores the key.
    if (code >= 'a' && code <= 'z')
        return platform::keyFromName(std::string(1, char(code)));
    return std::nullopt;
}

}  // namespace

void VehicleNitro::onEnable() {
    m_rigidbody = gameObject().getComponent<platform::Rigidbody>();
    GameObject* camera = engine().findWithTag(MainCameraTag);
    mainCam = camera ? camera->getComponent<platform::Camera>() : nullptr;
}

void VehicleNitro::onUpdate() {
    if (mode != Mode::Impulse)
        return;
    const auto k = keyOfCode(key);
    platform::Rigidbody* body = m_rigidbody.get();
    if (!k || !body || !engine().input().keyDown(*k))
        return;
    // The speed is tested before the kick, so with the defaults a press at 49 m/s can still take
    // the vehicle to 59.
    if (body->velocity.length() < maxVelocity)
        body->addRelativeForce(platform::Vec3::forward() * value,
                               platform::ForceMode::VelocityChange);
}

void VehicleNitro::onFixedUpdate() {
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (!hud)
        return;
    const float dt = engine().time().deltaTime();
    platform::Image* bar = hud->NosBar.get();
    auto fill = [&](float delta) {
        if (bar)
            bar->fillAmount += delta;
    };
    const std::string gameMode = engine().prefs().getString(prefs::Mode);
    if (gameMode == prefvalues::FreeMode) {
        // The refill runs even while the button is held: 35 in and 0.2 out per second.
        fill(ChargeRate * dt);
        if (!hud->Nos) {
            release(dt);
            return;
        }
        if (mode != Mode::Acceleration)
            return;
        setActive(AfterBurner, true);
        fill(-DrainRate * dt);
        push(dt);
    } else if (gameMode == prefvalues::CareerMode) {
        // A 0.02 s step adds 0.7, so an empty bar passes 0.98 on the second step and the charge
        // ends. Without a bar the flag stays set.
        if (isNitro) {
            fill(ChargeRate * dt);
            if (bar && float(bar->fillAmount) > ChargedAbove)
                isNitro = false;
        }
        if (!hud->Nos) {
            release(dt);
            return;
        }
        if (mode != Mode::Acceleration)
            return;
        setActive(AfterBurner, true);
        fill(-DrainRate * dt);
        // The test is for exactly 0, so it relies on fillAmount stopping there when the drain
        // would go lower.
        if (bar && float(bar->fillAmount) == 0.f) {
            // Clearing `Nos` sends the next fixed step to release(), unless it is set again; this
            // step still pushes.
            hud->Nos = false;
            setButtonInteractable(hud->NosBtn.get(), false);
        }
        push(dt);
    }
}

void VehicleNitro::push(float dt) {
    if (platform::Rigidbody* body = m_rigidbody.get())
        if (body->velocity.length() < maxVelocity)
            body->addRelativeForce(platform::Vec3::forward() * value,
                                   platform::ForceMode::Acceleration);
    // Widening ignores the speed limit, so the view keeps opening at top speed. From 60 to 75
    // degrees takes 1.5 s at the default rate.
    if (platform::Camera* cam = mainCam.get())
        if (cam->fieldOfView < MaxFOV)
            cam->fieldOfView += CameraFovSpeed * dt;
}

void VehicleNitro::release(float dt) {
    setActive(AfterBurner, false);
    platform::Camera* cam = mainCam.get();
    if (!cam)
        return;
    // A narrowing step may undershoot, and the next call then snaps back: with 0.02 s steps, 60.1
    // goes to 59.9, then to 60.
    if (cam->fieldOfView > minFOV)
        cam->fieldOfView -= CameraFovSpeed * dt;
    else if (cam->fieldOfView < minFOV)
        cam->fieldOfView = minFOV;
}

void VehicleNitro::onTriggerEnter(platform::Collider& other) {
    GameObject& volume = other.gameObject();
    const std::string& tag = volume.tag();
    if (tag == NitroTag) {
        HudCameraScript* hud = HudCameraScript::instance.get();
        if (hud) {
            hud->NosObj.emplace_back(&volume);
            if (GameObject* effect = hud->NosParticle.get()) {
                effect->transform().setPosition(volume.transform().position());
                effect->transform().setRotation(volume.transform().rotation());
                if (auto* particles = effect->getComponent<platform::ParticleEmitter>())
                    particles->Play();
                effect->setActive(true);
            }
            setButtonInteractable(hud->NosBtn.get(), true);
        }
        // Set even without a HUD. It is a flag and not a count, so a second pick-up during a
        // charge adds nothing to the bar.
        isNitro = true;
        volume.setActive(false);
        if (auto* feedback = gameObject().getComponent<RaceFeedback>())
            feedback->pickupCollected();
    }
    // Each assignment replaces the whole constraint set, so leaving through the exit volume also
    // drops constraints set elsewhere.
    if (tag == NosEnterTag)
        if (platform::Rigidbody* body = m_rigidbody.get())
            body->constraints = platform::RigidbodyConstraints::FreezeRotationY;
    if (tag == NosExitTag)
        if (platform::Rigidbody* body = m_rigidbody.get())
            body->constraints = platform::RigidbodyConstraints::None;
}

void VehicleNitro::visit(platform::Visitor& v) {
    v.field("mode", mode);
    v.field("value", value);
    v.field("maxVelocity", maxVelocity);
    v.field("key", key);
    v.field("CameraFovSpeed", CameraFovSpeed);
    v.privateField("m_rigidbody", m_rigidbody);
    v.field("AfterBurner", AfterBurner);
    v.field("mainCam", mainCam);
    v.field("minFOV", minFOV);
    v.field("MaxFOV", MaxFOV);
    v.field("isNitro", isNitro);
}

}  // namespace mudlark
