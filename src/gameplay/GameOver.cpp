/*
 * Settles a finished race from the preference store, then waits for the player's choice. onStart
 * undoes the race's global state, shows the panels matching the stored outcome, moves the unlock
 * on, credits the earning and fills the labels. The buttons arrive as operations registered in
 * visit; the ones that leave the screen go through leaveFor after their ad call. The stored level
 * links the two halves: onStart compares it with the unlocked level, and Restart and NextButton
 * derive the scene from it.
 */
#include "gameplay/GameOver.h"

#include "ads/AdsLoader.h"
#include "gameplay/SceneHelpers.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/net/UrlEncode.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/Cash.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

using platform::GameObject;
using platform::Ref;

std::string GameOver::storePage(const platform::AppServices& app) {
    // The two parts are joined without a separator, so the configured address has to end exactly
    // where the identifier begins.
    return app.settings().getString("storeDetailsUrl") +
           platform::percentEncode(app.appIdentifier());
}

void GameOver::onStart() {
    auto& prefs = engine().prefs();
    engine().time().setTimeScale(1.f);
    // A race that ended with the exit dialog up leaves the listener muted.
    if (auto* audio = engine().service<platform::AudioSystem>())
        audio->setListenerVolume(1.f);
    engine().app().setNeverSleep(true);
    platform::log::info("in game over scene");
    if (AdsLoader* ads = AdsLoader::front())
        ads->DestroyBanners();
    platform::log::info("TotalEarning = " + std::to_string(prefs.getInt(prefs::TotalEarning)));

    const std::string outcome = prefs.getString(prefs::GameOver);
    if (outcome == prefvalues::TimeUp)
        setActive(timeUp, true);
    if (outcome == prefvalues::Crash)
        setActive(crash, true);
    if (outcome == prefvalues::LevelComplete) {
        setActive(LevelCompleteThings, true);
        const int level = prefs.getInt(prefs::Level);
        // Equality keeps replays from moving the unlock: completing level 3 with 5 unlocked leaves
        // 5, completing 5 with 5 unlocked stores 6.
        if (prefs.getInt(prefs::UnlockedLevel) == level)
            prefs.setInt(prefs::UnlockedLevel, level + 1);
        startRoutine(showRateUsLater());
        if (level <= prefvalues::LastLevel - 1) {
            setActive(levelComplete, true);
            setActive(nextButton, true);
        }
        // The last level has no successor, so the completion panel appears without the next
        // button.
        if (level == prefvalues::LastLevel) {
            setActive(levelComplete, true);
            setActive(nextButton, false);
        }
    }

    // Runs for every outcome, so a crash or a timeout is credited as well. The earning stays in
    // its own key, where the label below reads it again.
    const int total =
        creditedBalance(prefs.getInt(prefs::TotalEarning), prefs.getInt(prefs::Earning));
    prefs.setInt(prefs::TotalEarning, total);
    platform::log::info("TotalEarning = " + std::to_string(total));
    if (platform::Text* label = timeTxt.get())
        // Appended, not added to a literal: g++ 12 at -O3 warns falsely (-Wrestrict) on that.
        label->text =
            std::string(" ").append(std::to_string(prefs.getInt(prefs::Time))).append(" Sec");
    if (platform::Text* label = earningTxt.get())
        label->text = std::to_string(prefs.getInt(prefs::Earning)) + " XP";
}

platform::Routine GameOver::showRateUsLater() {
    // Real seconds, so the time scale has no influence on the wait.
    co_yield platform::wait::realSeconds(RateUsDelay);
    setActive(RateUs, true);
}

void GameOver::leaveFor(const std::string& scene) {
    setActive(loading, true);
    loadThroughLoader(engine(), scene, "GameOver");
}

void GameOver::Restart() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->GameOver_RestartAds();
    leaveFor(scenes::drivingSceneForLevel(engine().prefs().getInt(prefs::Level)));
}

void GameOver::MainMenu() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->GameOver_HomeAds();
    engine().prefs().setString(prefs::GamePlay, prefvalues::Game);
    leaveFor(scenes::MainMenu);
}

void GameOver::NextButton() {
    auto& prefs = engine().prefs();
    const int level = prefs.getInt(prefs::Level);
    // Returns before the ad and the store are touched: on LastLevel nothing happens, while
    // LastLevel - 1 still advances to LastLevel.
    if (level > prefvalues::LastLevel - 1)
        return;
    if (AdsLoader* ads = AdsLoader::front())
        ads->GameOver_NextAds();
    // The new level is stored before the load is requested, so the preference and the requested
    // scene agree.
    prefs.setInt(prefs::Level, level + 1);
    leaveFor(scenes::drivingSceneForLevel(level + 1));
}

void GameOver::RateUsNow() {
    engine().app().openUrl(storePage(engine().app()));
    setActive(RateUs, false);
}

void GameOver::RateLater() {
    setActive(RateUs, false);
}

void GameOver::onUpdate() {
    // The reference is tested first because the prompt may be unset; a closed prompt leaves the
    // back key alone.
    if (RateUs && RateUs->activeSelf() && engine().input().backKeyDown())
        RateLater();
}

void GameOver::visit(platform::Visitor& v) {
    v.field("crash", crash);
    v.field("timeUp", timeUp);
    v.field("levelComplete", levelComplete);
    v.field("nextButton", nextButton);
    v.field("loading", loading);
    v.field("RateUs", RateUs);
    v.field("earningTxt", earningTxt);
    v.field("timeTxt", timeTxt);
    v.field("LevelCompleteThings", LevelCompleteThings);
    v.operation("Restart", [this] { Restart(); });
    v.operation("MainMenu", [this] { MainMenu(); });
    v.operation("NextButton", [this] { NextButton(); });
    v.operation("RateUsNow", [this] { RateUsNow(); });
    v.operation("RateLater", [this] { RateLater(); });
}

}  // namespace mudlark
