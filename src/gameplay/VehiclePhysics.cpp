/*
 * Turns contact with tagged trigger volumes into race events. finish() and career mode's fail()
 * must first get a yes from the HUD's beginRaceEnd(), then start a routine that reports the
 * outcome after a delay. finish() also sets `GameComplete`, which switches onUpdate on to fly the
 * camera to `TempPos` and hold the vehicle. A free-mode failure and a checkpoint leave the race
 * running.
 */
#include "gameplay/VehiclePhysics.h"

#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceEffects.h"
#include "gameplay/RaceFeedback.h"
#include "gameplay/SceneHelpers.h"
#include "gameplay/Tutorial.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/HoldButton.h"
#include "platform/vehicle/VehicleController.h"
#include "state/PrefKeys.h"

namespace mudlark {

using platform::GameObject;

namespace {

// Only presses: nothing in this class lets the button go again. A missing object or button is
// skipped.
void holdButton(const platform::Ref<GameObject>& object) {
    if (GameObject* o = object.get())
        if (auto* button = o->getComponent<platform::HoldButton>())
            button->pressing = true;
}

}  // namespace

void VehiclePhysics::onCreate() {
    time2reach = 5;
}

void VehiclePhysics::onStart() {
    mainCamera = engine().find(MainCameraName);
    // `isOver` is static and outlives the component; without this reset, one race's finish would
    // make the next race ignore its Finish volume.
    isOver = false;
    GameComplete = false;
}

void VehiclePhysics::onUpdate() {
    if (!GameComplete)
        return;
    HudCameraScript* hud = HudCameraScript::instance.get();
    const float dt = engine().time().deltaTime();
    // These levels fly the scene's main camera and need no HUD, so this branch comes before the
    // null check and skips the vehicle inputs.
    if (usesSecondVehiclePackage(engine().prefs().getInt(prefs::Level))) {
        if (mainCamera && TempPos)
            flyCamera(*mainCamera, *TempPos, t, time2reach, dt);
        return;
    }
    if (!hud)
        return;
    if (hud->RccCam && TempPos)
        flyCamera(*hud->RccCam, *TempPos, t, time2reach, dt);
    // Set again on every frame after the finish, not just once.
    if (GameObject* car = hud->playerCar())
        if (auto* controller = car->getComponent<platform::VehicleController>())
            controller->setInputs(0.f, 1.f, 1.f);
    if (Tutorial* tutorial = Tutorial::instance.get()) {
        holdButton(tutorial->_left);
        holdButton(tutorial->_brake);
    }
}

void VehiclePhysics::onTriggerEnter(platform::Collider& other) {
    GameObject& volume = other.gameObject();
    // `isOver` guards the finish only. A late Fail in career mode is stopped by beginRaceEnd()
    // inside fail().
    if (volume.compareTag(FinishTag) && !isOver)
        finish();
    else if (volume.compareTag(FailTag))
        fail();
    else if (volume.compareTag(CheckPointTag))
        checkPoint(volume);
}

void VehiclePhysics::finish() {
    HudCameraScript* hud = HudCameraScript::instance.get();
    // Asked before anything is changed, so a refused finish leaves no banner, camera move or
    // routine behind.
    if (!hud || !hud->beginRaceEnd())
        return;
    const int level = engine().prefs().getInt(prefs::Level);
    detachRaceCamera(level, mainCamera.get(), hud->RccCam.get());
    slideBannerIn(hud->gameCompleted.get());
    isOver = true;
    setActive(hud->EndGameParticle, true);
    setActive(hud->Controls, false);
    GameComplete = true;
    // onUpdate flies the camera only with both `GameComplete` and this viewpoint set.
    TempPos = hud->parkingViewpoint();
    startRoutine(completeLater());
    if (auto* feedback = gameObject().getComponent<RaceFeedback>())
        feedback->finished();
    // The vehicle may still be rolling. In free mode fail() does not ask beginRaceEnd() and would
    // reset the car after the finish, so this volume's collider is switched off.
    if (GameObject* failVolume = engine().find(FailName))
        if (auto* box = failVolume->getComponent<platform::BoxCollider>())
            box->setEnabled(false);
}

void VehiclePhysics::fail() {
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (!hud)
        return;
    const std::string mode = engine().prefs().getString(prefs::Mode);
    if (mode == prefvalues::CareerMode) {
        if (!hud->beginRaceEnd())
            return;
        detachRaceCamera(engine().prefs().getInt(prefs::Level), mainCamera.get(),
                         hud->RccCam.get());
        // `GameComplete` stays false on a failure, so onUpdate neither flies the camera nor
        // brakes.
        setActive(hud->Controls, false);
        slideBannerIn(hud->GameFail.get());
        startRoutine(crashLater());
        if (auto* feedback = gameObject().getComponent<RaceFeedback>())
            feedback->failed();
    } else if (mode == prefvalues::FreeMode) {
        hud->ResetCar();
    }
}

void VehiclePhysics::checkPoint(GameObject& volume) {
    platform::log::info("Is Trigger");
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (!hud)
        return;
    hud->isCheckPoint = true;
    if (GameObject* marker = hud->RespawnPos.get()) {
        marker->transform().setPosition(volume.transform().position());
        marker->transform().setRotation(volume.transform().rotation());
    }
    // Deactivated so that the same checkpoint cannot fire twice; without a HUD the early return
    // leaves it active.
    volume.setActive(false);
    if (auto* feedback = gameObject().getComponent<RaceFeedback>())
        feedback->checkpointTaken();
}

platform::Routine VehiclePhysics::completeLater() {
    co_yield platform::wait::realSeconds(OutcomeDelay);
    // The HUD is looked up after the wait, since it may have gone in those two seconds.
    if (HudCameraScript* hud = HudCameraScript::instance.get())
        hud->GameComplete();
}

platform::Routine VehiclePhysics::crashLater() {
    co_yield platform::wait::realSeconds(OutcomeDelay);
    if (HudCameraScript* hud = HudCameraScript::instance.get())
        hud->gameOverFunction();
}

void VehiclePhysics::visitClass(platform::Visitor& v) {
    v.classField("isOver", isOver);
}

void VehiclePhysics::visit(platform::Visitor& v) {
    v.field("GameComplete", GameComplete);
    v.field("TempPos", TempPos);
    v.field("t", t);
    v.privateField("time2reach", time2reach);
    v.privateField("mainCamera", mainCamera);
}

}  // namespace mudlark
