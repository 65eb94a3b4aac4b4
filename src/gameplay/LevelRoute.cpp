/*
 * Makes this object the driving bot's route at start and restarts the bot; with no race
 * controller, vehicle or bot, nothing changes.
 */
#include "gameplay/LevelRoute.h"

#include "gameplay/HudCameraScript.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/DrivingBot.h"

namespace mudlark {

void LevelRoute::onStart() {
    HudCameraScript* hud = HudCameraScript::instance.get();
    platform::GameObject* car = hud ? hud->playerCar() : nullptr;
    if (!car)
        return;
    if (auto* bot = car->getComponent<platform::DrivingBot>()) {
        bot->route = &gameObject();
        // Emptied before the restart so that no waypoint of an earlier route remains.
        bot->waypoints.clear();
        bot->restart();
    }
}

}  // namespace mudlark
