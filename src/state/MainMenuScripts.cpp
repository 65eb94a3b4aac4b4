/*
 * Runs the menu's ad placement if an ad front exists, and requests the next screen in the same
 * call either way.
 */
#include "state/MainMenuScripts.h"

#include "ads/AdsLoader.h"
#include "platform/core/Engine.h"
#include "state/SceneNames.h"

namespace mudlark {

void MainMenuScripts::MainMenuPlay() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->MainMenu_Ads();
    engine().loadSceneAsync(scenes::Pause);
}

void MainMenuScripts::visit(platform::Visitor& v) {
    v.operation("MainMenuPlay", [this] { MainMenuPlay(); });
}

}  // namespace mudlark
