#include "gameplay/RayCastController.h"

#include "gameplay/RaceEffects.h"
#include "gameplay/VehiclePhysics.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"

namespace mudlark {

using platform::GameObject;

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
    if (!hud || !hud->beginRaceEnd())
        return;
    slideBannerIn(hud->gameCompleted.get());
    if (GameObject* controls = hud->Controls.get())
        controls->setActive(false);
    const int level = engine().prefs().getInt(prefs::Level);
    const size_t index = size_t(level - 1);
    if (level >= 1 && index < hud->parkingPoints.size() && hud->parkingPoints[index])
        TempPos = hud->parkingPoints[index]->child(0);
    else
        platform::log::error("RayCastController: no parking spot for level " +
                             std::to_string(level));
    complete = true;
    if (GameObject* effect = hud->EndGameParticle.get())
        effect->setActive(true);
    startRoutine(endRoutine());
}

platform::Routine RayCastController::endRoutine() {
    co_yield platform::wait::realSeconds(StopDelay);
    if (auto* body = gameObject().getComponent<platform::Rigidbody>())
        body->setKinematic(true);
    co_yield platform::wait::realSeconds(CompleteDelay);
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
