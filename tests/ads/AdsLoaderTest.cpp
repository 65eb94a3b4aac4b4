// The ad front: what each placement asks the mediation package for, per-placement alternation,
// banners, the platform check, the free-cash reward, and the first ad front surviving scene
// changes while later copies remove themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdIds.h"
#include "ads/AdsLoader.h"
#include "ads/EngineAds.h"
#include "ads/GoogleMobileAdsDemoScript.h"
#include "ads/OnRewardedComplete.h"
#include "platform/ads/AdMediation.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "support/TestEngine.h"

namespace mudlark {
namespace {

using platform::AdMediation;
using platform::PlatformKind;
using platform::RewardedOutcome;

// The ad front, the payer and the identifiers share one object, so a duplicate that removes its
// object takes all three along.
const char* const FrontScene = R"({ "name": "Front", "objects": [
    { "name": "AdFront", "components": [ { "type": "AdsLoader" }, { "type": "OnRewardedComplete" },
                                         { "type": "AdIds" } ] } ] })";
// Repeats the ad front object and adds a payer on an object of its own, which shows that a surplus
// payer removes itself without the help of a surplus ad front.
const char* const OtherScene = R"({ "name": "Other", "objects": [
    { "name": "AdFront", "components": [ { "type": "AdsLoader" }, { "type": "OnRewardedComplete" },
                                         { "type": "AdIds" } ] },
    { "name": "Payer", "components": [ { "type": "OnRewardedComplete" } ] } ] })";
// Holds no ad component, so an ad front that answers here must have been carried over from an
// earlier scene.
const char* const PlainScene = R"({ "name": "Plain", "objects": [ { "name": "Nothing" } ] })";

// Each test starts with the "Front" scene loaded, one frame run and an empty event list. Tests
// press the ad front's methods and compare the recorded events, the counters and the stored
// preferences.
class AdsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = testing::makeEngine(
            {{"Front", FrontScene}, {"Other", OtherScene}, {"Plain", PlainScene}});
        // The service is added before the scene loads, so that it is there when the ad front
        // starts and initialises it.
        mediation = &engine->addService(std::make_unique<AdMediation>(*engine));
        engine->events().addListener(
            [this](std::string_view event, const platform::Events::Fields& fields) {
                if (event != "ad")
                    return;
                std::string line;
                // Joins the field values with single spaces and drops the keys, so an event reads
                // like "show-rewarded admob complete".
                for (auto& [key, value] : fields)
                    line += (line.empty() ? "" : " ") + value.asString();
                ads.push_back(line);
            });
        ASSERT_TRUE(engine->loadSceneNow("Front"));
        testing::runFrames(*engine, 1);
        front = AdsLoader::instance.get();
        ASSERT_NE(front, nullptr);
        // Events recorded during start-up are dropped, so a test sees only what its own calls
        // cause.
        ads.clear();
    }

    int pref(const char* key) { return engine->prefs().getInt(key); }
    // Runs long enough for a stand-in video on screen to close.
    void finishVideo() { testing::runSeconds(*engine, AdMediation::ShowSeconds + 0.1); }
    // Each object adds 1 when it holds an AdsLoader and 0 otherwise, so the result counts objects
    // across the whole engine, not just those of the newest scene.
    int adFrontCount() {
        int n = 0;
        engine->forEachObject(
            [&](platform::GameObject& o) { n += o.getComponent<AdsLoader>() != nullptr; });
        return n;
    }

    std::unique_ptr<platform::Engine> engine;
    // Both raw pointers are borrowed: the engine holds the service and the component, so neither
    // may be used after the engine is gone.
    AdMediation* mediation = nullptr;
    AdsLoader* front = nullptr;
    std::vector<std::string> ads;
};

// Pairs a placement with the counter it should move. The member pointer lets one loop read and
// write that counter through front->*(p.counter) for every row.
struct Placement {
    const char* name;
    void (*press)(AdsLoader&);
    int AdsLoader::*counter;
};

// These placements alternate between two ad calls, and the counter decides which of them the next
// press makes.
const Placement InterstitialPlacements[] = {
    {"MainMenu_Ads", [](AdsLoader& a) { a.MainMenu_Ads(); }, &AdsLoader::mainMenuCounter},
    {"PauseMenuAds", [](AdsLoader& a) { a.PauseMenuAds(); }, &AdsLoader::pauseCounter},
    {"Pause_HomeAds", [](AdsLoader& a) { a.Pause_HomeAds(); }, &AdsLoader::pauseHomeCounter},
    {"GameOver_HomeAds", [](AdsLoader& a) { a.GameOver_HomeAds(); }, &AdsLoader::GOhomeCounter},
    {"GameOver_NextAds", [](AdsLoader& a) { a.GameOver_NextAds(); }, &AdsLoader::GONextCounter},
};
// These placements ask for a rewarded video on every press; their counter toggles but does not
// change the request.
const Placement RestartPlacements[] = {
    {"Pause_RestartAds", [](AdsLoader& a) { a.Pause_RestartAds(); },
     &AdsLoader::pauseRestartCounter},
    {"GameOver_RestartAds", [](AdsLoader& a) { a.GameOver_RestartAds(); },
     &AdsLoader::GOrestartCounter},
};

// Used to check that a press leaves the other counters alone. A counter that is not listed here
// escapes that check.
int AdsLoader::*const AllCounters[] = {
    &AdsLoader::mainMenuCounter,  &AdsLoader::pauseCounter,  &AdsLoader::pauseRestartCounter,
    &AdsLoader::pauseHomeCounter, &AdsLoader::GOhomeCounter, &AdsLoader::GONextCounter,
    &AdsLoader::GOrestartCounter};

TEST_F(AdsLoaderTest, FirstFrameZeroesCountersAndKeepsTheScreenAwake) {
    for (int AdsLoader::*c : AllCounters)
        EXPECT_EQ(front->*c, 0);
    EXPECT_TRUE(engine->app().neverSleep());
    EXPECT_TRUE(mediation->initialised());
}

// The counter starts at 0, so press 1 asks AdMob and sets it to 1, press 2 takes the engine
// network path and sets it back to 0, and press 3 repeats press 1.
TEST_F(AdsLoaderTest, InterstitialPlacementsAlternateOnTheirOwnCounterOnly) {
    for (PlatformKind platform : {PlatformKind::Desktop, PlatformKind::Android}) {
        engine->app().setPlatform(platform);
        const bool phone = platform == PlatformKind::Android;
        for (const Placement& p : InterstitialPlacements) {
            SCOPED_TRACE(std::string(p.name) + (phone ? " on android" : " on desktop"));
            // Every other counter at 1, this one at 0: presses here must move this one only.
            for (int AdsLoader::*c : AllCounters)
                front->*c = 1;
            front->*(p.counter) = 0;
            // Presses 1 and 3 go through ShowAdmob_Onnly, press 2 through ShowOblix_VideoAd.
            const int expected[] = {1, 0, 1};
            for (int press = 0; press < 3; ++press) {
                ads.clear();
                p.press(*front);
                // Leaves no interstitial open for the next press. After the second desktop press
                // there is none to close.
                mediation->closeInterstitial();
                EXPECT_EQ(front->*(p.counter), expected[press]) << "press " << press + 1;
                // Index 1 is the second press, the one that asks for nothing on desktop. On
                // Android both paths record the same event text, so there only the counter reveals
                // the alternation.
                const bool asks = press != 1 || phone;
                EXPECT_EQ(ads, asks ? std::vector<std::string>{"show-interstitial admob"}
                                    : std::vector<std::string>{})
                    << "press " << press + 1;
            }
            // Three presses are an odd number, so a counter wrongly toggled along with each press
            // would end at 0 and not return to its starting 1.
            for (int AdsLoader::*c : AllCounters)
                if (c != p.counter) {
                    EXPECT_EQ(front->*c, 1) << "another placement's counter moved";
                }
        }
    }
}

TEST_F(AdsLoaderTest, RestartPlacementsAlwaysShowAnAdmobVideoAndToggleTheirCounter) {
    for (const Placement& p : RestartPlacements) {
        SCOPED_TRACE(p.name);
        for (int press = 0; press < 3; ++press) {
            ads.clear();
            // Set again before each press, so the "No" checked below must have been written by
            // this press and not by an earlier one.
            engine->prefs().setString(prefs::IsFreeCash, prefvalues::Yes);
            p.press(*front);
            EXPECT_EQ(ads, std::vector<std::string>{"show-rewarded admob complete"});
            // The counter runs 1, 0, 1 over the three presses, starting from the 0 of the first
            // frame.
            EXPECT_EQ(front->*(p.counter), press % 2 == 0 ? 1 : 0);
            EXPECT_EQ(engine->prefs().getString(prefs::IsFreeCash), prefvalues::No);
            // A press made while a video is still up would get no video of its own, so each one is
            // closed before the next turn.
            finishVideo();
        }
    }
    // None of these interstitial counters has left 0, so restart presses do not disturb the
    // alternation of other placements.
    EXPECT_EQ(front->mainMenuCounter + front->pauseCounter + front->GONextCounter, 0);
}

// The first half relies on the test engine not being a phone by default. On Android the
// interstitial is recorded under AdMob, while the rewarded video is recorded under the engine
// network.
TEST_F(AdsLoaderTest, EngineNetworkCallsAskOnlyOnAPhone) {
    front->ShowOblix_VideoAd();
    front->ShowOblix_RewardedVideo();
    EXPECT_TRUE(ads.empty());

    engine->app().setPlatform(PlatformKind::Android);
    front->ShowOblix_VideoAd();
    front->ShowOblix_RewardedVideo();
    EXPECT_EQ(ads, (std::vector<std::string>{"show-interstitial admob",
                                             "show-rewarded engine complete"}));
}

TEST_F(AdsLoaderTest, BannerOperations) {
    // The corner variants come down to plain top or bottom. A null event means that the call must
    // record nothing, as for the centre position.
    const std::pair<void (*)(AdsLoader&), const char*> cases[] = {
        {[](AdsLoader& a) { a.ShowBanner(); }, "show-banner top"},
        {[](AdsLoader& a) { a.ShowBanner_Top(); }, "show-banner top"},
        {[](AdsLoader& a) { a.ShowBanner_TopLeft(); }, "show-banner top"},
        {[](AdsLoader& a) { a.ShowBanner_TopRight(); }, "show-banner top"},
        {[](AdsLoader& a) { a.ShowBanner_Bottom(); }, "show-banner bottom"},
        {[](AdsLoader& a) { a.ShowBanner_BottomLeft(); }, "show-banner bottom"},
        {[](AdsLoader& a) { a.ShowBanner_BottomRight(); }, "show-banner bottom"},
        {[](AdsLoader& a) { a.ShowBanner_Center(); }, nullptr},
        {[](AdsLoader& a) { a.HideBanner(); }, "hide-banner"},
        {[](AdsLoader& a) { a.DestroyBanners(); }, "hide-banner"},
    };
    for (auto& [op, event] : cases) {
        ads.clear();
        op(*front);
        EXPECT_EQ(ads, event ? std::vector<std::string>{event} : std::vector<std::string>{});
    }
}

// The press only marks the reward as pending; the cash arrives when the video closes. Two presses
// with one video therefore take the balance from 250 to 350, not 450.
TEST_F(AdsLoaderTest, WatchedFreeCashPaysOneHundredOnce) {
    engine->prefs().setInt(prefs::TotalEarning, 250);
    front->FreeCash();
    EXPECT_EQ(pref(prefs::FreeCash), 1);
    EXPECT_EQ(engine->prefs().getString(prefs::IsFreeCash), prefvalues::Yes);
    EXPECT_EQ(ads, std::vector<std::string>{"show-rewarded admob complete"});
    // A second press while the video is up gets no video of its own and pays nothing.
    front->FreeCash();
    EXPECT_EQ(pref(prefs::TotalEarning), 250);
    finishVideo();
    EXPECT_EQ(pref(prefs::TotalEarning), 350);
    // The payment clears the flag, and that is what stops the later video from paying again.
    EXPECT_EQ(pref(prefs::FreeCash), 0);
    // A later completed video with nothing pending pays nothing.
    front->ShowAdmob_Rewarded();
    finishVideo();
    EXPECT_EQ(pref(prefs::TotalEarning), 350);
}

// A reward stays pending through a skipped video and through one that never came. It is then paid
// by a completed video from a different placement.
TEST_F(AdsLoaderTest, SkippedFreeCashStaysPendingUntilTheNextCompletedVideo) {
    mediation->setRewardedOutcome(RewardedOutcome::Skip);
    front->FreeCash();
    finishVideo();
    EXPECT_EQ(pref(prefs::FreeCash), 1);
    // The balance has not been written yet in this test, so it reads as 0.
    EXPECT_EQ(pref(prefs::TotalEarning), 0);

    mediation->setRewardedOutcome(RewardedOutcome::None);
    front->GameOver_RestartAds();  // no video anywhere: closes at once, not watched
    EXPECT_EQ(pref(prefs::FreeCash), 1);

    mediation->setRewardedOutcome(RewardedOutcome::Complete);
    // This press also sets IsFreeCash to "No", yet the reward is still paid when the video closes:
    // payment depends on the integer key FreeCash, not on that string.
    front->Pause_RestartAds();
    finishVideo();
    EXPECT_EQ(pref(prefs::TotalEarning), 100);
    EXPECT_EQ(pref(prefs::FreeCash), 0);
}

// Calls the payer directly, without a video, to check its own conditions. With nothing pending the
// first call must leave the balance at 0.
TEST_F(AdsLoaderTest, GiveRewardPaysOnlyAPendingRewardAndNeverWrapsTheBalance) {
    OnRewardedComplete* payer = OnRewardedComplete::instance.get();
    ASSERT_NE(payer, nullptr);
    payer->GiveReward();
    EXPECT_EQ(pref(prefs::TotalEarning), 0);

    engine->prefs().setInt(prefs::FreeCash, 1);
    // Adding 100 here would pass INT_MAX by 60, so the balance must stop at INT_MAX. The flag is
    // cleared even though only 40 of the reward fits.
    engine->prefs().setInt(prefs::TotalEarning, INT_MAX - 40);
    payer->GiveReward();
    EXPECT_EQ(pref(prefs::TotalEarning), INT_MAX);
    EXPECT_EQ(pref(prefs::FreeCash), 0);

    // A video that was not watched is reported twice, first with nothing pending and then with a
    // reward pending. The second report must not use that reward up.
    front->OnRewardedVideoComplete(false);
    engine->prefs().setInt(prefs::FreeCash, 1);
    front->OnRewardedVideoComplete(false);
    EXPECT_EQ(pref(prefs::FreeCash), 1);
}

TEST_F(AdsLoaderTest, FirstAdFrontSurvivesAndLaterCopiesRemoveThemselves) {
    // Moves the counter to 1, so the surviving ad front can be told from a fresh copy, whose
    // counter would be 0.
    front->MainMenu_Ads();
    OnRewardedComplete* payer = OnRewardedComplete::instance.get();
    AdIds* ids = AdIds::_instance.get();

    ASSERT_TRUE(engine->loadSceneNow("Other"));
    // The copies get two frames to remove themselves before the objects are counted.
    testing::runFrames(*engine, 2);
    EXPECT_EQ(AdsLoader::instance.get(), front);
    EXPECT_EQ(OnRewardedComplete::instance.get(), payer);
    EXPECT_EQ(AdIds::_instance.get(), ids);
    EXPECT_EQ(adFrontCount(), 1);
    EXPECT_EQ(front->mainMenuCounter, 1) << "the surviving ad front keeps its counters";
    EXPECT_EQ(engine->findByPath("Payer"), nullptr) << "a second payer removes its object";

    // The ad front still answers in a scene that holds none.
    ASSERT_TRUE(engine->loadSceneNow("Plain"));
    testing::runFrames(*engine, 1);
    ads.clear();
    front->MainMenu_Ads();
    EXPECT_TRUE(ads.empty()) << "second press: ShowOblix_VideoAd, nothing on desktop";
    // The empty event list alone would also fit a press that did nothing. The counter going from 1
    // back to 0 proves that the press was handled.
    EXPECT_EQ(front->mainMenuCounter, 0);
}

// A payer without an ad front beside it goes away with its scene and leaves the slot free. The
// payer of the next scene can then claim it, where a slot still held would make it remove its
// object.
TEST(OnRewardedCompleteSlot, ClaimedAgainOnceItsHolderHasGoneWithItsScene) {
    const char* withPayer = R"({ "name": "A", "objects": [
        { "name": "Payer", "components": [ { "type": "OnRewardedComplete" } ] } ] })";
    const char* withPayerToo = R"({ "name": "B", "objects": [
        { "name": "Payer", "components": [ { "type": "OnRewardedComplete" } ] } ] })";
    auto engine = testing::makeEngine({{"A", withPayer}, {"B", withPayerToo}});
    ASSERT_TRUE(engine->loadSceneNow("A"));
    OnRewardedComplete* first = OnRewardedComplete::instance.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine->loadSceneNow("B"));
    testing::runFrames(*engine, 1);
    // Comparing this with first would prove nothing, because a new component may be placed at the
    // address of the old one.
    OnRewardedComplete* second = OnRewardedComplete::instance.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(engine->findByPath("Payer"), nullptr) << "the new payer keeps its object";
}

// The settings are merged before the scene loads, and no frame is run before the checks, so the
// identifiers must be in place as soon as the load returns. AdmobAppId has both a scene value and
// a setting, and the setting wins.
TEST(AdIdsSettings, IdentifiersComeFromTheBuildSettings) {
    auto engine = testing::makeEngine({{"Ids", R"({ "name": "Ids", "objects": [
        { "name": "Ids", "components": [ { "type": "AdIds",
          "fields": { "ironSourceID": "from-scene", "AdmobAppId": "from-scene" } } ] } ] })"}});
    std::string error;
    ASSERT_TRUE(engine->app().settings().mergeText(
        R"({ "ads": { "admobAppId": "ca-app-1", "admobBannerId": "b", "admobInterstitialId": "i",
                      "admobRewardedVideoId": "r", "engineAdId": "e" } })",
        error))
        << error;
    ASSERT_TRUE(engine->loadSceneNow("Ids"));
    AdIds* ids = AdIds::_instance.get();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->AdmobAppId, "ca-app-1");
    EXPECT_EQ(ids->AdmobBannerId, "b");
    EXPECT_EQ(ids->AdmobInterstitialId, "i");
    EXPECT_EQ(ids->AdmobRewardedVideoId, "r");
    // The setting engineAdId feeds the field OblixAdId; the two names differ.
    EXPECT_EQ(ids->OblixAdId, "e");
    EXPECT_EQ(ids->ironSourceID, "from-scene") << "no setting: the scene's value stays";
}

// Reuses the fixture under a second suite name. The tests written for AdsLoaderTest are not run
// again for it.
class DirectAdComponentsTest : public AdsLoaderTest {};

TEST_F(DirectAdComponentsTest, AdmobVideoWhenLoadedElseTheEngineNetworkFallback) {
    engine->app().setPlatform(PlatformKind::Android);
    platform::GameObject* o = engine->createObject("Direct");
    auto* admob = o->addComponent<GoogleMobileAdsDemoScript>();
    // The new component gets a frame to start before it is used.
    testing::runFrames(*engine, 1);
    ASSERT_EQ(GoogleMobileAdsDemoScript::instance.get(), admob);

    // The flag is set by hand because no FreeCash press comes before this video; without it the
    // completed video would pay nothing.
    engine->prefs().setInt(prefs::FreeCash, 1);
    ads.clear();
    admob->ShowRewardBasedVideo();
    EXPECT_EQ(ads, std::vector<std::string>{"show-rewarded admob complete"});
    finishVideo();
    EXPECT_EQ(pref(prefs::TotalEarning), 100);

    // Nothing loaded: requests one, falls back to the engine network and says so.
    std::vector<std::string> lines;
    // The sink writes to a local vector by reference, so it has to be removed before that vector
    // goes out of scope.
    int sink = platform::log::addSink([&](const platform::LogLine& l) { lines.push_back(l.text); });
    mediation->setRewardedOutcome(RewardedOutcome::None);
    admob->ShowRewardBasedVideo();  // the last request found a video: shows (none comes)
    // Drops the event of the call that used up the loaded video, so the list below holds only the
    // fallback's request.
    ads.clear();
    admob->ShowRewardBasedVideo();
    platform::log::removeSink(sink);
    EXPECT_EQ(ads, std::vector<std::string>{"show-rewarded engine none"});
    EXPECT_NE(std::find(lines.begin(), lines.end(), GoogleMobileAdsDemoScript::NotReadyMessage),
              lines.end());
}

// Both components are added before a frame runs. The first one keeps the slot, and the second
// takes its whole object with it.
TEST_F(DirectAdComponentsTest, SecondAdmobComponentRemovesItsObject) {
    platform::GameObject* a = engine->createObject("First");
    auto* first = a->addComponent<GoogleMobileAdsDemoScript>();
    platform::GameObject* b = engine->createObject("Second");
    b->addComponent<GoogleMobileAdsDemoScript>();
    testing::runFrames(*engine, 2);
    EXPECT_EQ(GoogleMobileAdsDemoScript::instance.get(), first);
    EXPECT_EQ(engine->find("Second"), nullptr);
    EXPECT_NE(engine->find("First"), nullptr);
}

// The platform is left at its default, where the ad front's ShowOblix_RewardedVideo asks for
// nothing. EngineAds called directly still makes its request, so the phone check is not part of
// it.
TEST_F(DirectAdComponentsTest, EngineVideoWithoutHandlerPaysThePendingReward) {
    auto* engineAds = engine->createObject("EngineAds")->addComponent<EngineAds>();
    engine->prefs().setInt(prefs::FreeCash, 1);
    engineAds->ShowVideo();
    EXPECT_EQ(ads, std::vector<std::string>{"show-rewarded engine complete"});
    finishVideo();
    EXPECT_EQ(pref(prefs::TotalEarning), 100);

    // Pending again, so a payment made in spite of the handler would show as 200.
    engine->prefs().setInt(prefs::FreeCash, 1);
    bool heard = false;
    // The handler writes to a local by reference, so the video has to finish inside this test.
    engineAds->ShowVideo([&](bool completed) { heard = completed; });
    finishVideo();
    EXPECT_TRUE(heard);
    EXPECT_EQ(pref(prefs::TotalEarning), 100) << "a handler replaces the reward";
}

}  // namespace
}  // namespace mudlark
