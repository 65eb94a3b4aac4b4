/*
 * Switches which vehicle of a list takes input. The others go through select, which hands control
 * to one vehicle, parks the rest and points the current camera at it, if there is one. Activation
 * is separate: only onStart touches it, so a later select leaves active states as they are.
 */
#include "platform/vehicle/VehicleManager.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/CameraController.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark::platform {

GameObject* VehicleManager::currentVehicle() const {
    if (currentIndex < 0 || size_t(currentIndex) >= vehicles.size())
        return nullptr;
    return vehicles[size_t(currentIndex)].get();
}

bool VehicleManager::select(int index) {
    if (index < 0 || size_t(index) >= vehicles.size() || !vehicles[size_t(index)]) {
        log::warning("vehicle: [" + gameObject().path() +
                     "] VehicleManager cannot select vehicle " + std::to_string(index) + " of " +
                     std::to_string(vehicles.size()));
        return false;
    }
    currentIndex = index;
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (GameObject* o = vehicles[i].get())
            if (auto* vc = o->getComponent<VehicleController>())
                vc->canControl = i == size_t(index);
    GameObject* chosen = vehicles[size_t(index)].get();
    if (CameraController* cam = CameraController::current.get()) {
        GameObject* follow = chosen->child(0) ? chosen->child(0) : chosen;
        cam->target = follow;
        cam->fixedTarget = follow;
    }
    return true;
}

void VehicleManager::next() {
    if (!vehicles.empty())
        select((currentIndex + 1) % int(vehicles.size()));
}

void VehicleManager::previous() {
    // Adding the size first keeps the dividend from going negative, since % keeps its sign: from 0
    // of 3 vehicles, (0 + 3 - 1) % 3 gives 2.
    if (!vehicles.empty())
        select((currentIndex + int(vehicles.size()) - 1) % int(vehicles.size()));
}

void VehicleManager::onStart() {
    // A missing key reads as 1 and so gives index 0; a stored 3 gives 2, and a stored 0 gives -1,
    // which select rejects.
    if (!indexPreference.empty())
        currentIndex = engine().prefs().getInt(indexPreference, 1) - 1;
    // Must come before select, so that the chosen vehicle is the only one in the list activated
    // afterwards.
    for (auto& v : vehicles)
        if (GameObject* o = v.get())
            o->setActive(false);
    if (!select(currentIndex))
        return;
    if (GameObject* chosen = currentVehicle())
        chosen->setActive(true);
}

void VehicleManager::visit(Visitor& v) {
    v.field("vehicles", vehicles);
    v.field("currentIndex", currentIndex);
    v.field("indexPreference", indexPreference);
    v.operation("select", [this](int i) { select(i); });
    v.operation("next", [this] { next(); });
    v.operation("previous", [this] { previous(); });
}

}  // namespace mudlark::platform
