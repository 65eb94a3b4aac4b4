/*
 * Lets the player choose between free and career mode, with the Mode preference as the only record
 * of the choice. The two mode buttons write it at once, and onCreate and Playbtn read it back, so
 * the highlighted button and the scene that Play opens rest on the same value. Play goes to the
 * level screen for career mode and straight to the driving scene otherwise; Back returns to the
 * vehicle screen.
 */
#include "menus/ModeSelection.h"

#include "ads/AdsLoader.h"
#include "menus/BubbleFast.h"
#include "menus/MenuCommon.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

using platform::GameObject;
using platform::Ref;

namespace {

// The pulse is a component on the button, so it is switched by enabling that component; the button
// itself stays visible and usable.
void setPulse(const Ref<GameObject>& button, bool on) {
    if (GameObject* b = button.get())
        if (auto* pulse = b->getComponent<BubbleFast>())
            pulse->setEnabled(on);
}

void setChosenMark(const Ref<GameObject>& button, bool shown) {
    if (GameObject* b = button.get())
        if (GameObject* mark = b->child(ModeSelection::ChosenMarkChild))
            mark->setActive(shown);
}

}  // namespace

void ModeSelection::onCreate() {
    instance = this;
    if (AdsLoader* ads = AdsLoader::front())
        ads->ShowBanner();
    menus::applyAudioCarriers(engine(), musicSource, soundSource);
    // The screen shows the mode Play will start: the stored one, free mode when none is.
    const bool career = engine().prefs().getString(prefs::Mode) == prefvalues::CareerMode;
    // Both buttons are set from the one flag, so exactly one is presented as chosen. Any stored
    // text other than the career value counts as free mode here, but nothing is written yet;
    // Playbtn does that if no button is pressed first.
    setPulse(FreeModebtn, !career);
    setPulse(CareerModeBtn, career);
    menus::setInteractable(PlayBtn, true);
    describe(career ? CareerModeEntry : FreeModeEntry);
    setChosenMark(FreeModebtn, !career);
    setChosenMark(CareerModeBtn, career);
}

void ModeSelection::onUpdate() {
    // Read from the store every frame, so a reward granted while the screen is open appears
    // without any notice to this class.
    if (platform::Text* label = EarningText.get())
        label->text = menus::cashLabel(engine().prefs().getInt(prefs::TotalEarning, 0),
                                       menus::CashSuffixCapital);
}

void ModeSelection::describe(size_t entry) {
    // An entry beyond the list, or a missing typewriter, leaves the description as it is; the mode
    // can still be chosen.
    if (Typing1* typer = MissionDescription.get(); typer && entry < ObjectivesOfMission.size())
        typer->Typer(ObjectivesOfMission[entry], menus::TyperStartSeconds);
}

void ModeSelection::FreeMode() {
    setPulse(CareerModeBtn, false);
    setPulse(FreeModebtn, true);
    menus::setInteractable(PlayBtn, true);
    describe(FreeModeEntry);
    // Stored on the press and not on Play, so the choice survives leaving the screen with Back.
    engine().prefs().setString(prefs::Mode, prefvalues::FreeMode);
    setChosenMark(FreeModebtn, true);
    setChosenMark(CareerModeBtn, false);
}

// Mirror of FreeMode: each sets the pulse and mark of both buttons, because neither button knows
// about the other and a skipped one would stay highlighted.
void ModeSelection::CareerMode() {
    setPulse(CareerModeBtn, true);
    setPulse(FreeModebtn, false);
    menus::setInteractable(PlayBtn, true);
    describe(CareerModeEntry);
    engine().prefs().setString(prefs::Mode, prefvalues::CareerMode);
    setChosenMark(FreeModebtn, false);
    setChosenMark(CareerModeBtn, true);
}

void ModeSelection::Playbtn() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->HideBanner();
    // Taken from the store because the class keeps no copy of the mode.
    const std::string mode = engine().prefs().getString(prefs::Mode);
    if (mode == prefvalues::CareerMode) {
        // Career mode still needs a level, so it passes through the level screen first.
        menus::leaveThroughLoader(engine(), Loading, scenes::LevelSelection);
        return;
    }
    // Neither mode stored (a first visit with no button pressed): the screen shows free mode as
    // chosen, so the press picks it, and the driving scene finds the mode it runs in.
    if (mode != prefvalues::FreeMode)
        engine().prefs().setString(prefs::Mode, prefvalues::FreeMode);
    menus::leaveThroughLoader(engine(), Loading, scenes::FreeMode);
}

void ModeSelection::Back() {
    if (AdsLoader* ads = AdsLoader::front())
        ads->DestroyBanners();
    // Written before the load begins, so the next scene finds it already set. Playbtn leaves this
    // preference alone.
    engine().prefs().setString(prefs::GamePlay, prefvalues::NotGame);
    menus::leaveThroughLoader(engine(), Loading, scenes::VehicleSelection);
}

void ModeSelection::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void ModeSelection::visit(platform::Visitor& v) {
    v.field("CareerModeBtn", CareerModeBtn);
    v.field("FreeModebtn", FreeModebtn);
    v.field("Loading", Loading);
    v.field("PlayBtn", PlayBtn);
    v.field("EarningText", EarningText);
    v.field("musicSource", musicSource);
    v.field("soundSource", soundSource);
    v.field("ObjectivesOfMission", ObjectivesOfMission);
    v.field("MissionDescription", MissionDescription);
    // These operations capture this, so they may be called only while the component exists.
    v.operation("FreeMode", [this] { FreeMode(); });
    v.operation("CareerMode", [this] { CareerMode(); });
    v.operation("Playbtn", [this] { Playbtn(); });
    v.operation("Back", [this] { Back(); });
}

}  // namespace mudlark
