#include "gameplay/FreeModeScript.h"

#include <string>

#include "gameplay/RigidbodyPause.h"
#include "gameplay/SceneHelpers.h"
#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

void FreeModeScript::onStart() {
    engine().app().setNeverSleep(true);
    for (auto* truck : {&Truck1, &Truck2, &Truck3, &Truck4})
        setActive(*truck, false);
    // A stored 3 makes Truck refer to Truck3; a stored 7 matches no case, so Truck still refers to
    // whatever the scene assigned.
    const int vehicle = engine().prefs().getInt(prefs::Vehicle);
    platform::log::info("VehiclePrefs = " + std::to_string(vehicle));
    switch (vehicle) {
        case 1:
            Truck = Truck1;
            break;
        case 2:
            Truck = Truck2;
            break;
        case 3:
            Truck = Truck3;
            break;
        case 4:
            Truck = Truck4;
            break;
        default:
            break;  // vehicles without an object of their own keep the scene's choice
    }
    // Has to follow the loop above: when the scene's own Truck is one of the four, it was just
    // switched off and is shown again here.
    setActive(Truck, true);
}

void FreeModeScript::pauseFunction() {
    engine().time().setTimeScale(0.f);
    setActive(pauseMenu, true);
}

void FreeModeScript::resumeFunction() {
    engine().time().setTimeScale(1.f);
    setActive(pauseMenu, false);
}

void FreeModeScript::MainMenuFun() {
    // The main menu sets the time scale back to 1 itself.
    engine().loadScene(scenes::MainMenu);
}

void FreeModeScript::RestartFun() {
    // A stunt's slow motion would stretch the wait below; the run is being left anyway.
    engine().forEachObject([](platform::GameObject& o) {
        for (RigidbodyPause* stunt : o.getComponents<RigidbodyPause>())
            stunt->endSequence();
    });
    // Unfrozen first, so the wait below elapses even when restart comes from the pause menu.
    engine().time().setTimeScale(1.f);
    setActive(Loading, true);
    startRoutine(wait());
}

platform::Routine FreeModeScript::wait() {
    co_yield platform::wait::seconds(RestartDelay);
    engine().loadScene(scenes::FreeMode);
}

void FreeModeScript::visit(platform::Visitor& v) {
    v.field("pauseMenu", pauseMenu);
    v.field("Truck", Truck);
    v.field("Truck1", Truck1);
    v.field("Truck2", Truck2);
    v.field("Truck3", Truck3);
    v.field("Truck4", Truck4);
    v.field("Loading", Loading);

    v.operation("pauseFunction", [this] { pauseFunction(); });
    v.operation("resumeFunction", [this] { resumeFunction(); });
    v.operation("MainMenuFun", [this] { MainMenuFun(); });
    v.operation("RestartFun", [this] { RestartFun(); });
    v.operation("wait", [this] { startRoutine(wait()); });
}

}  // namespace mudlark
