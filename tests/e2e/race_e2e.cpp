// Whole races through the headless runner: the demo's loop from the splash through a career race
// and back, and the driving bot on every career level of both driving scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/EventStream.h"
#include "support/TestEngine.h"

using mudlark::testing::parseEvents;
using mudlark::testing::runMudlark;
using mudlark::testing::TempDir;
using nlohmann::json;

namespace {

std::vector<std::string> scenes(const std::vector<json>& ev) {
    std::vector<std::string> out;
    for (auto& e : ev)
        if (e["event"] == "scene")
            out.push_back(e["name"]);
    return out;
}

// The values written under `key`, in order.
std::vector<json> writes(const std::vector<json>& ev, const std::string& key) {
    std::vector<json> out;
    for (auto& e : ev)
        if (e["event"] == "pref" && e["key"] == key)
            out.push_back(e["value"]);
    return out;
}

// Sets the preferences a menu walk would leave (in one run), so the next run can start in the
// driving scene.
void prepare(const TempDir& dir, const std::string& prefs) {
    auto r = storePreferences(dir, prefs);
    ASSERT_EQ(r.status, 0) << r.err;
}

// A run of `script` in `scene` after a menu walk would have left a career race at `level` with
// vehicle 1 and the lesson seen, and the preference lines `more`.
mudlark::testing::RunResult careerRun(int level, const std::string& scene,
                                      const std::string& script, const std::string& more = "") {
    TempDir dir;
    prepare(dir, "pref set Mode \"CareerMode\"\npref set Level " + std::to_string(level) +
                     "\npref set Vehicle 1\npref set Tutorial 1\n" + more);
    return runMudlark({"--headless", "--data-dir", dir.path(), "--scene", scene, "--script", "-"},
                      script);
}

int timeLimit(int level) {
    if (level <= 4)
        return 200;
    if (level <= 8)
        return 230;
    if (level <= 12)
        return 260;
    return level == 13 ? 230 : level == 14 ? 330 : 250;
}

}  // namespace

TEST(RaceEndToEnd, TheDemoPlaysTheLoopFromTheSplashThroughTwoRacesAndBack) {
    TempDir dir;
    auto r = runMudlark({"--demo", "--data-dir", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto ev = parseEvents(r.out);
    EXPECT_EQ(scenes(ev),
              (std::vector<std::string>{
                  "Splash", "Main Menu", "Vehicle Selection", "Mode Selection", "Level Selection",
                  "Carrier Mode", "Game Over", "Level 8", "Game Over", "Level 8", "Main Menu"}));
    // The outcome records of the two races, each written once, in the order the result
    // screen reads them.
    EXPECT_EQ(writes(ev, "GameOver"), (std::vector<json>{"LevelComplete", "Crash"}));
    EXPECT_EQ(writes(ev, "Earning"), (std::vector<json>{150, 0}));
    ASSERT_EQ(writes(ev, "Time").size(), 2u);
    EXPECT_GT(writes(ev, "Time")[0].get<int>(), 100);
    EXPECT_EQ(writes(ev, "TotalEarning"), (std::vector<json>{150, 150}));
    EXPECT_EQ(writes(ev, "UnlockedLevel"), (std::vector<json>{1, 2}));
    EXPECT_EQ(writes(ev, "Level").back(), 2);
    EXPECT_EQ(writes(ev, "Tutorial"), (std::vector<json>{1, 1, 1}));
    EXPECT_EQ(writes(ev, "GamePlay"), (std::vector<json>{"Game"}));
}

// One bot race of every career level with every vehicle, run once and shared by the tests below:
// the outcome, the time left, and where the vehicle was each second until the race ended.
struct BotRace {
    std::string outcome;
    int timeLeft = -1;
    std::vector<std::pair<double, double>> track;  // (x, z) once a second
};

const BotRace& botRace(int level, int vehicle) {
    static std::map<std::pair<int, int>, BotRace> races;
    auto found = races.find({level, vehicle});
    if (found != races.end())
        return found->second;
    TempDir dir;
    prepare(dir, "pref set Mode \"CareerMode\"\npref set Level " + std::to_string(level) +
                     "\npref set Vehicle " + std::to_string(vehicle) + "\npref set Tutorial 1\n");
    std::string script = "wait 0.3\nbot on\n";
    for (int s = 0; s < timeLimit(level) + 5; ++s)
        script += "wait 1\nget DrivingBot.x\nget DrivingBot.z\nget DrivingBot.finished\n";
    const std::string scene = (level == 2 || level == 8) ? "Level 8" : "Carrier Mode";
    auto r = runMudlark({"--headless", "--data-dir", dir.path(), "--scene", scene, "--script", "-"},
                        script);
    BotRace& race = races[{level, vehicle}];
    std::vector<json> values;
    for (auto& e : parseEvents(r.out)) {
        if (e["event"] == "scene" && e["name"] == "Game Over")
            break;
        if (e["event"] == "script")
            values.push_back(e["value"]);
    }
    for (size_t i = 0; i + 2 < values.size(); i += 3) {
        if (values[i + 2] == true)
            break;  // parked: standing still from here on is the point
        race.track.emplace_back(values[i].get<double>(), values[i + 1].get<double>());
    }
    auto ev = parseEvents(r.out);
    if (!writes(ev, "GameOver").empty())
        race.outcome = writes(ev, "GameOver")[0].get<std::string>();
    if (!writes(ev, "Time").empty())
        race.timeLeft = writes(ev, "Time")[0].get<int>();
    return race;
}

// The bot drives at an average player's pace, a share of each vehicle's top speed: it finishes
// every level with every vehicle, with the hurdles in place, arriving with roughly a third to two
// thirds of the limit left (the middle and top earnings), and the faster the vehicle, the more
// time it has left.
TEST(RaceEndToEnd, TheDrivingBotCompletesEveryCareerLevelWithEveryVehicleAtAnAveragePlayersPace) {
    for (int level = 1; level <= 15; ++level) {
        int slower = -1;
        for (int vehicle = 1; vehicle <= 4; ++vehicle) {
            SCOPED_TRACE("level " + std::to_string(level) + " vehicle " + std::to_string(vehicle));
            const BotRace& race = botRace(level, vehicle);
            ASSERT_EQ(race.outcome, "LevelComplete");
            EXPECT_GE(race.timeLeft * 100, timeLimit(level) * 25);
            EXPECT_LE(race.timeLeft * 100, timeLimit(level) * 70);
            EXPECT_GT(race.timeLeft, slower)
                << "each vehicle in the garage is quicker than the one before";
            slower = race.timeLeft;
        }
    }
}

// No trap along any route: with the gas held, no vehicle stands still (within 1.5 m) for five
// seconds anywhere between its start and its parking spot.
TEST(RaceEndToEnd, NoVehicleStandsStillForFiveSecondsAnywhereAlongARoute) {
    for (int level = 1; level <= 15; ++level)
        for (int vehicle = 1; vehicle <= 4; ++vehicle) {
            SCOPED_TRACE("level " + std::to_string(level) + " vehicle " + std::to_string(vehicle));
            const auto& track = botRace(level, vehicle).track;
            ASSERT_GT(track.size(), 20u);
            for (size_t i = 5; i < track.size(); ++i) {
                const double moved = std::hypot(track[i].first - track[i - 5].first,
                                                track[i].second - track[i - 5].second);
                EXPECT_GT(moved, 1.5) << "stuck from second " << i - 5 << " near ("
                                      << track[i].first << ", " << track[i].second << ")";
            }
        }
}

TEST(RaceEndToEnd, InTheDrivingScenesAFailureAfterTheFinishChangesNothing) {
    TempDir dir;
    prepare(dir,
            "pref set Mode \"CareerMode\"\npref set Level 3\npref set Vehicle 1\n"
            "pref set Tutorial 1\n");
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Carrier Mode", "--script", "-"},
        R"(wait 0.3
enter Finish
wait 0.5
expect HudCameraScript.Controls.active false
expect VehiclePhysics.GameComplete true
# Another failure volume of the river, after the finish: no banner, no second outcome.
enter Fail Fail3
wait 1.0
expect HudCameraScript.GameFail.ay -1400
until scene "Game Over" 5
wait 3
expect scene "Game Over"
)");
    ASSERT_EQ(r.status, 0) << r.err;
    auto ev = parseEvents(r.out);
    EXPECT_EQ(writes(ev, "GameOver"), std::vector<json>{"LevelComplete"});
    EXPECT_EQ(scenes(ev), (std::vector<std::string>{"Carrier Mode", "Game Over"}));
}

TEST(RaceEndToEnd, TheExitDialogLeavesForTheMainMenuAtAThousandthOfTheSpeed) {
    TempDir dir;
    prepare(dir,
            "pref set Mode \"CareerMode\"\npref set Level 1\npref set Vehicle 2\n"
            "pref set Tutorial 1\n");
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Carrier Mode", "--script", "-"},
        R"(wait 0.3
key back
frames 2
expect HudCameraScript.ExitDialoge.active true
expect timescale 0.001
expect volume 0
click Canvas/ExitDialoge/Panel/Yes
expect pref GamePlay "Game"
expect HudCameraScript.Loading.active true
until scene "Main Menu" 10
)");
    ASSERT_EQ(r.status, 0) << r.err;
}

// The result screen's next button shows an interstitial and its restart button a rewarded video;
// the driving scene loads under the ad, but the race waits for it to close: no clock, no lesson
// hand-over, no vehicle movement for its 5 s.
TEST(RaceEndToEnd, AFullScreenAdFromTheResultScreenHoldsTheNextRaceUntilItCloses) {
    const std::pair<const char*, const char*> table[] = {{"Next", "Level 8"},
                                                         {"Restart", "Carrier Mode"}};
    for (auto [button, scene] : table) {
        SCOPED_TRACE(button);
        auto r =
            careerRun(1, "Game Over",
                      std::string("frames 2\nclick Canvas/") + button + "\nuntil scene \"" + scene +
                          "\" 1\nget HudCameraScript.Cars[0].y\nwait 4.5\n"
                          "expect HudCameraScript.isTime false\n"
                          "expect HudCameraScript.mytime 200\n"
                          "get HudCameraScript.Cars[0].y\nwait 1\n"
                          "expect HudCameraScript.isTime true\nget HudCameraScript.mytime\n",
                      "pref set GameOver \"LevelComplete\"\n");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<json> values;
        for (auto& e : parseEvents(r.out))
            if (e["event"] == "script")
                values.push_back(e["value"]);
        ASSERT_EQ(values.size(), 3u) << r.out;
        EXPECT_EQ(values[0], values[1]) << "the vehicle did not move under the ad";
        EXPECT_LT(values[2].get<double>(), 200.0) << "the clock runs once the ad has closed";
    }
}

// Once a failure has claimed the race's end the back key opens no exit dialog and mutes nothing:
// the crash is recorded, "Game Over" alone switches in, and it is heard.
TEST(RaceEndToEnd, TheBackKeyAfterTheEndDoesNothing) {
    auto r = careerRun(3, "Carrier Mode", R"(wait 0.3
enter Fail
frames 3
key back
frames 2
expect HudCameraScript.ExitDialoge.active false
expect volume 1
until scene "Game Over" 5
expect volume 1
wait 1
expect scene "Game Over"
)");
    ASSERT_EQ(r.status, 0) << r.err;
    auto ev = parseEvents(r.out);
    EXPECT_EQ(writes(ev, "GameOver"), std::vector<json>{"Crash"});
    EXPECT_EQ(scenes(ev), (std::vector<std::string>{"Carrier Mode", "Game Over"}));
}

// The shipped result screen's three ways on: each button runs its own ad placement, shows the
// loading overlay and switches in its scene; Home also records that a game was played.
TEST(RaceEndToEnd, TheResultScreensButtonsRunTheirAdPlacementAndLeave) {
    const struct {
        const char *button, *ad, *scene;
    } table[] = {{"Next", "show-interstitial", "Level 8"},
                 {"Restart", "show-rewarded", "Carrier Mode"},
                 {"Home", "show-interstitial", "Main Menu"}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.button);
        auto r = careerRun(1, "Game Over",
                           std::string("frames 2\nclick Canvas/") + c.button +
                               "\nexpect GameOver.loading.active true\nwait 1\n",
                           "pref set GameOver \"LevelComplete\"\n");
        ASSERT_EQ(r.status, 0) << r.err;
        auto ev = parseEvents(r.out);
        std::vector<std::string> fullScreen, switched;
        for (auto& e : ev) {
            if (e["event"] == "ad" &&
                (e["call"] == "show-interstitial" || e["call"] == "show-rewarded"))
                fullScreen.push_back(e["call"].get<std::string>() + " " +
                                     e.value("network", std::string("-")));
            if (e["event"] == "scene" && e["frame"] > 0)
                switched.push_back(e["name"]);
        }
        EXPECT_EQ(fullScreen, std::vector<std::string>{std::string(c.ad) + " admob"});
        EXPECT_EQ(switched, std::vector<std::string>{c.scene});
        EXPECT_EQ(writes(ev, "GamePlay"), std::string(c.button) == "Home"
                                              ? std::vector<json>{"Game"}
                                              : std::vector<json>{});
    }
}

TEST(RaceEndToEnd, ADrivingSceneStartedWithNoVehicleChosenSaysSoOnceAndGuidesOnceOneIs) {
    // `--scene` on a fresh data folder skips the garage, so "Vehicle" reads 0.
    for (const char* scene : {"Carrier Mode", "Free Mode"}) {
        SCOPED_TRACE(scene);
        TempDir dir;
        auto r =
            runMudlark({"--headless", "--data-dir", dir.path(), "--scene", scene, "--script", "-"},
                       "wait 2\npref set Vehicle 1\nwait 1\nget RouteGuide.distance\n");
        ASSERT_EQ(r.status, 0) << r.err;
        int missing = 0;
        double distance = 0;
        for (const json& e : parseEvents(r.out)) {
            if (e["event"] == "log" &&
                e["text"].get<std::string>().find("no vehicle 0 in Cars") != std::string::npos)
                ++missing;
            if (e["event"] == "script")
                distance = e["value"].get<double>();
        }
        EXPECT_EQ(missing, 1);
        if (std::string(scene) == "Free Mode") {
            EXPECT_GT(distance, 1.0) << "the guide points at the nearest place from the car";
        }
    }
}
