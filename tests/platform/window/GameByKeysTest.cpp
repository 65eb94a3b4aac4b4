// The game in a real window played by keys alone, through `mudlark --script` (the same lines as
// headless, on real time, with keys and focus changes going through the window system's event
// queue): the first start from the privacy dialog into a race and through the lesson step by
// step, R putting the car back, and a lost focus pausing the race (and not the menus).
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "support/EventStream.h"
#include "support/TestEngine.h"

namespace mudlark::testing {
namespace {

RunResult playInWindow(const TempDir& data, const std::vector<std::string>& extra,
                       const std::string& script) {
    // Under the sanitizers, a whole game's window process leaks a few hundred bytes inside a
    // system library that is unloaded before the leak check runs, so it cannot be named in
    // scripts/lsan.supp; the child skips the leak check (the game's own code in a window is
    // leak-checked by the in-process window tests), address and undefined-behaviour checks stay.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string options =
        std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") + "detect_leaks=0";
    setenv("LSAN_OPTIONS", options.c_str(), 1);
    std::vector<std::string> args = {"--data-dir", data.path(), "--size",
                                     "640x360",    "--script",  "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runMudlark(args, script);
}

TEST(GameByKeys, TheFirstStartGoesFromThePrivacyDialogIntoARaceAndThroughTheLessonByKeys) {
    ASSERT_EQ(prepareDisplay(), "");
    TempDir data;
    const auto r = playInWindow(data, {}, R"(ad interstitial none
until scene "Main Menu"
wait 1.5
expect focus Canvas/PrivacyPolicy/Panel/Accept
key enter
wait 0.5
expect focus Canvas/Menu/Play
focus lost
wait 0.3
expect timescale 1
focus back
key down
wait 0.3
expect focus Canvas/Menu/Settings
key up
wait 0.3
key enter
until scene "Vehicle Selection"
wait 0.5
expect focus Canvas/Purchase/Select
key enter
until scene "Mode Selection"
wait 0.5
expect focus Canvas/Play
key up
wait 0.2
key right
wait 0.2
expect focus Canvas/Modes/CareerMode
key enter
wait 0.2
key down
wait 0.2
key enter
until scene "Level Selection"
wait 0.5
expect focus Canvas/Play
key enter
until scene "Carrier Mode"
wait 2.5
expect focus Canvas/TutorialObj/RaceIndicator
expect timescale 0
key w
wait 0.5
expect focus Canvas/TutorialObj/RightIndicator
key d
wait 0.5
expect focus Canvas/TutorialObj/NitroIndicator
key space
wait 0.5
expect focus Canvas/TutorialObj/PauseIndicator
key p
wait 0.5
expect focus Canvas/TutorialObj/ResetIndicator
key r
wait 0.5
expect focus Canvas/TutorialObj/TimerIndicator
key enter
wait 0.5
expect focus Canvas/TutorialObj/NitroBarIndicator
key enter
wait 0.5
expect pref Tutorial 1
expect HudCameraScript.isTime true
expect HudCameraScript.isPause false
expect focus none
)");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(GameByKeys, InARaceRPutsTheCarBackAndALostFocusPausesItUntilThePlayerResumes) {
    ASSERT_EQ(prepareDisplay(), "");
    TempDir data;
    auto prepared = storePreferences(data,
                                     "pref set Mode \"CareerMode\"\npref set Level 1\npref set "
                                     "Vehicle 1\npref set Tutorial 1\n");
    ASSERT_EQ(prepared.status, 0) << prepared.err;
    // The pause screen's full-screen ad would keep the keys from the game: none is filled.
    const auto r = playInWindow(data, {"--scene", "Carrier Mode"}, R"(ad interstitial none
wait 1
expect HudCameraScript.isTime true
key w down
wait 2
key w up
get HudCameraScript.Cars[0].z
key r
wait 0.2
get HudCameraScript.Cars[0].z
focus lost
wait 0.3
expect HudCameraScript.isPause true
expect timescale 0
focus back
wait 0.5
expect HudCameraScript.isPause true
expect focus Canvas/PauseMenu/Resume
key enter
wait 0.3
expect HudCameraScript.isPause false
expect timescale 1
)");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> z;
    for (const nlohmann::json& e : parseEvents(r.out))
        if (e["event"] == "script")
            z.push_back(e["value"].get<double>());
    ASSERT_EQ(z.size(), 2u);
    // Level 1 starts at z = -430 heading north.
    EXPECT_GT(z[0], -428.0) << "W drove the car";
    EXPECT_NEAR(z[1], -430.0, 0.5) << "R put it back at the start";
}

}  // namespace
}  // namespace mudlark::testing
