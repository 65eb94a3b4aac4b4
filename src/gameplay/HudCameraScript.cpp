/*
 * Runs a race from scene start to result. onCreate caches the level and publishes the instance,
 * then onStart sets up career or free mode from the stored mode string. In career mode, once
 * isTime is set, onUpdate copies the clock for display, lets gameCalculation advance it and update
 * the pay, refreshes the label and handles the back key. Time-up, GameComplete and
 * gameOverFunction all pass through recordOutcome, whose flag lets one result through. The pause
 * menu and the exit dialog both change the engine's time scale and listener volume.
 */
#include "gameplay/HudCameraScript.h"

#include <cmath>

#include "ads/AdsLoader.h"
#include "gameplay/SceneHelpers.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Text.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

using platform::GameObject;
using platform::Ref;

// The negative result is a marker that setLevelValues tests for: level 16, for example, gives -1
// and leaves the clock alone.
float HudCameraScript::timeLimitFor(int level) {
    if (level == 0)
        return 300.f;
    if (level >= 1 && level <= 4)
        return 200.f;
    if (level >= 5 && level <= 8)
        return 230.f;
    if (level >= 9 && level <= 12)
        return 260.f;
    if (level == 13)
        return 230.f;
    if (level == 14)
        return 330.f;
    if (level == 15)
        return 250.f;
    return -1.f;
}

// Cuts the clock out of the platform's time span text by fixed positions, so it relies on two
// digits each for hours, minutes and seconds: 200 s reads 00:03:20, and four characters from index
// 4 give 3:20. The tens digit of the minutes is dropped, which fits the longest limit of 330 s.
std::string HudCameraScript::timeDisplay(double seconds) {
    // The clock can run a few frames below zero after the outcome is recorded; show 00 then.
    const std::string span = platform::timeSpanText(seconds < 0 ? 0 : seconds);
    // Appended, not added to a literal: g++ 12 at -O3 warns falsely (-Wrestrict) on that.
    std::string text = " ";
    if (seconds > 60.0)
        return text.append(span, 4, 4);
    return text.append(span, 6, 2).append(" Sec");
}

// The tiers share their bounds and the later test wins: exactly 0.5 is first given 150, then 120,
// and exactly 0.3 ends at 90. A share above 0.9, or at zero or below, matches no tier and returns
// current unchanged.
int HudCameraScript::earningFor(float bar, int current) {
    int pay = current;
    if (bar >= TopTierFrom && bar <= TopTierTo)
        pay = TopEarning;
    if (bar >= MiddleTierFrom && bar <= TopTierFrom)
        pay = MiddleEarning;
    if (bar > 0.f && bar <= MiddleTierFrom)
        pay = LowEarning;
    return pay;
}

void HudCameraScript::onCreate() {
    auto& prefs = engine().prefs();
    engine().time().setTimeScale(1.f);
    // A race left with the exit dialog up, or ended under it, may have left the game muted.
    setVolume(1.f);
    levelPrefs = prefs.getInt(prefs::Level);
    engine().app().setNeverSleep(true);
    instance = this;
    setActive(musicSource, prefs.getInt(prefs::Music) == 0);
    setActive(soundSource, prefs.getInt(prefs::Sound) == 0);
}

void HudCameraScript::onStart() {
    const std::string mode = engine().prefs().getString(prefs::Mode);
    if (mode == prefvalues::CareerMode)
        careerSetup();
    else if (mode == prefvalues::FreeMode)
        freeModeSetup();
}

void HudCameraScript::careerSetup() {
    auto& prefs = engine().prefs();
    platform::log::info("TotalEarning = " + std::to_string(prefs.getInt(prefs::TotalEarning)));
    engine().app().setNeverSleep(true);
    remainTime = std::round(double(mytime) * 1000.0) / 1000.0;
    platform::log::info("remainTime = " + platform::timeSpanText(remainTime));

    // Both lists grow in step, so one index gives a level's start and its parking spot. Without a
    // parking parent, null entries are added to keep that pairing.
    if (GameObject* spawns = spawnPoint.get()) {
        GameObject* parks = parkingPoint.get();
        for (size_t i = 0; i < spawns->children().size(); ++i) {
            spawnPoints.emplace_back(spawns->child(i));
            parkingPoints.emplace_back(parks ? parks->child(i) : nullptr);
        }
    }
    // Must come before totalTime is copied: it puts the level's limit into mytime, and totalTime
    // is the divisor for the share of time left.
    setLevelValues();
    timeBarValue = 1.f;
    totalTime = mytime;
    // The clock shows the whole limit from the start, so the lesson's clock step points at a time.
    if (platform::Text* label = timeText.get())
        label->text = timeDisplay(mytime);
    platform::log::info("VehiclePrefs = " + std::to_string(prefs.getInt(prefs::Vehicle)));

    GameObject* car = playerCar();
    const size_t index = size_t(levelPrefs - 1);
    // For level 0 the subtraction wraps index to a huge unsigned value, which is rejected here
    // before the list is read. After this return the car is neither placed nor activated.
    if (levelPrefs < 1 || index >= spawnPoints.size() || !spawnPoints[index]) {
        platform::log::error("HudCameraScript: no start position for level " +
                             std::to_string(levelPrefs));
        return;
    }
    if (car)
        placeVehicle(*spawnPoints[index]);
    for (auto& spot : parkingPoints)
        setActive(spot, false);
    if (index < parkingPoints.size())
        setActive(parkingPoints[index], true);
    if (car)
        car->setActive(true);
}

// No limit or pay is set up here, because onUpdate leaves early outside career mode. With no
// FreeModeSpawn the car starts where the scene put it.
void HudCameraScript::freeModeSetup() {
    GameObject* car = playerCar();
    if (!car)
        return;
    if (GameObject* spawn = FreeModeSpawn.get())
        placeVehicle(*spawn);
    car->setActive(true);
}

void HudCameraScript::setLevelValues() {
    const float limit = timeLimitFor(engine().prefs().getInt(prefs::Level));
    if (limit >= 0.f)
        mytime = limit;
}

GameObject* HudCameraScript::playerCar() const {
    const int vehicle = engine().prefs().getInt(prefs::Vehicle);
    if (vehicle < 1 || size_t(vehicle) > Cars.size() || !Cars[size_t(vehicle - 1)]) {
        // Asked every frame (the guide, the camera): one line per missing number is enough.
        if (vehicle != missingVehicleLogged_)
            platform::log::error("HudCameraScript: no vehicle " + std::to_string(vehicle) +
                                 " in Cars");
        missingVehicleLogged_ = vehicle;
        return nullptr;
    }
    // Clearing the record lets the same number be logged again if it fails after having worked.
    missingVehicleLogged_.reset();
    return Cars[size_t(vehicle - 1)].get();
}

GameObject* HudCameraScript::parkingViewpoint() const {
    const int level = engine().prefs().getInt(prefs::Level);
    const size_t index = size_t(level - 1);
    GameObject* spot =
        level >= 1 && index < parkingPoints.size() ? parkingPoints[index].get() : nullptr;
    GameObject* view = spot ? spot->child(0) : nullptr;
    if (!view)
        platform::log::error("HudCameraScript: no parking spot viewpoint for level " +
                             std::to_string(level));
    return view;
}

void HudCameraScript::placeVehicle(GameObject& at) {
    GameObject* car = playerCar();
    if (!car)
        return;
    car->transform().setPosition(at.transform().position());
    car->transform().setRotation(at.transform().rotation());
}

void HudCameraScript::onUpdate() {
    if (!isTime || engine().prefs().getString(prefs::Mode) != prefvalues::CareerMode)
        return;
    remainTime = std::round(double(mytime) * 1000.0) / 1000.0;
    // Both flags freeze the clock: gameOver once a failure is recorded, endClaimed_ from the
    // moment a handler claims the end. The label is still refreshed.
    if (!gameOver && !endClaimed_)
        gameCalculation();
    if (platform::Text* label = timeText.get()) {
        // timeDisplay shows the whole seconds of the clock rounded to the millisecond, as minutes
        // above a minute: the same second in the same form, on an untouched label, reads the same.
        const long long second = std::llround((remainTime < 0 ? 0 : remainTime) * 1000.0) / 1000;
        // The form needs its own flag because it can change within one second: 60.4 and 60.0 both
        // give second 60, but the first reads in minutes and the second in seconds. The threshold
        // has to match the one in timeDisplay.
        const bool minutes = remainTime > 60.0;
        if (second != shownSecond_ || minutes != shownMinutes_ || label->text != shownTime_) {
            shownTime_ = timeDisplay(remainTime);
            shownSecond_ = second;
            shownMinutes_ = minutes;
            label->text = shownTime_;
        }
    }
    handleBackKey();
}

void HudCameraScript::gameCalculation() {
    if (!isPause) {
        const float dt = engine().time().deltaTime();
        mytime -= dt;
        timeBarValue = (mytime - dt) / totalTime;
    }
    // Passing the present pay back in keeps it when no tier matches. With a totalTime of 200, a
    // share of 0.45, about 90 s left, sets it to 120.
    earning = earningFor(timeBarValue, earning);
    if (timeBarValue <= 0.f && !outcomeRecorded_) {
        gameOver = true;
        recordOutcome(0, 0, prefvalues::TimeUp);
    }
}

// Pays the earning as gameCalculation last set it. The seconds are cut, not rounded: 45.9 s left
// are stored as 45.
void HudCameraScript::GameComplete() {
    recordOutcome(earning, int(std::trunc(mytime)), prefvalues::LevelComplete);
}

// recordOutcome has the same guard, but this one also keeps gameOver from being set on a race that
// is already decided.
void HudCameraScript::gameOverFunction() {
    if (outcomeRecorded_)
        return;
    gameOver = true;
    recordOutcome(0, 0, prefvalues::Crash);
}

// Claiming stores nothing, and recordOutcome does not look at the claim, so the caller that gets
// true must still record an outcome itself; until then the race stays stopped in this scene.
bool HudCameraScript::beginRaceEnd() {
    if (raceEnded())
        return false;
    endClaimed_ = true;
    return true;
}

bool HudCameraScript::recordOutcome(int earned, int secondsLeft, const char* outcome) {
    if (outcomeRecorded_) {
        platform::log::info(std::string("HudCameraScript: the race has ended already; ") + outcome +
                            " is not recorded");
        return false;
    }
    // The flag goes up and the three values are stored before the load begins, so a second caller
    // is turned away and the result is in place for the next scene.
    outcomeRecorded_ = true;
    auto& prefs = engine().prefs();
    prefs.setInt(prefs::Earning, earned);
    prefs.setInt(prefs::Time, secondsLeft);
    prefs.setString(prefs::GameOver, outcome);
    engine().loadSceneAsync(scenes::GameOver);
    return true;
}

void HudCameraScript::NosDown() {
    Nos = true;
}

void HudCameraScript::NosUp() {
    Nos = false;
}

// Career mode returns the car to RespawnPos once isCheckPoint is set and to the level's start
// before that. The clock is not touched, so a reset gives no time back.
void HudCameraScript::ResetCar() {
    const std::string mode = engine().prefs().getString(prefs::Mode);
    GameObject* target = nullptr;
    if (mode == prefvalues::CareerMode) {
        for (auto& pickUp : NosObj)
            setActive(pickUp, true);
        const size_t index = size_t(levelPrefs - 1);
        if (isCheckPoint)
            target = RespawnPos.get();
        else if (levelPrefs >= 1 && index < spawnPoints.size())
            target = spawnPoints[index].get();
    } else if (mode == prefvalues::FreeMode) {
        for (auto& pickUp : NosObj)
            setActive(pickUp, true);
        target = FreeModeSpawn.get();
    } else {
        return;
    }
    GameObject* car = playerCar();
    if (!car)
        return;
    if (target)
        placeVehicle(*target);
    // placeVehicle sets only position and rotation, so speed and spin are cleared here. Without a
    // target this simply stops the car where it is.
    if (auto* body = car->getComponent<platform::Rigidbody>()) {
        body->velocity = platform::Vec3::zero();
        body->angularVelocity = platform::Vec3::zero();
    }
}

void HudCameraScript::handleBackKey() {
    if (!engine().input().backKeyDown() || raceEnded())
        return;
    // With nothing open the key raises the exit dialog; over the pause menu it resumes, and over
    // the dialog it closes it. isPause stays false under the dialog, so the clock still counts:
    // ten real seconds cost 0.01 s at a scale of 0.001.
    if (!isPause && !isExit) {
        setVolume(0.f);
        engine().time().setTimeScale(ExitDialogTimeScale);
        setActive(ExitDialoge, true);
        isExit = true;
    } else if (isPause) {
        isPause = false;
        ResumeFun();
    } else {
        setVolume(1.f);
        engine().time().setTimeScale(1.f);
        setActive(ExitDialoge, false);
        isExit = false;
    }
}

void HudCameraScript::setVolume(float volume) {
    if (auto* audio = engine().service<platform::AudioSystem>())
        audio->setListenerVolume(volume);
}

void HudCameraScript::PauseBtnFun() {
    engine().time().setTimeScale(0.f);
    pauseFunction();
}

void HudCameraScript::pauseFunction() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->HideBanner();
    setVolume(0.f);
    isPause = true;
    if (AdsLoader* ads = AdsLoader::front())
        ads->PauseMenuAds();
    setActive(pauseMenu, true);
}

// Undoes PauseBtnFun, time scale included; resumeFunction alone restores only the volume, the flag
// and the menu.
void HudCameraScript::ResumeFun() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->ShowBanner();
    resumeFunction();
    engine().time().setTimeScale(1.f);
}

void HudCameraScript::resumeFunction() {
    setVolume(1.f);
    isPause = false;
    setActive(pauseMenu, false);
}

// Volume and time scale are engine-wide, so both are put back before the scene is loaded again
// from a pause at scale zero.
void HudCameraScript::RestartFun() {
    setVolume(1.f);
    engine().time().setTimeScale(1.f);
    if (AdsLoader* ads = AdsLoader::front())
        ads->Pause_RestartAds();
    setActive(Loading, true);
    loadThroughLoader(engine(), engine().activeSceneName(), "HudCameraScript");
}

void HudCameraScript::MainMenuFun() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->DestroyBanners();
    setVolume(1.f);
    engine().time().setTimeScale(1.f);
    if (AdsLoader* ads = AdsLoader::front())
        ads->Pause_HomeAds();
    engine().prefs().setString(prefs::GamePlay, prefvalues::Game);
    setActive(Loading, true);
    loadThroughLoader(engine(), scenes::MainMenu, "HudCameraScript");
}

void HudCameraScript::ExitYes() {
    // After the end the result screen is on its way; leaving would lose or race its outcome.
    if (raceEnded())
        return;
    if (AdsLoader* ads = AdsLoader::front())
        ads->DestroyBanners();
    setVolume(1.f);
    if (AdsLoader* ads = AdsLoader::front())
        ads->Pause_HomeAds();
    engine().prefs().setString(prefs::GamePlay, prefvalues::Game);
    setActive(Loading, true);
    loadThroughLoader(engine(), scenes::MainMenu, "HudCameraScript");
}

// isExit must be cleared here too, or the next back key would take the closing branch instead of
// opening the dialog.
void HudCameraScript::ExitNO() {
    setVolume(1.f);
    engine().time().setTimeScale(1.f);
    setActive(ExitDialoge, false);
    isExit = false;
}

void HudCameraScript::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void HudCameraScript::visit(platform::Visitor& v) {
    v.field("FreeModeSpawn", FreeModeSpawn);
    v.field("RccCam", RccCam);
    v.field("SmoothFollow", SmoothFollow);
    v.field("RespawnPos", RespawnPos);
    v.field("timeText", timeText);
    v.field("pauseMenu", pauseMenu);
    v.field("ExitDialoge", ExitDialoge);
    v.field("Cars", Cars);
    v.field("Controls", Controls);
    v.field("gameCompleted", gameCompleted);
    v.field("GameFail", GameFail);
    v.field("isPause", isPause);
    v.field("gameOver", gameOver);
    v.privateField("remainTime", remainTime);
    v.field("mytime", mytime);
    v.field("timeBarValue", timeBarValue);
    v.field("totalTime", totalTime);
    v.field("earning", earning);
    v.field("EndGameParticle", EndGameParticle);
    v.field("parkingPoints", parkingPoints);
    v.field("NosObj", NosObj);
    v.field("parkingPoint", parkingPoint);
    v.field("spawnPoint", spawnPoint);
    v.field("spawnPoints", spawnPoints);
    v.field("Loading", Loading);
    v.field("musicSource", musicSource);
    v.field("soundSource", soundSource);
    v.field("NosBar", NosBar);
    v.field("NosBtn", NosBtn);
    v.field("Nos", Nos);
    v.field("levelPrefs", levelPrefs);
    v.privateField("isExit", isExit);
    v.field("isTime", isTime);
    v.field("isCheckPoint", isCheckPoint);
    v.field("NosParticle", NosParticle);

    // Each operation captures this, so it must not be called after the component is gone.
    v.operation("NosDown", [this] { NosDown(); });
    v.operation("NosUp", [this] { NosUp(); });
    v.operation("ResetCar", [this] { ResetCar(); });
    v.operation("GameComplete", [this] { GameComplete(); });
    v.operation("gameOverFunction", [this] { gameOverFunction(); });
    v.operation("setLevelValues", [this] { setLevelValues(); });
    v.operation("gameCalculation", [this] { gameCalculation(); });
    v.operation("PauseBtnFun", [this] { PauseBtnFun(); });
    v.operation("pauseFunction", [this] { pauseFunction(); });
    v.operation("ResumeFun", [this] { ResumeFun(); });
    v.operation("resumeFunction", [this] { resumeFunction(); });
    v.operation("RestartFun", [this] { RestartFun(); });
    v.operation("MainMenuFun", [this] { MainMenuFun(); });
    v.operation("ExitYes", [this] { ExitYes(); });
    v.operation("ExitNO", [this] { ExitNO(); });
}

}  // namespace mudlark
