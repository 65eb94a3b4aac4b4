/*
 * Makes the scene-flow component types known to the registry, each under the type name that scene
 * data must use for it.
 */
#include "state/Registration.h"

#include "platform/scene/Registry.h"
#include "state/GameOverScript.h"
#include "state/LoadExample.h"
#include "state/LoadingManager.h"
#include "state/MainMenuScripts.h"
#include "state/PauseMenuScript.h"
#include "state/SplashControler.h"

namespace mudlark {

void registerStateComponents(platform::Registry& registry) {
    // The lambda reads the slot when it is called, not at registration, so it follows the newest
    // loader.
    registry.add<LoadingManager>("LoadingManager").withInstance([] {
        return LoadingManager::instance.get();
    });
    registry.add<SplashControler>("SplashControler");
    registry.add<MainMenuScripts>("MainMenuScripts");
    registry.add<LoadExample>("LoadExample");
    registry.add<PauseMenuScript>("PauseMenuScript");
    registry.add<GameOverScript>("GameOverScript");
}

}  // namespace mudlark
