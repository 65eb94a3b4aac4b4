/*
 * Ends the race when the vehicle enters a tagged volume. The trigger handler claims the end, sets
 * the flight's destination and flag, and starts a routine; onUpdate then moves the camera while
 * the routine stops the body and reports the completion. The flight uses scaled time and the
 * routine real time, so a pause holds the first but not the second.
 */
#include "gameplay/RayCastController.h"

#include "gameplay/RaceEffects.h"
#include "gameplay/SceneHelpers.h"
#include "gameplay/VehiclePhysics.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace mudlark {

void RayCastController::onCreate() {
    time2reach = 5;
}

void RayCastController::onStart() {
    mainCamera = engine().find(VehiclePhysics::MainCameraName);
}

void RayCastController::onUpdate() {
    if (complete && mainCamera && TempPos)
        flyCamera(*mainCamera, *TempPos, t, time2reach, engine().time().deltaTime());
}

void RayCastController::onTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().compareTag(EndPositionTag))
        return;
    HudCameraScript* hud = HudCameraScript::instance.get();
    // The claim comes before any visible effect, so an end already claimed elsewhere leaves
    // banner, controls and camera alone.
    if (!hud || !hud->beginRaceEnd())
        return;
    slideBannerIn(hud->gameCompleted.get());
    setActive(hud->Controls, false);
    TempPos = hud->parkingViewpoint();
    complete = true;
    setActive(hud->EndGameParticle, true);
    startRoutine(endRoutine());
}

platform::Routine RayCastController::endRoutine() {
    co_yield platform::wait::realSeconds(StopDelay);
    if (auto* body = gameObject().getComponent<platform::Rigidbody>())
        body->setKinematic(true);
    co_yield platform::wait::realSeconds(CompleteDelay);
    // The report goes through hudCanvas, not the static instance used on entry, so that reference
    // must be set for the completion to be recorded.
    if (HudCameraScript* hud = hudCanvas.get())
        hud->GameComplete();
}

void RayCastController::visit(platform::Visitor& v) {
    v.privateField("mainCamera", mainCamera);
    v.field("hudCanvas", hudCanvas);
    v.privateField("complete", complete);
    v.field("TempPos", TempPos);
    v.field("t", t);
    v.privateField("time2reach", time2reach);
}

}  // namespace mudlark
