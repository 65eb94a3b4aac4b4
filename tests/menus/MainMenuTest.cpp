// The main menu and its dialogs: the first-run privacy panel, the back key over the privacy
// panel and the dialogs, the settings cancel on back, the cash labels, free cash with and
// without network, the outbound links, Play.
#include "menus/CashText.h"
#include "menus/GameSettingsManager.h"
#include "menus/MainMenu.h"
#include "menus/MenuFixture.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "state/PrefKeys.h"

namespace mudlark::testing {
namespace {

// Exercises the main menu by clicking its buttons and pressing back, then reading dialogs, the
// CashText flags, the store and the recorded ad calls, addresses and toasts. The stored privacy
// value steers much of it: 0 shows the panel and lets back toggle the exit dialog over it, 1 gives
// the normal menu, and 2 does neither. It must be stored before the scene opens. Each dialog has a
// visible object and a flag, and tests check both where a press should change them together.
const char* const Panel = "Canvas/PrivacyPolicy";
const char* const Hand = "Canvas/HandImage";
const char* const Exit = "Canvas/ExitDialog";
const char* const Settings = "Canvas/SettingDialog";
const char* const FreeCash = "Canvas/WatchVideo";

class MainMenuTest : public MenuTest {
protected:
    // Stores the acceptance first, since the screen decides on the privacy panel as it opens.
    void openAccepted() {
        setPref(prefs::Privacy, 1);
        open("Main Menu");
    }
    CashText& dialogs() { return *CashText::instance; }
    // Reads a flag by name through the component's visitor; a name the visitor does not find fails
    // the test.
    bool flag(const char* name) { return field(dialogs(), name).asBool(); }
    // The pop animates the Panel child of a dialog, not the dialog object, so the scale is read
    // there.
    float panelScale(const char* dialog) {
        return object(std::string(dialog) + "/Panel")->transform().localScale().x;
    }
};

TEST_F(MainMenuTest, FirstRunShowsThePrivacyPanelAndBackTogglesTheExitDialogOverIt) {
    open("Main Menu");
    EXPECT_TRUE(shown(Panel));
    EXPECT_TRUE(shown(Hand));
    EXPECT_TRUE(dialogs().Privacy);

    // Before acceptance back must not dismiss the privacy panel. It opens the exit dialog, and the
    // next press closes only that.
    back();
    EXPECT_TRUE(shown(Exit));
    EXPECT_TRUE(flag("isexit"));
    frames(6);
    EXPECT_GT(panelScale(Exit), 1.01f) << "the exit dialog pops as it opens";
    back();
    EXPECT_FALSE(shown(Exit));
    EXPECT_FALSE(flag("isexit"));
    EXPECT_TRUE(shown(Panel)) << "the panel stays until the player accepts";

    // Accepting is what stores 1 and takes away both panel and hand.
    ASSERT_TRUE(click("Canvas/PrivacyPolicy/Panel/Accept"));
    EXPECT_EQ(pref(prefs::Privacy), 1);
    EXPECT_FALSE(shown(Panel));
    EXPECT_FALSE(shown(Hand));
    EXPECT_FALSE(dialogs().Privacy);
}

TEST_F(MainMenuTest, AfterAcceptanceThePanelAndTheHandStayHidden) {
    openAccepted();
    EXPECT_FALSE(shown(Panel));
    EXPECT_FALSE(shown(Hand));
    EXPECT_FALSE(dialogs().Privacy);
}

TEST_F(MainMenuTest, BackOpensAndClosesTheExitDialogWithItsPop) {
    openAccepted();
    back();
    EXPECT_TRUE(shown(Exit));
    frames(6);
    EXPECT_GT(panelScale(Exit), 1.01f);
    // Long enough for the pop to run out; a panel left at another scale would fail here.
    seconds(1.2);
    EXPECT_FLOAT_EQ(panelScale(Exit), 1.f) << "the pop ends on the starting scale";
    back();
    EXPECT_FALSE(shown(Exit));
    ASSERT_TRUE(click("Canvas/Menu/Exit"));
    ASSERT_TRUE(click("Canvas/ExitDialog/Panel/Yes"));
    // Only the request to quit is checked.
    EXPECT_TRUE(engine->app().quitRequested());
}

TEST_F(MainMenuTest, BackWithTheSettingsOpenCancelsThemOnceAndOpensNothingElse) {
    // A stored level the platform does not have is refused with one warning per application,
    // which counts the cancels.
    setPref(prefs::Graphics, 7);
    openAccepted();
    // Capture starts after the scene has opened, so only warnings from the settings panel are
    // counted.
    platform::LogCapture log;
    ASSERT_TRUE(click("Canvas/Menu/Settings"));
    EXPECT_TRUE(flag("issetting"));
    back();
    EXPECT_FALSE(shown(Settings));
    EXPECT_FALSE(flag("issetting"));
    EXPECT_FALSE(shown(Exit)) << "one back press carries out one row";
    size_t refusals = 0;
    // Adds one for each line naming the refused level. A cancel carried out twice would make the
    // total 3 instead of 2.
    for (auto& line : log.lines())
        refusals += line.text.find("quality level 7") != std::string::npos;
    EXPECT_EQ(refusals, 2u) << "one when the panel opened, one for the cancel";
}

TEST_F(MainMenuTest, BackWithTheFreeCashDialogOpenClosesIt) {
    openAccepted();
    ASSERT_TRUE(click("Canvas/Menu/FreeCash"));
    EXPECT_TRUE(shown(FreeCash));
    back();
    EXPECT_FALSE(shown(FreeCash));
    EXPECT_FALSE(flag("isfreecash"));
    EXPECT_FALSE(shown(Exit));
}

// With the acceptance stored, back closes the panel, which it does not do on a first run. Closing
// it this way must leave the stored 1 alone.
TEST_F(MainMenuTest, BackClosesTheReopenedPrivacyPanelAndKeepsTheAcceptance) {
    openAccepted();
    ASSERT_TRUE(click("Canvas/PrivacyBtn"));
    EXPECT_TRUE(shown(Panel));
    EXPECT_TRUE(dialogs().Privacy);
    back();
    EXPECT_FALSE(shown(Panel));
    EXPECT_FALSE(dialogs().Privacy);
    EXPECT_FALSE(shown(Exit));
    EXPECT_EQ(pref(prefs::Privacy), 1);
}

TEST_F(MainMenuTest, WithSettingsAndFreeCashBothOpenBackOnlyTogglesExitBeforeAcceptance) {
    // Both values share one store, so each pass writes its own before loading the scene again.
    // With two dialogs open neither is closed: accepted, the press does nothing; not accepted, it
    // still opens the exit dialog.
    for (int privacy : {1, 0}) {
        SCOPED_TRACE(privacy);
        setPref(prefs::Privacy, privacy);
        open("Main Menu");
        dialogs().SettingFunc();
        dialogs().WatchVideoFuncShow();
        back();
        EXPECT_EQ(shown(Exit), privacy == 0);
        EXPECT_TRUE(shown(Settings));
        EXPECT_TRUE(shown(FreeCash));
    }
}

TEST_F(MainMenuTest, AnyOtherStoredPrivacyValueLeavesTheScreenAsItIs) {
    // With 2 the screen neither shows the panel nor hides the hand, and back opens no exit dialog.
    setPref(prefs::Privacy, 2);
    open("Main Menu");
    EXPECT_FALSE(shown(Panel));
    EXPECT_TRUE(shown(Hand));
    back();
    EXPECT_FALSE(shown(Exit));
}

TEST_F(MainMenuTest, CashLabelsFollowTheStoreWithinAFrame) {
    setPref(prefs::TotalEarning, 250);
    openAccepted();
    auto* menuLabel = component<platform::Text>("Canvas/Cash/EarningText");
    // The balance sits inside the free-cash dialog, which this test never opens, yet it must
    // follow the store too. The two labels differ in the capital X.
    auto* dialogLabel = component<platform::Text>("Canvas/WatchVideo/Panel/Balance");
    EXPECT_EQ(menuLabel->text, "250 Xp's");
    EXPECT_EQ(dialogLabel->text, "250 xp's");
    // A negative total is shown as it is, not raised to zero.
    setPref(prefs::TotalEarning, -40);
    frames(1);
    EXPECT_EQ(menuLabel->text, "-40 Xp's");
    EXPECT_EQ(dialogLabel->text, "-40 xp's");
}

TEST_F(MainMenuTest, FreeCashWithoutNetworkShowsTheToastAndKeepsTheDialog) {
    openAccepted();
    // Overrides the reachable network that the fixture sets up.
    engine->app().setReachabilityOverride(false);
    ASSERT_TRUE(click("Canvas/Menu/FreeCash"));
    ASSERT_TRUE(click("Canvas/WatchVideo/Panel/Watch"));
    EXPECT_EQ(toasts, std::vector<std::string>{"No Internet"});
    EXPECT_TRUE(shown(FreeCash));
    EXPECT_TRUE(flag("isfreecash"));
    // Without network no viewing is recorded, so the player can try again from the open dialog.
    EXPECT_EQ(pref(prefs::FreeCash), 0);
}

TEST_F(MainMenuTest, FreeCashWatchedToTheEndPaysAHundredShownOnTheNextFrame) {
    setPref(prefs::TotalEarning, 20);
    openAccepted();
    ASSERT_TRUE(click("Canvas/Menu/FreeCash"));
    ASSERT_TRUE(click("Canvas/WatchVideo/Panel/Watch"));
    EXPECT_FALSE(shown(FreeCash));
    EXPECT_FALSE(flag("isfreecash"));
    // These marks are stored at the click, before the ad has run its time; the cash is checked
    // only afterwards.
    EXPECT_EQ(pref(prefs::FreeCash), 1);
    EXPECT_EQ(prefText(prefs::IsFreeCash), "Yes");
    ASSERT_FALSE(adCalls.empty());
    EXPECT_EQ(adCalls.back(), "show-rewarded");
    // Runs just past the length of the ad, after which 20 + 100 = 120 must be both stored and on
    // the label.
    seconds(platform::AdMediation::ShowSeconds + 0.1);
    EXPECT_EQ(pref(prefs::TotalEarning), 120);
    EXPECT_EQ(component<platform::Text>("Canvas/Cash/EarningText")->text, "120 Xp's");
}

TEST_F(MainMenuTest, LinksOpenTheAddressesOfTheBuildSettings) {
    openAccepted();
    std::string ignored;
    // The space in the identifier shows that it is escaped, as %20, before it joins the address.
    // Merging after the scene has opened works because the setting is read at the click.
    engine->app().settings().mergeText(R"({ "appIdentifier": "com.quillmere.mud lark" })", ignored);
    ASSERT_TRUE(click("Canvas/Menu/RateUs"));
    ASSERT_TRUE(click("Canvas/Menu/MoreGames"));
    // This click only reopens the panel that holds the policy button. It adds no address, so four
    // clicks leave three entries.
    ASSERT_TRUE(click("Canvas/PrivacyBtn"));
    ASSERT_TRUE(click("Canvas/PrivacyPolicy/Panel/ReadPolicy"));
    EXPECT_EQ(urls, (std::vector<std::string>{
                        "https://play.google.com/store/apps/details?id=com.quillmere.mud%20lark",
                        "https://play.google.com/store/apps/developer?id=Quillmere",
                        "https://quillmere.example/mudlark/privacy"}));
}

TEST_F(MainMenuTest, AnEmptyAddressOpensNothing) {
    openAccepted();
    std::string ignored;
    engine->app().settings().mergeText(R"({ "developerPageUrl": "" })", ignored);
    platform::LogCapture log;
    ASSERT_TRUE(click("Canvas/Menu/MoreGames"));
    EXPECT_TRUE(urls.empty());
    // The log has to name the setting concerned.
    EXPECT_TRUE(log.contains("developerPageUrl"));
}

TEST_F(MainMenuTest, PlayAsksForTheMenuPlacementAndLeavesForTheGarage) {
    openAccepted();
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_TRUE(engine->app().neverSleep());
    // Forgets the calls made on opening, so the first one left is the interstitial asked for by
    // Play.
    adCalls.clear();
    ASSERT_TRUE(click("Canvas/Menu/Play"));
    EXPECT_TRUE(shown("Canvas/Loading"));
    ASSERT_FALSE(adCalls.empty());
    EXPECT_EQ(adCalls.front(), "show-interstitial");
    // Pressed between the click and the scene change, when the loading screen is already up.
    back();
    EXPECT_FALSE(shown(Exit)) << "the back key rests while the screen is leaving";
    EXPECT_TRUE(reaches("Vehicle Selection"));
}

TEST_F(MainMenuTest, MusicAndSoundCarriersFollowTheStore) {
    // Two different values, 1 and 3, both have to keep their carrier hidden.
    setPref(prefs::Music, 1);
    setPref(prefs::Sound, 3);
    openAccepted();
    EXPECT_FALSE(shown("MenuMusic"));
    EXPECT_FALSE(shown("MenuSound"));
}

}  // namespace
}  // namespace mudlark::testing
