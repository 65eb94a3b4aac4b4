/*
 * Runs the main menu from engine callbacks and button presses. Enabling it resets the shared
 * engine state and the audio carriers, starting it decides from the stored "Privacy" value whether
 * the policy panel is up, and each update rewrites the cash label from the preferences. Opening
 * the panel also raises the Privacy flag on CashText, and accepting lowers it again. The link
 * buttons read their addresses from build settings, while Play goes through the shared loader
 * helper.
 */
#include "menus/MainMenu.h"

#include "ads/AdsLoader.h"
#include "menus/CashText.h"
#include "menus/MenuCommon.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/net/UrlEncode.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

namespace {

// Build settings holding the outbound addresses.
constexpr const char* StoreDetailsUrlSetting = "storeDetailsUrl";
constexpr const char* DeveloperPageUrlSetting = "developerPageUrl";
constexpr const char* PrivacyPolicyUrlSetting = "privacyPolicyUrl";

}  // namespace

void MainMenu::onCreate() {
    instance = this;
}

// Sets the time scale to 1 whatever it was before. Taking the instance slot again matters when the
// menu is re-enabled, because onCreate does not run a second time for that.
void MainMenu::onEnable() {
    engine().time().setTimeScale(1);
    engine().app().setNeverSleep(true);
    writeCash();
    instance = this;
    menus::applyAudioCarriers(engine(), musicSource, soundSource);
}

void MainMenu::onStart() {
    // A missing key reads 0, so a first run gets the panel. A stored value other than 0 or 1
    // matches neither branch and leaves the objects as they are.
    const int privacy = engine().prefs().getInt(prefs::Privacy, 0);
    if (privacy == menus::PrivacyNotAccepted) {
        menus::setShown(PrivacyPolicy, true);
        if (CashText* dialogs = CashText::instance.get())
            dialogs->Privacy = true;
    } else if (privacy == menus::PrivacyAccepted) {
        menus::setShown(PrivacyPolicy, false);
        menus::setShown(HandImage, false);
    }
}

void MainMenu::onUpdate() {
    writeCash();
}

// Reads the preference each time, so a changed total shows at the next update without a
// notification. With nothing stored the label reads "0 Xp's".
void MainMenu::writeCash() {
    if (platform::Text* label = EarningText.get())
        label->text = menus::cashLabel(engine().prefs().getInt(prefs::TotalEarning, 0),
                                       menus::CashSuffixCapital);
}

void MainMenu::Play() {
    // The ad call is optional: without a loader object the menu still leaves.
    if (AdsLoader* ads = AdsLoader::front())
        ads->MainMenu_Ads();
    menus::leaveThroughLoader(engine(), Loading, scenes::VehicleSelection);
}

std::string MainMenu::storePageUrl(const platform::AppServices& app) {
    const std::string base = app.settings().getString(StoreDetailsUrlSetting);
    if (base.empty())
        return {};
    // Nothing is inserted between the two parts, so the setting has to end exactly where the
    // identifier belongs.
    return base + platform::percentEncode(app.appIdentifier());
}

void MainMenu::openSetting(const char* key) {
    const std::string url = engine().app().settings().getString(key);
    if (url.empty()) {
        platform::log::warning(std::string("menus: the build setting '") + key +
                               "' is empty; no page to open");
        return;
    }
    engine().app().openUrl(url);
}

// Cannot go through openSetting, because this address is composed rather than stored whole.
void MainMenu::RateUs() {
    const std::string url = storePageUrl(engine().app());
    if (url.empty()) {
        platform::log::warning(std::string("menus: the build setting '") + StoreDetailsUrlSetting +
                               "' is empty; no page to open");
        return;
    }
    engine().app().openUrl(url);
}

void MainMenu::MoreApp() {
    openSetting(DeveloperPageUrlSetting);
}

void MainMenu::websiteLink() {
    openSetting(PrivacyPolicyUrlSetting);
}

// Leaves the stored "Privacy" value alone, so reading the policy again does not withdraw an
// earlier acceptance.
void MainMenu::PrivacyPolicyOpen() {
    menus::setShown(HandImage, false);
    if (CashText* dialogs = CashText::instance.get())
        dialogs->Privacy = true;
    menus::setShown(PrivacyPolicy, true);
}

void MainMenu::AcceptFunc() {
    menus::setShown(HandImage, false);
    if (CashText* dialogs = CashText::instance.get())
        dialogs->Privacy = false;
    menus::setShown(PrivacyPolicy, false);
    // Makes the next onStart take the accepted branch, which keeps the panel closed.
    engine().prefs().setInt(prefs::Privacy, menus::PrivacyAccepted);
}

void MainMenu::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void MainMenu::visit(platform::Visitor& v) {
    v.field("Loading", Loading);
    v.field("PrivacyPolicy", PrivacyPolicy);
    v.field("HandImage", HandImage);
    v.field("EarningText", EarningText);
    v.field("musicSource", musicSource);
    v.field("soundSource", soundSource);
    v.operation("Play", [this] { Play(); });
    v.operation("RateUs", [this] { RateUs(); });
    v.operation("MoreApp", [this] { MoreApp(); });
    v.operation("websiteLink", [this] { websiteLink(); });
    v.operation("PrivacyPolicyOpen", [this] { PrivacyPolicyOpen(); });
    v.operation("AcceptFunc", [this] { AcceptFunc(); });
}

}  // namespace mudlark
