/*
 * Keeps the cash label current and decides what the back key does on the menu scenes. onUpdate
 * passes a press to the handler of the active scene, which closes one dialog, opens the exit
 * dialog or leaves for the previous screen. The handlers go by flags and not by what is drawn, so
 * a flag and its dialog must change together, as the button operations here do. The garage and
 * level selection add flags of their own.
 */
#include "menus/CashText.h"

#include <string>

#include "ads/AdsLoader.h"
#include "menus/CarChange.h"
#include "menus/ControlsPage.h"
#include "menus/GameSettingsManager.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/MenuCommon.h"
#include "menus/ModeSelection.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

using platform::GameObject;
using platform::Ref;

namespace {

// "Leave to X": the banner call, "GamePlay" = "NotGame", the screen's overlay, the loader.
void leaveTo(platform::Engine& engine, void (AdsLoader::*banner)(), const Ref<GameObject>& loading,
             const char* scene) {
    // The caller picks the banner call: the garage and mode selection destroy banners, level
    // selection hides its one. Without an AdsLoader the leave still goes on.
    if (AdsLoader* ads = AdsLoader::front())
        (ads->*banner)();
    engine.prefs().setString(prefs::GamePlay, prefvalues::NotGame);
    menus::leaveThroughLoader(engine, loading, scene);
}

}  // namespace

void CashText::onCreate() {
    writeCash();
    instance = this;
}

void CashText::onUpdate() {
    writeCash();
    // The key is tested first, so the search for the controls page runs only on a frame with a
    // press.
    if (engine().input().backKeyDown() && !controlsPageHoldsBackKey())
        applyBackKey();
}

void CashText::writeCash() {
    // Read from the preferences every frame, so a purchase or reward shows without anyone telling
    // the label. A missing key counts as 0.
    if (platform::Text* label = EarningTxt.get())
        label->text = menus::cashLabel(engine().prefs().getInt(prefs::TotalEarning, 0),
                                       menus::CashSuffixSmall);
}

void CashText::ExitFunc() {
    menus::setShown(ExitDialoge, true);
    menus::playDialogPop(engine(), ExitDialoge);
    isexit = true;
}

void CashText::ExitNo() {
    menus::setShown(ExitDialoge, false);
    isexit = false;
}

void CashText::ExitYes() {
    engine().app().quit();
}

void CashText::SettingFunc() {
    menus::setShown(SettingDialoge, true);
    menus::playDialogPop(engine(), SettingDialoge);
    issetting = true;
}

// Unlike closeSettings(), this does not call CancelSettings on the panel.
void CashText::SettingFuncBack() {
    menus::setShown(SettingDialoge, false);
    issetting = false;
}

void CashText::WatchVideoFuncShow() {
    menus::setShown(WatchVideo, true);
    menus::playDialogPop(engine(), WatchVideo);
    isfreecash = true;
}

// Only closes the offer; FreeCashAd is what asks for the ad.
void CashText::WatchVideoFunc() {
    menus::setShown(WatchVideo, false);
    isfreecash = false;
}

void CashText::FreeCashAd() {
    // Offline the dialog and its flag stay as they are, so the player can try again.
    if (!engine().app().internetReachable()) {
        engine().app().showToast(NoInternetToast);
        return;
    }
    menus::setShown(WatchVideo, false);
    isfreecash = false;
    if (AdsLoader* ads = AdsLoader::front())
        ads->FreeCash();
}

bool CashText::controlsPageHoldsBackKey() const {
    GameObject* dialog = SettingDialoge.get();
    auto* page = dialog ? dialog->getComponentInChildren<ControlsPage>() : nullptr;
    // No dialog or no page counts as not holding the key, and the scene handlers get it.
    return page && page->holdsBackKey();
}

void CashText::closeSettings() {
    issetting = false;
    // The panel cancels before the dialog is hidden. If no panel is found, the dialog still
    // closes.
    if (GameObject* dialog = SettingDialoge.get())
        if (auto* panel = dialog->getComponentInChildren<GameSettingsManager>(true))
            panel->CancelSettings();
    menus::setShown(SettingDialoge, false);
}

void CashText::closeFreeCash() {
    isfreecash = false;
    menus::setShown(WatchVideo, false);
}

void CashText::openExit() {
    isexit = true;
    menus::setShown(ExitDialoge, true);
    menus::playDialogPop(engine(), ExitDialoge);
}

void CashText::closeExit() {
    isexit = false;
    menus::setShown(ExitDialoge, false);
}

// In a scene other than these four the press does nothing.
void CashText::applyBackKey() {
    const std::string& scene = engine().activeSceneName();
    if (scene == scenes::MainMenu)
        backOnMainMenu();
    else if (scene == scenes::VehicleSelection)
        backOnGarage();
    else if (scene == scenes::ModeSelection)
        backOnModeSelection();
    else if (scene == scenes::LevelSelection)
        backOnLevelSelection();
}

void CashText::backOnMainMenu() {
    MainMenu* menu = MainMenu::instance.get();
    // A visible loading overlay means a scene change is under way, so the key is ignored. A
    // missing menu does not stop the handler, because the exit, settings and free-cash dialogs
    // belong to this class.
    if (menu && menus::isShown(menu->Loading))
        return;
    const int privacy = engine().prefs().getInt(prefs::Privacy, 0);
    if (privacy == menus::PrivacyNotAccepted) {
        // Before acceptance only the exit dialog answers; the privacy panel stays.
        if (!isexit)
            openExit();
        else
            closeExit();
        return;
    }
    // A stored value that is neither of the two known states leaves the key without effect.
    if (privacy != menus::PrivacyAccepted)
        return;
    // The exit dialog closes first, whatever else is up. The others close only when alone: with
    // `issetting` and `isfreecash` both set, no branch matches and nothing happens.
    if (!isexit && !issetting && !isfreecash && !Privacy) {
        openExit();
    } else if (isexit) {
        closeExit();
    } else if (issetting && !isfreecash && !Privacy) {
        closeSettings();
    } else if (isfreecash && !issetting && !Privacy) {
        closeFreeCash();
    } else if (Privacy && !issetting && !isfreecash && menu &&
               menus::isShown(menu->PrivacyPolicy)) {
        // The panel re-opened from the menu; the stored acceptance stays.
        Privacy = false;
        menus::setShown(menu->PrivacyPolicy, false);
    }
}

void CashText::backOnGarage() {
    CarChange* garage = CarChange::instance.get();
    // Unlike the main menu, a missing garage ends the handler, since two of the four flags below
    // live there.
    if (!garage || menus::isShown(garage->Loading))
        return;
    const bool unlock = garage->IsUnlock, insufficient = garage->IsInsufficient;
    if (issetting && !isfreecash && !unlock && !insufficient) {
        closeSettings();
    } else if (isfreecash && !issetting && !unlock) {
        // `insufficient` is not tested here: with free cash open over the not-enough-cash dialog,
        // the first press closes free cash and the second closes that dialog.
        closeFreeCash();
    } else if (!issetting && !isfreecash && unlock && !insufficient) {
        garage->IsUnlock = false;
        menus::setShown(garage->unlockDialog, false);
    } else if (!issetting && !isfreecash && insufficient && !unlock) {
        garage->IsInsufficient = false;
        menus::setShown(garage->insuficientCash, false);
    } else if (!issetting && !isfreecash && !unlock && !insufficient) {
        // Reached only with all four flags down, so an open dialog never leads to a scene change.
        leaveTo(engine(), &AdsLoader::DestroyBanners, garage->Loading, scenes::MainMenu);
    }
}

void CashText::backOnModeSelection() {
    ModeSelection* modes = ModeSelection::instance.get();
    if (!modes || menus::isShown(modes->Loading))
        return;
    if (issetting && !isfreecash) {
        closeSettings();
    } else if (isfreecash && !issetting) {
        closeFreeCash();
    } else if (!issetting && !isfreecash) {
        // The screens step back one at a time: level selection to mode selection, then the garage,
        // then the main menu.
        leaveTo(engine(), &AdsLoader::DestroyBanners, modes->Loading, scenes::VehicleSelection);
    }
}

void CashText::backOnLevelSelection() {
    LevelSelection* levels = LevelSelection::instance.get();
    if (!levels || menus::isShown(levels->Loading))
        return;
    const bool locked = levels->IsLocked;
    if (issetting && !isfreecash && !locked) {
        closeSettings();
    } else if (isfreecash && !issetting && !locked) {
        closeFreeCash();
    } else if (!issetting && !isfreecash && locked) {
        // The flag belongs to LevelSelection and is cleared here along with its dialog; otherwise
        // the next press would come back to this branch and not leave.
        levels->IsLocked = false;
        menus::setShown(levels->LockDialoge, false);
    } else if (isfreecash && !issetting && locked) {
        // The lock dialog stays for the next press.
        closeFreeCash();
    } else if (!issetting && !isfreecash && !locked) {
        leaveTo(engine(), &AdsLoader::HideBanner, levels->Loading, scenes::ModeSelection);
    }
}

void CashText::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void CashText::visit(platform::Visitor& v) {
    v.field("EarningTxt", EarningTxt);
    v.privateField("isexit", isexit);
    v.privateField("issetting", issetting);
    v.privateField("isfreecash", isfreecash);
    v.field("Privacy", Privacy);
    v.field("ExitDialoge", ExitDialoge);
    v.field("SettingDialoge", SettingDialoge);
    v.field("WatchVideo", WatchVideo);
    // The lambdas capture `this`, so an operation must not be run after the component is gone.
    v.operation("ExitFunc", [this] { ExitFunc(); });
    v.operation("ExitNo", [this] { ExitNo(); });
    v.operation("ExitYes", [this] { ExitYes(); });
    v.operation("SettingFunc", [this] { SettingFunc(); });
    v.operation("SettingFuncBack", [this] { SettingFuncBack(); });
    v.operation("WatchVideoFuncShow", [this] { WatchVideoFuncShow(); });
    v.operation("WatchVideoFunc", [this] { WatchVideoFunc(); });
    v.operation("FreeCashAd", [this] { FreeCashAd(); });
}

}  // namespace mudlark
