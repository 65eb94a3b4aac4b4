/*
 * Hands each new race's vehicle to the bot hook once, polling every frame until the race
 * controller, the hook and an active, released vehicle are all there.
 */
#include "app/BotAtTheWheel.h"

#include "app/RefPath.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"

namespace mudlark {

void BotAtTheWheel::onUpdate() {
    platform::Component* race = findLiveComponent(engine_, "HudCameraScript");
    if (!race || race == race_.get() || !hooks_.bot)
        return;
    std::string error;
    platform::GameObject* vehicle = findPlayerVehicle(engine_, error);
    if (!vehicle || !vehicle->activeInHierarchy())
        return;
    // The race holds the vehicle still (kinematic) until it starts.
    if (auto* body = vehicle->getComponent<platform::Rigidbody>(); body && body->isKinematic)
        return;
    // Remembered before the hook runs, so a refusal is logged once and not retried every frame.
    race_ = race;
    if (!hooks_.bot(*vehicle, true, error))
        platform::log::warning("bot: " + error);
}

}  // namespace mudlark
