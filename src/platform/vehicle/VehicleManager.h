// The second vehicle package's vehicle manager: a list of vehicles of which one is driven.
//
// select(i) makes vehicle i the driven one: its VehicleController takes input (`canControl`) and
// every other vehicle's is parked; the class-wide CameraController::current follows the selected
// vehicle's first child (the vehicle itself when it has none), as target and fixed target.
// On its first frame the manager, when `indexPreference` names a preference key, takes the index
// from it (the stored value minus 1: vehicles are numbered from 1 in the store), deactivates every
// vehicle of the list, selects that index and activates the selected vehicle. An index out of
// range is logged and changes nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark::platform {

class GameObject;

class VehicleManager : public Component {
public:
    std::vector<Ref<GameObject>> vehicles;
    int currentIndex = 0;
    std::string indexPreference;

    // False (logged) when the index is out of range or names an empty entry.
    bool select(int index);
    void next();
    void previous();
    GameObject* currentVehicle() const;

    void visit(Visitor& v) override;
    void onStart() override;
};

}  // namespace mudlark::platform
