// The ad-mediation stand-in: initialise once, rewarded videos on real time with their outcomes
// and network fallback, interstitial readiness, banners, and the `ad` events of each call.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdMediation.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace mudlark::platform {
namespace {

// Exercises the ad service on a bare engine, stepping it by hand at 60 frames a second so that a
// video's length can be checked to the frame. Calls go in through the service, and results come
// back by three routes: its state queries, the callback given to a rewarded video, and the events
// it sends, which the fixture turns into lines of text. The service moves on only when the engine
// runs a frame, so nothing closes by itself between two calls.
constexpr double Frame = 1.0 / 60.0;

class AdMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine takes ownership of the service; the raw pointer stays usable because the
        // engine is a member of the same fixture.
        ads = &engine.addService(std::make_unique<AdMediation>(engine));
        engine.events().addListener([this](std::string_view event, const Events::Fields& f) {
            if (event != "ad")
                return;
            std::string line;
            // Joins the fields in the order they were sent, as in "call=show-banner position=top",
            // so the comparisons below also depend on field order.
            for (auto& [k, v] : f)
                line += (line.empty() ? "" : " ") + k + "=" + v.asString();
            events.push_back(line);
        });
        ads->initialise("app-key");
        // Initialising sends an event of its own, which is dropped here so that a test's list
        // starts with its own calls.
        events.clear();
    }

    void run(double seconds) {
        // Rounds to the nearest frame, because the division may land just under a whole number:
        // 4.9 s must give 294 frames, and truncating could give 293.
        for (int i = 0, n = int(std::lround(seconds / Frame)); i < n; ++i)
            engine.frame(Frame);
    }

    // Shows a rewarded video and records how it closed.
    void showRewarded(AdNetwork network) {
        // Empties the result before asking, since the callback may run inside the call below;
        // clearing afterwards would lose that answer.
        closed.reset();
        ads->showRewardedVideo(network, [this](bool completed) { closed = completed; });
    }

    Engine engine;
    AdMediation* ads = nullptr;
    std::vector<std::string> events;
    // Empty means the callback has not run, which differs from a callback that reported false.
    std::optional<bool> closed;
};

TEST_F(AdMediationTest, SecondInitialiseDoesNothing) {
    Engine fresh;
    auto& a = fresh.addService(std::make_unique<AdMediation>(fresh));
    int initialises = 0;
    fresh.events().addListener([&](std::string_view, const Events::Fields& f) {
        // The size is tested first, so f[0] is read only when it exists; the comparison then adds
        // 0 or 1.
        initialises += f.size() == 1 && f[0].second.asString() == "initialise";
    });
    a.initialise("first");
    a.initialise("second");
    EXPECT_EQ(initialises, 1);
    EXPECT_EQ(a.appKey(), "first");
}

TEST_F(AdMediationTest, RewardedVideoEndsAfterFiveRealSecondsEvenWhenTheGameIsFrozen) {
    struct Case {
        RewardedOutcome outcome;
        bool completed;
        const char* event;
    };
    for (Case c : {Case{RewardedOutcome::Complete, true, "complete"},
                   Case{RewardedOutcome::Skip, false, "skip"}}) {
        SCOPED_TRACE(c.event);
        events.clear();
        ads->setRewardedOutcome(c.outcome);
        // With the scale at 0 no game time passes, so the countdown must use real time: 294 frames
        // leave 0.1 s, and 6 more close the video.
        engine.time().setTimeScale(0);
        showRewarded(AdNetwork::AdMob);
        EXPECT_EQ(events, std::vector<std::string>{
                              std::string("call=show-rewarded network=admob outcome=") + c.event});
        EXPECT_TRUE(ads->rewardedShowing());
        run(4.9);
        EXPECT_FALSE(closed.has_value());
        EXPECT_NEAR(ads->rewardedSecondsLeft(), 0.1, 1e-6);
        run(0.1);
        ASSERT_TRUE(closed.has_value());
        EXPECT_EQ(*closed, c.completed);
        EXPECT_FALSE(ads->rewardedShowing());
    }
}

TEST_F(AdMediationTest, RewardedFallsBackToTheOtherNetwork) {
    ads->setRewardedAvailable(AdNetwork::AdMob, false);
    showRewarded(AdNetwork::AdMob);
    EXPECT_EQ(ads->rewardedNetwork(), AdNetwork::Engine);
    run(5);
    EXPECT_EQ(closed, true);

    ads->setRewardedAvailable(AdNetwork::AdMob, true);
    ads->setRewardedAvailable(AdNetwork::Engine, false);
    showRewarded(AdNetwork::Engine);
    EXPECT_EQ(ads->rewardedNetwork(), AdNetwork::AdMob);
    // The event names the network that served the video, not the one asked for: the first request
    // was for AdMob and is logged as engine.
    EXPECT_EQ(events,
              (std::vector<std::string>{"call=show-rewarded network=engine outcome=complete",
                                        "call=show-rewarded network=admob outcome=complete"}));
}

TEST_F(AdMediationTest, NoVideoReadyCallsBackFalseAtOnce) {
    ads->setRewardedOutcome(RewardedOutcome::None);
    showRewarded(AdNetwork::Engine);
    // An empty optional is not equal to false, so this also proves that the callback ran, and
    // before any frame did.
    EXPECT_EQ(closed, false);
    EXPECT_FALSE(ads->rewardedShowing());
    EXPECT_EQ(events, std::vector<std::string>{"call=show-rewarded network=engine outcome=none"});

    // Neither network has one: the same.
    ads->setRewardedOutcome(RewardedOutcome::Complete);
    ads->setRewardedAvailable(AdNetwork::AdMob, false);
    ads->setRewardedAvailable(AdNetwork::Engine, false);
    showRewarded(AdNetwork::AdMob);
    EXPECT_EQ(closed, false);
}

TEST_F(AdMediationTest, SecondVideoWhileOneIsUpIsRefusedAndTheFirstStillPays) {
    showRewarded(AdNetwork::AdMob);
    // Starts as true so that the false below can only come from the refusal, which arrives within
    // the call.
    bool second = true;
    ads->showRewardedVideo(AdNetwork::AdMob, [&](bool c) { second = c; });
    EXPECT_FALSE(second);
    run(5);
    EXPECT_EQ(closed, true);
}

TEST_F(AdMediationTest, ClosingAVideoEarlySkipsIt) {
    showRewarded(AdNetwork::AdMob);
    run(2);
    ads->closeRewarded();
    EXPECT_EQ(closed, false);
    // Runs past the time the video would have ended by itself, to show that no late completion
    // turns the result to true.
    run(5);
    EXPECT_EQ(closed, false);  // called once only
}

TEST_F(AdMediationTest, CallbackMayAskForTheNextVideo) {
    int completions = 0;
    // Held in a named std::function so that the lambda can pass itself on by reference. The second
    // request is made from inside the first video's callback, so the service must already count
    // the first as closed; otherwise the request would be refused and the count would not reach 2.
    std::function<void(bool)> again = [&](bool completed) {
        completions += completed;
        if (completions < 2)
            ads->showRewardedVideo(AdNetwork::AdMob, again);
    };
    ads->showRewardedVideo(AdNetwork::AdMob, again);
    // Two videos of 5 s fill this time exactly, so the second must start as soon as the first
    // ends.
    run(10);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(ads->rewardedShowing());
}

TEST_F(AdMediationTest, InterstitialShowsOnlyWhenReady) {
    EXPECT_TRUE(ads->isInterstitialReady());
    ads->showInterstitial();
    EXPECT_TRUE(ads->interstitialShowing());
    EXPECT_FALSE(ads->isInterstitialReady());
    run(5);
    EXPECT_FALSE(ads->interstitialShowing());
    // The second request is made while nothing is ready: it shows no ad but still sends an event,
    // with an outcome in place of a network.
    ads->setInterstitialReady(false);
    ads->showInterstitial();
    EXPECT_FALSE(ads->interstitialShowing());
    EXPECT_EQ(events, (std::vector<std::string>{"call=show-interstitial network=admob",
                                                "call=show-interstitial outcome=none"}));
}

// As on a phone, a full-screen ad covers the game: no scaled time passes and no input reaches
// it until the ad closes, however it closes; the game's own time scale is kept.
TEST_F(AdMediationTest, FullScreenAdPausesTheGameUntilItCloses) {
    struct Case {
        const char* name;
        bool rewarded;
        bool closedEarly;  // after 2 s, else it runs its 5 s out
    };
    const Case cases[] = {{"interstitial runs out", false, false},
                          {"interstitial closed", false, true},
                          {"video runs out", true, false},
                          {"video closed", true, true}};
    Input& input = engine.input();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scale other than 1 reveals whether the ad overwrites it; a pause made by setting the
        // scale to 0 would fail the check at the end.
        engine.time().setTimeScale(0.2f);
        input.queueKeyDown(Key::W);
        engine.frame(Frame);
        ASSERT_TRUE(input.keyHeld(Key::W));

        if (c.rewarded)
            showRewarded(AdNetwork::AdMob);
        else
            ads->showInterstitial();
        engine.frame(Frame);
        EXPECT_TRUE(input.keyUp(Key::W)) << "the held key goes up under the ad";
        EXPECT_FALSE(input.keyHeld(Key::W));
        // Taken with the ad already up, so the exact comparison after it closes allows for no
        // scaled time at all, the closing frame included.
        const double covered = engine.time().time();
        input.queueKeyDown(Key::N);
        input.queueKeyUp(Key::N);
        input.queuePointer({PointerEvent::Kind::Down, {10, 10}});
        engine.frame(Frame);
        EXPECT_FALSE(input.keyDown(Key::N));
        EXPECT_TRUE(input.pointerEvents().empty());
        if (c.closedEarly) {
            run(2);
            c.rewarded ? ads->closeRewarded() : ads->closeInterstitial();
        } else {
            // Two frames have already run under the ad, so of the 300 in 5 s this runs the
            // remaining 298.
            run(AdMediation::ShowSeconds - 2 * Frame);  // it closes at this run's last frame
        }
        EXPECT_FALSE(ads->fullScreenShowing());
        EXPECT_DOUBLE_EQ(engine.time().time(), covered) << "no scaled time passed under the ad";
        EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.2f);

        engine.frame(Frame);
        EXPECT_NEAR(engine.time().time() - covered, Frame * 0.2, 1e-9) << "the game runs again";
        EXPECT_NEAR(engine.time().deltaTime(), Frame * 0.2, 1e-6);
        // W was never released by the test, so the press seen here comes from the key still being
        // down, not from a new queued event.
        EXPECT_TRUE(input.keyDown(Key::W)) << "a key still held is seen again";
        EXPECT_TRUE(input.keyHeld(Key::W));
        // Releases W so that the next case starts with the key up and its own press counts.
        input.queueKeyUp(Key::W);
        engine.frame(Frame);
    }
}

TEST_F(AdMediationTest, BannerShowsAtAnEdgeAndHides) {
    ads->showBanner(BannerPosition::Top);
    EXPECT_TRUE(ads->bannerVisible());
    EXPECT_EQ(ads->bannerPosition(), BannerPosition::Top);
    ads->showBanner(BannerPosition::Bottom, BannerSize::Smart);
    EXPECT_EQ(ads->bannerPosition(), BannerPosition::Bottom);
    ads->hideBanner();
    EXPECT_FALSE(ads->bannerVisible());
    EXPECT_EQ(events,
              (std::vector<std::string>{"call=show-banner position=top",
                                        "call=show-banner position=bottom", "call=hide-banner"}));
}

TEST_F(AdMediationTest, WithTheStandInsOffNoFullScreenAdFillsAndNoBannerShows) {
    // Set after initialising, with both networks at their default availability, so the refusals
    // below come from this switch alone.
    ads->setStandIns(StandInAds::Off);
    EXPECT_FALSE(ads->isInterstitialReady());
    ads->showInterstitial();
    EXPECT_FALSE(ads->interstitialShowing());
    showRewarded(AdNetwork::AdMob);
    EXPECT_EQ(closed, false);
    EXPECT_FALSE(ads->rewardedShowing());
    ads->showBanner(BannerPosition::Bottom);
    EXPECT_FALSE(ads->bannerVisible());
    // The game's asks are still seen on the event stream.
    EXPECT_EQ(events, (std::vector<std::string>{"call=show-interstitial outcome=none",
                                                "call=show-rewarded network=admob outcome=none",
                                                "call=show-banner position=bottom"}));
}

TEST(AdMediationNames, RoundTrip) {
    EXPECT_EQ(adNetworkFromName("admob"), AdNetwork::AdMob);
    EXPECT_EQ(adNetworkFromName("engine"), AdNetwork::Engine);
    EXPECT_EQ(adNetworkFromName("ironsource"), std::nullopt);
    // Each outcome goes to its name and back, so a name changed on one side only fails here.
    for (auto o : {RewardedOutcome::Complete, RewardedOutcome::Skip, RewardedOutcome::None})
        EXPECT_EQ(rewardedOutcomeFromName(rewardedOutcomeName(o)), o);
    EXPECT_EQ(rewardedOutcomeFromName("later"), std::nullopt);
    EXPECT_EQ(standInAdsFromName("test"), StandInAds::Test);
    EXPECT_EQ(standInAdsFromName("off"), StandInAds::Off);
    // Names are matched by exact case: "off" is known and "Off" is not.
    EXPECT_EQ(standInAdsFromName("Off"), std::nullopt);
}

TEST(AdMediationUninitialised, ServesButWarnsOnce) {
    Engine engine;
    auto& ads = engine.addService(std::make_unique<AdMediation>(engine));
    // Has to exist before the first call, or the warning would be missed. Two calls follow and one
    // line is expected, naming the first of them.
    LogCapture capture;
    ads.showBanner(BannerPosition::Bottom);
    ads.showInterstitial();
    EXPECT_TRUE(ads.bannerVisible());
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "ads: [show-banner] asked before initialise"));
}

}  // namespace
}  // namespace mudlark::platform
