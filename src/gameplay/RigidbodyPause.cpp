/*
 * Runs a timed stunt shot on the vehicle. onTriggerEnter swaps the cameras and queues
 * comMoveStunt, which goes straight into timescalehalf; that queues DistanceHandler and then
 * stuntbreak, which restores speed and cameras. The steps mostly set flags, and onUpdate acts on
 * them frame by frame for the spin, the slow motion and the camera distance. Both cameras come
 * from the HudCameraScript instance, looked up at each use; without one the swap and the distance
 * changes are skipped while the timing still runs.
 */
#include "gameplay/RigidbodyPause.h"

#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceEffects.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/CameraController.h"
#include "state/PrefKeys.h"

namespace mudlark {

using platform::GameObject;

namespace {

platform::CameraController* controllerOf(const platform::Ref<GameObject>& object) {
    GameObject* o = object.get();
    return o ? o->getComponent<platform::CameraController>() : nullptr;
}

}  // namespace

bool RigidbodyPause::switchesCameras() const {
    // "Level" is the career's; a free-mode run may find any level there.
    return engine().prefs().getString(prefs::Mode) != prefvalues::CareerMode ||
           !usesSecondVehiclePackage(engine().prefs().getInt(prefs::Level));
}

void RigidbodyPause::endSequence() {
    if (!isStuntEnable && !istimescale)
        return;
    // Cancelling first keeps a queued comMoveStunt from starting slow motion after the stop, and a
    // queued stuntbreak from running a second time.
    cancelInvoke();
    stuntbreak();
}

void RigidbodyPause::onTriggerEnter(platform::Collider& other) {
    if (other.gameObject().tag() != StuntTag)
        return;
    isStuntEnable = true;
    if (switchesCameras())
        if (HudCameraScript* hud = HudCameraScript::instance.get()) {
            GameObject* rcc = hud->RccCam.get();
            GameObject* smooth = hud->SmoothFollow.get();
            if (rcc)
                rcc->setActive(false);
            if (smooth) {
                // The stunt camera starts from the follow camera's position, so the view does not
                // jump to wherever it was last left.
                if (rcc)
                    smooth->transform().setPosition(rcc->transform().position());
                smooth->setActive(true);
                if (auto* controller = smooth->getComponent<platform::CameraController>())
                    controller->target = car1com.get();
            }
        }
    // The volume starts one sequence only.
    if (auto* box = other.gameObject().getComponent<platform::BoxCollider>())
        box->setEnabled(false);
    invoke("comMoveStunt", 0.4f);
}

void RigidbodyPause::setVelocityFollowing(bool on) {
    if (auto* controller = engine().findObjectOfType<platform::CameraController>())
        controller->followVelocity = on;
}

void RigidbodyPause::comMoveStunt() {
    setVelocityFollowing(false);
    iscommove = true;
    timescalehalf();
}

void RigidbodyPause::timescalehalf() {
    isdistance = true;
    // Both delays count scaled time: at a scale of 0.2, the 0.9 s to DistanceHandler last about
    // 4.5 real seconds and the 1.5 s to stuntbreak about 7.5.
    invoke("DistanceHandler", 0.9f);
    istimescale = true;
    invoke("stuntbreak", 1.5f);
}

void RigidbodyPause::DistanceHandler() {
    isdistance = false;
    isdistancefar = true;
}

void RigidbodyPause::stuntbreak() {
    platform::log::info("stuntbreak");
    engine().time().setTimeScale(1.f);
    istimescale = false;
    // The child is taken by position, so reordering the vehicle's children changes which object
    // has its rotation reset.
    if (GameObject* first = gameObject().child(0))
        first->transform().setRotation(platform::Quat::identity());
    setVelocityFollowing(true);
    isStuntEnable = false;
    if (switchesCameras())
        if (HudCameraScript* hud = HudCameraScript::instance.get()) {
            GameObject* rcc = hud->RccCam.get();
            GameObject* smooth = hud->SmoothFollow.get();
            if (rcc) {
                rcc->setActive(true);
                if (smooth)
                    rcc->transform().setPosition(smooth->transform().position());
            }
            if (smooth)
                smooth->setActive(false);
        }
}

void RigidbodyPause::onUpdate() {
    const float dt = engine().time().deltaTime();
    if (iscommove)
        if (GameObject* pivot = car1com.get()) {
            platform::Vec3 angles = pivot->transform().eulerAngles();
            angles.y += SpinDegreesPerSecond * dt;
            pivot->transform().setEulerAngles(angles);
        }
    // Only a scale of exactly 1 is replaced, so a game frozen at 0 stays frozen, and slow motion
    // resumes once the scale is back at 1.
    if (istimescale && engine().time().timeScale() == 1.f)
        engine().time().setTimeScale(SlowMotionScale);
    if (!isStuntEnable)
        return;
    HudCameraScript* hud = HudCameraScript::instance.get();
    platform::CameraController* camera = hud ? controllerOf(hud->SmoothFollow) : nullptr;
    if (!camera)
        return;
    float& d = camera->distance;
    // With the default distances, a first sequence starting at 6 needs 0.8 s to back away 8 m,
    // then holds at 14 until 0.9 s. The remaining 0.6 s bring the camera in by 6 m, to about 8,
    // before stuntbreak ends the changes.
    if (isdistance) {
        if (d < enddistance)
            d += DistanceSpeed * dt;
        if (d > enddistance)
            d = enddistance;
    }
    if (isdistancefar)
        d -= DistanceSpeed * dt;
    if (d < startingdistance)
        d = startingdistance;
}

void RigidbodyPause::visit(platform::Visitor& v) {
    v.field("car1com", car1com);
    v.privateField("istimescale", istimescale);
    v.privateField("iscommove", iscommove);
    v.privateField("isdistance", isdistance);
    v.privateField("isdistancefar", isdistancefar);
    v.field("startingdistance", startingdistance);
    v.field("enddistance", enddistance);
    v.privateField("isStuntEnable", isStuntEnable);

    // invoke refers to the steps by these same strings, so a renamed step has to change in both
    // places.
    v.operation("comMoveStunt", [this] { comMoveStunt(); });
    v.operation("timescalehalf", [this] { timescalehalf(); });
    v.operation("DistanceHandler", [this] { DistanceHandler(); });
    v.operation("stuntbreak", [this] { stuntbreak(); });
}

}  // namespace mudlark
