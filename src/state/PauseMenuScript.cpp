/*
 * Connects four button operations to ad placements; three of them then request a scene load
 * without waiting for the ad to close. A missing ad front drops the ad and leaves the rest of the
 * press unchanged.
 */
#include "state/PauseMenuScript.h"

#include "ads/AdsLoader.h"
#include "platform/core/Engine.h"
#include "state/SceneNames.h"

namespace mudlark {

void PauseMenuScript::PauseMenuPlay() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->PauseMenuAds();
}

void PauseMenuScript::PauseMenu_HomePlay() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->Pause_HomeAds();
    engine().loadSceneAsync(scenes::MainMenu);
}

void PauseMenuScript::PauseMenu_RestartPlay() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->Pause_RestartAds();
    engine().loadSceneAsync(scenes::Pause);
}

// Shares its placement with the restart button, so presses of either one toggle the same ad
// counter.
void PauseMenuScript::Next_Scene() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->Pause_RestartAds();
    engine().loadSceneAsync(scenes::GameOver);
}

void PauseMenuScript::visit(platform::Visitor& v) {
    v.operation("PauseMenuPlay", [this] { PauseMenuPlay(); });
    v.operation("PauseMenu_HomePlay", [this] { PauseMenu_HomePlay(); });
    v.operation("PauseMenu_RestartPlay", [this] { PauseMenu_RestartPlay(); });
    v.operation("Next_Scene", [this] { Next_Scene(); });
}

}  // namespace mudlark
