// The race controller of a driving scene: places the chosen vehicle, gives a career level its
// time limit, counts the clock down, turns the share of time left into the level's pay, shows
// the remaining time, resets a stuck vehicle, holds the nitro button state, serves the pause
// menu and the exit dialog, and records the race's outcome before it loads the result screen.
//
// The finish, failure and checkpoint handlers, the tutorial overlay, the nitro and the stunt
// camera reach it through `instance`. A race has one outcome: the first of time-up,
// GameComplete and gameOverFunction records it and loads "Game Over"; any later one in the same
// scene changes nothing and loads nothing (a delayed completion after a time-up, a second
// failure volume, a failure after the finish); the trigger handlers claim the end of the race
// (beginRaceEnd) before they show a banner, so a second end shows nothing either. A claim stops
// the clock, so the outcome recorded is the one its banner shows, with the pay and the seconds
// left at the line; from the claim on the back key and the exit dialog's yes do nothing.
//
// Depends on the preference store, the ad front, the loader, the audio listener and the
// vehicles' rigid bodies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace mudlark {

class HudCameraScript : public platform::Component {
public:
    platform::Ref<platform::GameObject> FreeModeSpawn;
    platform::Ref<platform::GameObject> RccCam;
    platform::Ref<platform::GameObject> SmoothFollow;
    platform::Ref<platform::GameObject> RespawnPos;
    platform::Ref<platform::Text> timeText;
    platform::Ref<platform::GameObject> pauseMenu;
    platform::Ref<platform::GameObject> ExitDialoge;
    std::vector<platform::Ref<platform::GameObject>> Cars;
    platform::Ref<platform::GameObject> Controls;
    platform::Ref<platform::GameObject> gameCompleted;
    platform::Ref<platform::GameObject> GameFail;
    bool isPause = false;
    bool gameOver = false;

private:
    // Seconds, to the millisecond: the clock at the start of this frame, as the display shows it.
    double remainTime = 0;

public:
    float mytime = 0;
    float timeBarValue = 0;
    float totalTime = 0;
    int earning = 0;
    platform::Ref<platform::GameObject> EndGameParticle;
    std::vector<platform::Ref<platform::GameObject>> parkingPoints;
    std::vector<platform::Ref<platform::GameObject>> NosObj;
    platform::Ref<platform::GameObject> parkingPoint;
    platform::Ref<platform::GameObject> spawnPoint;
    std::vector<platform::Ref<platform::GameObject>> spawnPoints;
    platform::Ref<platform::GameObject> Loading;
    static inline platform::Ref<HudCameraScript> instance;
    platform::Ref<platform::GameObject> musicSource;
    platform::Ref<platform::GameObject> soundSource;
    platform::Ref<platform::Image> NosBar;
    platform::Ref<platform::GameObject> NosBtn;
    bool Nos = false;
    int levelPrefs = 0;

private:
    bool isExit = false;

public:
    bool isTime = false;
    bool isCheckPoint = false;
    platform::Ref<platform::GameObject> NosParticle;

    // Earning tiers on the share of time left, and the time table's bounds.
    static constexpr float TopTierFrom = 0.5f, TopTierTo = 0.9f;
    static constexpr float MiddleTierFrom = 0.3f;
    static constexpr int TopEarning = 150, MiddleEarning = 120, LowEarning = 90;
    // The time scale while the exit dialog is up: the clock creeps at a thousandth.
    static constexpr float ExitDialogTimeScale = 0.001f;

    // The time limit of career level `level` in seconds, or a negative value for a number the
    // table does not hold (the scene's starting value then stays).
    static float timeLimitFor(int level);
    // The remaining-time display for a clock of `seconds`: " 3:20" above a minute, " 45 Sec"
    // otherwise.
    static std::string timeDisplay(double seconds);
    // The pay of a level finished now, for a share of time left `bar` and the pay so far.
    static int earningFor(float bar, int current);

    void NosDown();
    void NosUp();
    void ResetCar();
    void GameComplete();
    void gameOverFunction();
    void setLevelValues();
    void gameCalculation();

    void PauseBtnFun();
    void pauseFunction();
    void ResumeFun();
    void resumeFunction();
    void RestartFun();
    void MainMenuFun();
    void ExitYes();
    void ExitNO();

    // The player's vehicle, Cars["Vehicle" - 1]; null (logged) when the number has no entry.
    platform::GameObject* playerCar() const;
    // Where the camera flies after the finish: the first child of parkingPoints["Level" - 1];
    // null (logged) when there is none.
    platform::GameObject* parkingViewpoint() const;
    // Whether this race's outcome has been recorded (and "Game Over" is loading).
    bool outcomeRecorded() const { return outcomeRecorded_; }
    // Claims the end of the race for a finish, failure or end-position handler that is about to
    // show its banner and record its outcome later: true for the first claim of a race whose
    // outcome is still open, false afterwards (the handler then does nothing). The clock stops
    // at the claim. Running out of time needs no claim: it records at once.
    bool beginRaceEnd();
    // Whether the race's end has been claimed or its outcome recorded.
    bool raceEnded() const { return endClaimed_ || outcomeRecorded_; }

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    void careerSetup();
    void freeModeSetup();
    void handleBackKey();
    // Writes "Earning", "Time" and "GameOver" and loads the result screen, unless an outcome
    // has been recorded already; false then.
    bool recordOutcome(int earned, int secondsLeft, const char* outcome);
    void setVolume(float volume);
    void placeVehicle(platform::GameObject& at);

    bool outcomeRecorded_ = false;
    bool endClaimed_ = false;
    // The clock's label as last written, and the whole second and form (minutes or seconds) it
    // was written for: it changes once a second, so it is formatted only then.
    std::string shownTime_;
    long long shownSecond_ = -1;
    bool shownMinutes_ = false;
    mutable std::optional<int> missingVehicleLogged_;  // "Vehicle" last logged as having no car
};

}  // namespace mudlark
