// The controller of a free-roam run in "Free Mode": shows the vehicle chosen in the garage and
// serves the free-mode pause menu (pause, resume, back to the main menu, restart).
//
// Pause only sets the time scale; it neither mutes nor asks for an ad. The scene's own loads
// (main menu, restart) are direct, not through the loader. The race controller on the same
// scene places the chosen vehicle at its free-mode spawn; this component never calls it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace mudlark {

class FreeModeScript : public platform::Component {
public:
    platform::Ref<platform::GameObject> pauseMenu;
    platform::Ref<platform::GameObject> Truck;
    platform::Ref<platform::GameObject> Truck1;
    platform::Ref<platform::GameObject> Truck2;
    platform::Ref<platform::GameObject> Truck3;
    platform::Ref<platform::GameObject> Truck4;
    platform::Ref<platform::GameObject> Loading;

    // Seconds of scaled time between restart and the fresh "Free Mode".
    static constexpr double RestartDelay = 2.0;

    void pauseFunction();
    void resumeFunction();
    void MainMenuFun();
    void RestartFun();
    platform::Routine wait();

    void onStart() override;
    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
