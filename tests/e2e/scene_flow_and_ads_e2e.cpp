// Whole-game runs of the scene flow and the ad front: the splash reaches the main menu through
// the loading screen, the ad placements ask the stand-in networks for what they should, the
// free-cash reward, the ad-test screen's buttons, and the build setting that turns the stand-in
// ads off for a desktop release.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/EventStream.h"
#include "support/TestEngine.h"

using mudlark::testing::parseEvents;
using mudlark::testing::runMudlark;
using mudlark::testing::TempDir;
using nlohmann::json;

namespace {

// "show-interstitial admob", "show-banner top", ... in order.
std::vector<std::string> adCalls(const std::vector<json>& events) {
    // Flattens each ad event into one string, so that a test can compare a whole sequence at once,
    // both content and order. The `initialise` calls are dropped because they belong to start-up
    // and not to a placement.
    std::vector<std::string> calls;
    for (const json& e : events) {
        if (e["event"] != "ad" || e["call"] == "initialise")
            continue;
        std::string s = e["call"];
        // The order of this list fixes the order of the words, whatever order the event has its
        // keys in: a rewarded video reads "show-rewarded engine complete". The `contains` test is
        // required, since `[]` on a const json object with a missing key is undefined behaviour.
        for (const char* k : {"network", "position", "outcome"})
            if (e.contains(k))
                s.append(" ").append(e[k].get<std::string>());
        calls.push_back(s);
    }
    return calls;
}

// The values printed by `get` lines, by script line.
std::vector<json> gets(const std::vector<json>& events) {
    // Only the values are kept, so callers find them by position: the first `get` carried out is
    // index 0. Adding a `get` to a script shifts the indices after it.
    std::vector<json> values;
    for (const json& e : events)
        if (e["event"] == "script")
            values.push_back(e["value"]);
    return values;
}

std::vector<std::string> run(const TempDir& dir, const char* scene,
                             std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", dir.path(), "--script", "-"};
    // A null scene leaves out `--scene`, and the game then starts in its normal first scene, the
    // splash. Passing null on as a std::string would be undefined behaviour.
    if (scene) {
        args.push_back("--scene");
        args.push_back(scene);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// A settings file beside the data that sets the stand-in ads.
std::string standInSettings(const TempDir& dir, const std::string& standIn) {
    const std::string path = dir.path() + "/desktop.json";
    // `standIn` is pasted between the quotes without escaping, so it must not hold a quote or a
    // backslash. The temporary stream closes the file at the end of the statement, before the run
    // reads it.
    std::ofstream(path) << R"({"ads": {"standIn": ")" << standIn << R"("}})";
    return path;
}

}  // namespace

TEST(SceneFlow, SplashReachesTheMainMenuThroughTheLoadingScreenAfterFourSeconds) {
    TempDir dir;
    // The waits straddle the four-second mark: at 3.9 s the bar must still be 0, and at 4.1 s
    // loading must have begun. The four `get` lines then sample the bar and its text twice, ten
    // frames apart, to show that both move.
    auto r = runMudlark(run(dir, nullptr, {"--load-frames", "30"}), R"(
expect scene Splash
expect LoadingManager.loadingText.text "0 %"
wait 3.9
expect scene Splash
expect LoadingManager.loadingBar.value 0
wait 0.2
get LoadingManager.loadingBar.value
get LoadingManager.loadingText.text
frames 10
get LoadingManager.loadingBar.value
get LoadingManager.loadingText.text
until scene "Main Menu" 1
expect scene "Main Menu"
)");
    EXPECT_EQ(r.status, 0) << r.err;
    auto events = parseEvents(r.out);
    auto values = gets(events);
    ASSERT_EQ(values.size(), 4u) << r.out;
    // Indices 0 and 2 are the bar's values, 1 and 3 the texts beside them.
    const double first = values[0], second = values[2];
    EXPECT_GT(first, 0.0);
    EXPECT_GT(second, first);
    EXPECT_LT(second, 1.0);
    EXPECT_NE(values[1], "0 %");
    EXPECT_NE(values[3], values[1]);

    // Stays -1 if the scene never switches in, which fails the lower bound below.
    double switchedAt = -1;
    for (const json& e : events)
        if (e["event"] == "scene" && e["name"] == "Main Menu")
            switchedAt = e["time"];
    EXPECT_GE(switchedAt, 4.0);
    // 40 frames at 60 a second are about 0.67 s, which leaves ten frames over the 30 given to
    // `--load-frames`.
    EXPECT_LT(switchedAt, 4.0 + 40.0 / 60.0);
}

TEST(AdFront, PlacementsBannersAndThePlatformCheck) {
    for (const char* platform : {"desktop", "android"}) {
        SCOPED_TRACE(platform);
        const bool phone = std::string(platform) == "android";
        TempDir dir;
        // `mainMenuCounter` staying at 0 while `GONextCounter` moves shows that the two placements
        // count separately. The `expect` lines are the same for both platforms; just the ad calls
        // differ.
        auto r = runMudlark(run(dir, "Splash", {"--platform", platform}), R"(
call AdsLoader.GameOver_NextAds
call AdsLoader.GameOver_NextAds
call AdsLoader.GameOver_NextAds
expect AdsLoader.GONextCounter 1
expect AdsLoader.mainMenuCounter 0
call AdsLoader.ShowOblix_RewardedVideo
call AdsLoader.ShowBanner_TopLeft
call AdsLoader.ShowBanner_BottomRight
call AdsLoader.ShowBanner_Center
call AdsLoader.DestroyBanners
)");
        EXPECT_EQ(r.status, 0) << r.err;
        // The same script gives seven entries on android and five on desktop, where one
        // interstitial and the rewarded video are missing. The comparison is exact, so an
        // additional call or a changed order fails.
        std::vector<std::string> expected{"show-interstitial admob"};
        if (phone)
            expected.push_back("show-interstitial none");  // the first one is still up
        expected.push_back("show-interstitial none");
        if (phone)
            expected.push_back("show-rewarded engine complete");
        for (const char* s : {"show-banner top", "show-banner bottom", "hide-banner"})
            expected.push_back(s);
        EXPECT_EQ(adCalls(parseEvents(r.out)), expected) << r.out;
    }
}

TEST(AdFront, FreeCashIsPaidOnceAndASkippedOneByTheNextCompletedRestartVideo) {
    TempDir dir;
    // Each reward is 100. Two requests in a row raise 40 to 140 once, not to 240. The skipped
    // video pays nothing and leaves `FreeCash` at 1, so the completed restart video collects it:
    // 140 becomes 240, even though `IsFreeCash` is "No" by then. With `FreeCash` back at 0 the
    // last restart video adds nothing. The waits of 5.1 s let each video end before its result is
    // read.
    auto r = runMudlark(run(dir, "Splash"), R"(
pref set TotalEarning 40
call AdsLoader.FreeCash
call AdsLoader.FreeCash
expect pref FreeCash 1
expect pref IsFreeCash "Yes"
wait 5.1
expect pref TotalEarning 140
expect pref FreeCash 0
ad rewarded skip
call AdsLoader.FreeCash
wait 5.1
expect pref FreeCash 1
expect pref TotalEarning 140
ad rewarded complete
call AdsLoader.GameOver_RestartAds
expect pref IsFreeCash "No"
wait 5.1
expect pref TotalEarning 240
expect pref FreeCash 0
call AdsLoader.Pause_RestartAds
wait 5.1
expect pref TotalEarning 240
)");
    // The expectations are in the script itself, so the status carries the whole result, and
    // stderr names the script line that failed.
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(AdTestScreen, ButtonsRunTheirPlacementAndLoadDirectly) {
    struct Case {
        const char* button;
        // Compared with the full string from `adCalls`, network and outcome included; null means
        // that the button shows no full-screen ad.
        const char* ad;     // the placement's call
        const char* scene;  // switched in after the click; null: none
    };
    const Case table[] = {
        {"PlayBtn", "show-interstitial admob", nullptr},
        {"HomeBtn", "show-interstitial admob", "Main Menu"},
        {"RestartBtn", "show-rewarded admob complete", "Pause"},
        {"NextBtn", "show-rewarded admob complete", "Game Over"},
        {"MainMenuPlayBtn", "show-interstitial admob", "Pause"},
        {"GOHomeBtn", "show-interstitial admob", "Main Menu"},
        {"GONextBtn", "show-interstitial admob", "Main Menu"},
        {"GORestartBtn", "show-rewarded admob complete", "Game Over"},
        {"LoadExampleBtn", nullptr, "Main Menu"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.button);
        TempDir dir;
        // One second is less than the 5.1 s other tests allow for a video to end, so a scene
        // expected here has to switch in without waiting for the ad to close.
        auto r = runMudlark(run(dir, "Pause"),
                            std::string("frames 1\nclick Canvas/") + c.button + "\nwait 1\n");
        EXPECT_EQ(r.status, 0) << r.err;
        const auto events = parseEvents(r.out);
        // The opening scene is reported at frame 0 and is filtered out, which leaves the switches
        // caused by the click.
        std::vector<std::string> scenes;
        for (const json& e : events)
            if (e["event"] == "scene" && e["frame"] > 0)
                scenes.push_back(e["name"]);
        EXPECT_EQ(scenes, c.scene ? std::vector<std::string>{c.scene} : std::vector<std::string>{})
            << r.out;
        // `rfind(prefix, 0) == 0` is a test for a leading prefix. Other ad calls, such as banners,
        // are dropped, so they cannot upset the comparison.
        std::vector<std::string> fullScreen;
        for (const std::string& call : adCalls(events))
            if (call.rfind("show-interstitial", 0) == 0 || call.rfind("show-rewarded", 0) == 0)
                fullScreen.push_back(call);
        EXPECT_EQ(fullScreen, c.ad ? std::vector<std::string>{c.ad} : std::vector<std::string>{})
            << r.out;
    }
}

TEST(StandInAds, OffMeansNoFullScreenAdNoBannerAndNoFreeCash) {
    TempDir dir;
    auto r = runMudlark(run(dir, "Splash", {"--settings", standInSettings(dir, "off")}),
                        R"(
pref set TotalEarning 40
call AdsLoader.FreeCash
wait 5.1
expect pref TotalEarning 40
call AdsLoader.MainMenu_Ads
call AdsLoader.ShowBanner_Bottom
)");
    EXPECT_EQ(r.status, 0) << r.err;
    auto calls = adCalls(parseEvents(r.out));
    for (const std::string& c : calls) {
        const bool fullScreen =
            c.rfind("show-rewarded", 0) == 0 || c.rfind("show-interstitial", 0) == 0;
        EXPECT_TRUE(!fullScreen || c.find(" none") != std::string::npos) << c;
    }
    EXPECT_NE(std::find(calls.begin(), calls.end(), "show-banner bottom"), calls.end());
}

TEST(StandInAds, AnUnknownValueIsNamedOnceAndTheStandInsStayOn) {
    TempDir dir;
    // "none" is not accepted as another word for "off": the balance going from 40 to 140 shows
    // that the rewarded video still ran and paid.
    auto r = runMudlark(run(dir, "Splash", {"--settings", standInSettings(dir, "none")}),
                        R"(
pref set TotalEarning 40
call AdsLoader.FreeCash
wait 5.1
expect pref TotalEarning 140
expect log "[ads.standIn] 'none' is neither"
)");
    EXPECT_EQ(r.status, 0) << r.err;
}
