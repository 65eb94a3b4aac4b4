// The tutorial overlay: owns the on-screen driving controls and starts the race.
//
// On the first run ("Tutorial" 0) it walks the player through the controls in seven steps, each
// shown with the game frozen (time scale 0) until the player taps it, with 0.2 s of play in
// between; "Tutorial" is stored as 1 only when the lesson ends, so a run abandoned midway shows
// the lesson again. On later runs it shows every control 0.1 s after the start. Either way it is
// what releases the player's vehicle (its kinematic body) and the race controller's clock.
//
// Step changes are delayed calls by name on scaled time, so they stand still while frozen.
#pragma once

#include <initializer_list>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark {

class Tutorial : public platform::Component {
public:
    platform::Ref<platform::GameObject> _tutorialBG;
    platform::Ref<platform::GameObject> TutorialObj;
    platform::Ref<platform::GameObject> _nitro;
    platform::Ref<platform::GameObject> _nitroIndicator;
    platform::Ref<platform::GameObject> _left;
    platform::Ref<platform::GameObject> _right;
    platform::Ref<platform::GameObject> _rightButtonIndicator;
    platform::Ref<platform::GameObject> _race;
    platform::Ref<platform::GameObject> _raceButtonIndicator;
    platform::Ref<platform::GameObject> _brake;
    platform::Ref<platform::GameObject> _pauseBtn;
    platform::Ref<platform::GameObject> _pauseBtnIndicator;
    platform::Ref<platform::GameObject> _reset;
    platform::Ref<platform::GameObject> _resetIndicator;
    platform::Ref<platform::GameObject> _nitrobar;
    platform::Ref<platform::GameObject> _nitrobarIndicator;
    platform::Ref<platform::GameObject> _timmer;
    platform::Ref<platform::GameObject> _timmerIndicator;
    platform::Ref<platform::AudioSource> _audioSource;
    static inline platform::Ref<Tutorial> instance;

    // Seconds of scaled time before the first step, between steps, and before the controls of a
    // later run appear.
    static constexpr float FirstStepDelay = 2.f;
    static constexpr float StepGap = 0.2f;
    static constexpr float LaterRunDelay = 0.1f;

    void hideAllUI();
    void soundBtn();

    void ShowRaceButton();
    void ShowRightButton();
    void ShowNitro();
    void ShowPause();
    void ShowReset();
    void ShowTimeBar();
    void ShowNitroBar();

    void hideRaceIndicator();
    void hideRightIndicator();
    void hideNitroIndicator();
    void hidePauseIndicator();
    void hideResetIndicator();
    void timmerIndicator();
    void nitrobarIndicator();

    void ShowGame();
    void ShowUi();

    void onCreate() override;
    void onStart() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    // Freezes the game on one step.
    void showStep(std::initializer_list<platform::GameObject*> objects, bool sound);
    // Closes a step: hides its indicator, unfreezes and schedules `next`.
    void closeStep(platform::Ref<platform::GameObject>& indicator, const char* next, bool sound);
    // The timer and the nitro button's state by mode, then the vehicle and the clock released.
    void applyModeToControls();
    void releaseRace();
};

}  // namespace mudlark
