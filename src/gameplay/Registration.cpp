/*
 * Tells the platform's registry which gameplay component types exist and under which name each one
 * goes. registerGameplayComponents makes one pass over the registry it is given and keeps no state
 * of its own. Two of the types also hand over a way to reach their current instance, which the
 * rest do without.
 */
#include "gameplay/Registration.h"

#include "gameplay/ControlHint.h"
#include "gameplay/Destroy.h"
#include "gameplay/FreeModeScript.h"
#include "gameplay/GameOver.h"
#include "gameplay/HandleTyreGrip.h"
#include "gameplay/HardleController.h"
#include "gameplay/HoldButtonActions.h"
#include "gameplay/HudCameraScript.h"
#include "gameplay/LevelRoute.h"
#include "gameplay/ObjectRotation.h"
#include "gameplay/PlayerCameraTarget.h"
#include "gameplay/RaceFeedback.h"
#include "gameplay/RaceKeys.h"
#include "gameplay/RayCastController.h"
#include "gameplay/RigidbodyPause.h"
#include "gameplay/Rotate.h"
#include "gameplay/RouteGuide.h"
#include "gameplay/TranslateAnimal.h"
#include "gameplay/Tutorial.h"
#include "gameplay/TutorialKeys.h"
#include "gameplay/VehicleCamera.h"
#include "gameplay/VehicleNitro.h"
#include "gameplay/VehiclePhysics.h"
#include "gameplay/XAxisMovingObject.h"
#include "platform/scene/Registry.h"

namespace mudlark {

void registerGameplayComponents(platform::Registry& registry) {
    // The lambda reads HudCameraScript::instance when it is called, not at registration, so the
    // result follows whichever controller the reference holds at that moment, or null if it holds
    // none.
    registry.add<HudCameraScript>("HudCameraScript").withInstance([] {
        return HudCameraScript::instance.get();
    });
    registry.add<Tutorial>("Tutorial").withInstance([] { return Tutorial::instance.get(); });
    // From here on the types are registered by name alone. The string is separate from the
    // template argument, so renaming a class does not change its registered name.
    registry.add<VehiclePhysics>("VehiclePhysics");
    registry.add<RayCastController>("RayCastController");
    registry.add<GameOver>("GameOver");
    registry.add<HoldButtonActions>("HoldButtonActions");
    registry.add<PlayerCameraTarget>("PlayerCameraTarget");
    registry.add<LevelRoute>("LevelRoute");
    registry.add<FreeModeScript>("FreeModeScript");
    registry.add<VehicleNitro>("VehicleNitro");
    registry.add<HandleTyreGrip>("HandleTyreGrip");
    registry.add<RigidbodyPause>("RigidbodyPause");
    registry.add<HardleController>("HardleController");
    registry.add<TranslateAnimal>("TranslateAnimal");
    registry.add<XAxisMovingObject>("XAxisMovingObject");
    registry.add<ObjectRotation>("ObjectRotation");
    registry.add<Rotate>("Rotate");
    registry.add<Destroy>("Destroy");
    registry.add<VehicleCamera>("VehicleCamera");
    registry.add<RaceKeys>("RaceKeys");
    registry.add<TutorialKeys>("TutorialKeys");
    registry.add<ControlHint>("ControlHint");
    registry.add<RaceFeedback>("RaceFeedback");
    registry.add<RouteGuide>("RouteGuide");
}

}  // namespace mudlark
