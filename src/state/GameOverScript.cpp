/*
 * Runs the ad placement of the pressed button and then requests a scene load in the same call, so
 * nothing here waits for the ad to close. Without an ad front the placement is skipped and the
 * scene still changes.
 */
#include "state/GameOverScript.h"

#include "ads/AdsLoader.h"
#include "platform/core/Engine.h"
#include "state/SceneNames.h"

namespace mudlark {

void GameOverScript::GOHome() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->GameOver_HomeAds();
    engine().loadSceneAsync(scenes::MainMenu);
}

void GameOverScript::GO_NextPlay() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->GameOver_NextAds();
    engine().loadSceneAsync(scenes::MainMenu);
}

void GameOverScript::GO_RestartPlay() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->GameOver_RestartAds();
    engine().loadSceneAsync(scenes::GameOver);
}

void GameOverScript::visit(platform::Visitor& v) {
    v.operation("GOHome", [this] { GOHome(); });
    v.operation("GO_NextPlay", [this] { GO_NextPlay(); });
    v.operation("GO_RestartPlay", [this] { GO_RestartPlay(); });
}

}  // namespace mudlark
