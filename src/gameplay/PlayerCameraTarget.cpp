/*
 * Gives a follow camera its target at start, and leaves the camera untouched when it or the race
 * controller is absent.
 */
#include "gameplay/PlayerCameraTarget.h"

#include "gameplay/HudCameraScript.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/FollowCamera.h"

namespace mudlark {

void PlayerCameraTarget::onStart() {
    auto* follow = gameObject().getComponent<platform::FollowCamera>();
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (!follow || !hud)
        return;
    follow->target = hud->playerCar();
    // Snapping comes after the target is set, since it places the camera by that target.
    follow->snap();
}

}  // namespace mudlark
