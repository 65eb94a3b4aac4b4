/*
 * Walks a first-time player through the driving controls step by step, and on later runs goes
 * almost straight to the race. Opening a step shows its controls and stops time; closing it
 * restores time and schedules the next by name, so the chain runs race, right, nitro, pause,
 * reset, time bar, nitro bar and ends in ShowGame. ShowUi is the short path, taken when the stored
 * tutorial value is 1. Both endings release the vehicle, fit the timer and nitro button to the
 * game mode, and store 1.
 */
#include "gameplay/Tutorial.h"

#include "ads/AdsLoader.h"
#include "gameplay/ButtonState.h"
#include "gameplay/HudCameraScript.h"
#include "gameplay/SceneHelpers.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"

namespace mudlark {

using platform::GameObject;
using platform::Ref;

void Tutorial::onCreate() {
    // Set before the early return, so the instance is also available on runs that skip the guided
    // steps.
    instance = this;
    if (engine().prefs().getInt(prefs::Tutorial) != 0)
        return;
    _audioSource = gameObject().getComponent<platform::AudioSource>();
    setActive(_tutorialBG, true);
    hideAllUI();
}

// A stored 0 starts the guided chain and 1 the short path; any other value schedules neither.
void Tutorial::onStart() {
    const int seen = engine().prefs().getInt(prefs::Tutorial);
    if (seen == 0) {
        invoke("ShowRaceButton", FirstStepDelay);
    } else if (seen == 1) {
        setActive(_tutorialBG, false);
        setActive(TutorialObj, false);
        invoke("ShowUi", LaterRunDelay);
    }
}

void Tutorial::hideAllUI() {
    // Covers the controls but not their indicators. It runs from onCreate on a first run, and the
    // steps then bring the controls back in turn.
    for (auto* control :
         {&_race, &_brake, &_left, &_right, &_pauseBtn, &_nitro, &_nitrobar, &_reset, &_timmer})
        setActive(*control, false);
}

void Tutorial::soundBtn() {
    if (platform::AudioSource* source = _audioSource.get())
        source->play();
}

// Null entries are skipped, so a control missing from the scene does not stop the step. Time stays
// at 0 until closeStep sets it back to 1.
void Tutorial::showStep(std::initializer_list<GameObject*> objects, bool sound) {
    for (GameObject* o : objects)
        if (o)
            o->setActive(true);
    engine().time().setTimeScale(0.f);
    if (sound)
        soundBtn();
}

void Tutorial::closeStep(Ref<GameObject>& indicator, const char* next, bool sound) {
    setActive(indicator, false);
    engine().time().setTimeScale(1.f);
    if (sound)
        soundBtn();
    // Delayed calls count scaled time, so the next step can arrive only because the scale is back
    // at 1. `next` must be one of the operation names listed in visit.
    invoke(next, StepGap);
}

void Tutorial::ShowRaceButton() {
    showStep({_race.get(), _raceButtonIndicator.get(), _brake.get()}, true);
}

void Tutorial::ShowRightButton() {
    showStep({_left.get(), _right.get(), _rightButtonIndicator.get()}, true);
}

void Tutorial::ShowNitro() {
    // Opens without a sound, since hideRightIndicator has already played one on closing the step
    // before. _right is on already from that step.
    showStep({_nitro.get(), _nitroIndicator.get(), _right.get()}, false);
}

void Tutorial::ShowPause() {
    showStep({_pauseBtn.get(), _pauseBtnIndicator.get()}, true);
}

void Tutorial::ShowReset() {
    showStep({_reset.get(), _resetIndicator.get()}, true);
}

void Tutorial::ShowTimeBar() {
    showStep({_timmer.get(), _timmerIndicator.get()}, true);
}

void Tutorial::ShowNitroBar() {
    showStep({_nitrobar.get(), _nitrobarIndicator.get()}, true);
}

void Tutorial::hideRaceIndicator() {
    closeStep(_raceButtonIndicator, "ShowRightButton", false);
}

void Tutorial::hideRightIndicator() {
    closeStep(_rightButtonIndicator, "ShowNitro", true);
}

void Tutorial::hideNitroIndicator() {
    closeStep(_nitroIndicator, "ShowPause", false);
}

void Tutorial::hidePauseIndicator() {
    closeStep(_pauseBtnIndicator, "ShowReset", false);
}

void Tutorial::hideResetIndicator() {
    closeStep(_resetIndicator, "ShowTimeBar", false);
}

void Tutorial::timmerIndicator() {
    closeStep(_timmerIndicator, "ShowNitroBar", false);
}

void Tutorial::nitrobarIndicator() {
    // The last link of the chain: it leads to ShowGame instead of another step.
    closeStep(_nitrobarIndicator, "ShowGame", false);
}

// Career mode shows the timer and locks the nitro button; free mode does the reverse. With any
// other stored mode both stay as they are.
void Tutorial::applyModeToControls() {
    const std::string mode = engine().prefs().getString(prefs::Mode);
    if (mode == prefvalues::CareerMode) {
        setActive(_timmer, true);
        setButtonInteractable(_nitro.get(), false);
    }
    if (mode == prefvalues::FreeMode) {
        setActive(_timmer, false);
        setButtonInteractable(_nitro.get(), true);
    }
}

// A kinematic body does not respond to forces, so the vehicle cannot drive until this has run.
// Without a controller, vehicle or body it does nothing.
void Tutorial::releaseRace() {
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (!hud)
        return;
    if (GameObject* car = hud->playerCar())
        if (auto* body = car->getComponent<platform::Rigidbody>())
            body->setKinematic(false);
}

void Tutorial::ShowGame() {
    applyModeToControls();
    if (AdsLoader* ads = AdsLoader::front())
        ads->ShowBanner_Bottom();
    setActive(_tutorialBG, false);
    if (HudCameraScript* hud = HudCameraScript::instance.get())
        hud->isTime = true;
    engine().time().setTimeScale(1.f);
    soundBtn();
    setActive(TutorialObj, false);
    releaseRace();
    // On the guided path the value is stored only here, at the end, so a player who leaves midway
    // gets the steps again next time.
    engine().prefs().setInt(prefs::Tutorial, 1);
}

void Tutorial::ShowUi() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->ShowBanner_Bottom();
    engine().prefs().setInt(prefs::Tutorial, 1);
    releaseRace();
    setActive(_tutorialBG, false);
    if (HudCameraScript* hud = HudCameraScript::instance.get())
        hud->isTime = true;
    engine().time().setTimeScale(1.f);
    soundBtn();
    setActive(TutorialObj, false);
    // _timmer is left out because its visibility depends on the mode, which applyModeToControls
    // settles below. The nitro button is left out too; that call changes whether it can be
    // pressed, not whether it is shown.
    for (auto* control : {&_race, &_brake, &_left, &_right, &_pauseBtn, &_nitrobar, &_reset})
        setActive(*control, true);
    applyModeToControls();
}

void Tutorial::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void Tutorial::visit(platform::Visitor& v) {
    v.field("_tutorialBG", _tutorialBG);
    v.field("TutorialObj", TutorialObj);
    v.field("_nitro", _nitro);
    v.field("_nitroIndicator", _nitroIndicator);
    v.field("_left", _left);
    v.field("_right", _right);
    v.field("_rightButtonIndicator", _rightButtonIndicator);
    v.field("_race", _race);
    v.field("_raceButtonIndicator", _raceButtonIndicator);
    v.field("_brake", _brake);
    v.field("_pauseBtn", _pauseBtn);
    v.field("_pauseBtnIndicator", _pauseBtnIndicator);
    v.field("_reset", _reset);
    v.field("_resetIndicator", _resetIndicator);
    v.field("_nitrobar", _nitrobar);
    v.field("_nitrobarIndicator", _nitrobarIndicator);
    v.field("_timmer", _timmer);
    v.field("_timmerIndicator", _timmerIndicator);
    v.field("_audioSource", _audioSource);

    v.operation("hideAllUI", [this] { hideAllUI(); });
    v.operation("soundBtn", [this] { soundBtn(); });
    // The Show names are also the strings passed to invoke above, so renaming one means changing
    // it in both places.
    v.operation("ShowRaceButton", [this] { ShowRaceButton(); });
    v.operation("ShowRightButton", [this] { ShowRightButton(); });
    v.operation("ShowNitro", [this] { ShowNitro(); });
    v.operation("ShowPause", [this] { ShowPause(); });
    v.operation("ShowReset", [this] { ShowReset(); });
    v.operation("ShowTimeBar", [this] { ShowTimeBar(); });
    v.operation("ShowNitroBar", [this] { ShowNitroBar(); });
    v.operation("hideRaceIndicator", [this] { hideRaceIndicator(); });
    v.operation("hideRightIndicator", [this] { hideRightIndicator(); });
    v.operation("hideNitroIndicator", [this] { hideNitroIndicator(); });
    v.operation("hidePauseIndicator", [this] { hidePauseIndicator(); });
    v.operation("hideResetIndicator", [this] { hideResetIndicator(); });
    v.operation("timmerIndicator", [this] { timmerIndicator(); });
    v.operation("nitrobarIndicator", [this] { nitrobarIndicator(); });
    v.operation("ShowGame", [this] { ShowGame(); });
    v.operation("ShowUi", [this] { ShowUi(); });
}

}  // namespace mudlark
