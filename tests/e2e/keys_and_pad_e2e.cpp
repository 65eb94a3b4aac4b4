// The whole game without a mouse: a keyboard player and a gamepad player (as a script's pad
// events) from the first start, through the privacy dialog, the menus and the lesson, into a
// race, its keys (reset, pause, the pause on focus loss) and, for the pad, to a finished level 1
// and the result screen's NEXT.
#include <gtest/gtest.h>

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

// From the first start to the lesson of level 1. `press`, `up`, `right` and `down` are the
// device's own lines; each screen is checked to open on the button that leads on.
std::string toTheLesson(const std::string& press, const std::string& up, const std::string& right,
                        const std::string& down) {
    // Full-screen ads keep every key from the game while up, and closing them is not this
    // test's business: none are filled.
    return R"(ad interstitial none
until scene "Main Menu"
wait 1
expect focus Canvas/PrivacyPolicy/Panel/Accept
)" + press +
           R"(
wait 1
expect focus Canvas/Menu/Play
)" + press +
           R"(
until scene "Vehicle Selection"
wait 1
expect focus Canvas/Purchase/Select
)" + press +
           R"(
until scene "Mode Selection"
wait 1
expect focus Canvas/Play
)" + up + "\nframes 1\n" +
           right + "\nframes 1\nexpect focus Canvas/Modes/CareerMode\n" + press + "\nframes 1\n" +
           down + "\nframes 1\nexpect focus Canvas/Play\n" + press + R"(
until scene "Level Selection"
wait 1
expect focus Canvas/Play
)" + press +
           R"(
until scene "Carrier Mode"
wait 2.5
expect focus Canvas/TutorialObj/RaceIndicator
)";
}

}  // namespace

TEST(KeysAndPadEndToEnd, AKeyboardAloneGoesFromTheFirstStartThroughTheLessonIntoTheRace) {
    TempDir dir;
    const std::string script = toTheLesson("key enter", "key up", "key right", "key down") +
                               R"(expect timescale 0
key w
wait 0.1
expect timescale 1
wait 0.5
expect focus Canvas/TutorialObj/RightIndicator
key d
wait 0.6
key space
wait 0.6
expect focus Canvas/TutorialObj/PauseIndicator
key p
wait 0.6
expect HudCameraScript.isPause false
key r
wait 0.6
expect focus Canvas/TutorialObj/TimerIndicator
key enter
wait 0.6
key enter
wait 0.6
expect pref Tutorial 1
expect HudCameraScript.isTime true
expect focus none
key up down
wait 2
key up up
get HudCameraScript.Cars[0].z
key r
frames 2
get HudCameraScript.Cars[0].z
key p
frames 2
expect HudCameraScript.isPause true
expect focus Canvas/PauseMenu/Resume
key down
frames 1
expect focus Canvas/PauseMenu/Restart
key up
frames 1
key enter
frames 2
expect HudCameraScript.isPause false
expect timescale 1
focus lost
frames 2
expect HudCameraScript.isPause true
focus back
wait 0.5
expect HudCameraScript.isPause true
key escape
frames 2
expect HudCameraScript.isPause false
key escape
frames 2
expect focus Canvas/ExitDialoge/Panel/No
key enter
frames 2
expect HudCameraScript.isExit false
)";
    auto r = runMudlark({"--headless", "--data-dir", dir.path(), "--script", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> z;
    for (const json& e : parseEvents(r.out))
        if (e["event"] == "script")
            z.push_back(e["value"].get<double>());
    ASSERT_EQ(z.size(), 2u);
    // Level 1 starts at z = -430 and heads north; R puts the car back at its start.
    EXPECT_GT(z[0], -425.0) << "W drove the car";
    EXPECT_NEAR(z[1], -430.0, 0.5) << "R reset it";
}

TEST(KeysAndPadEndToEnd, AGamepadAloneGoesFromTheFirstStartToAFinishedLevelOneAndOn) {
    TempDir dir;
    // The route's bends are the driving bot's business; the pad drives off (a trigger pressed
    // half way past its dead zone is half throttle, a touch inside it is nothing), and the
    // finish is then entered as a script places a car. Level 2 plays in "Level 8".
    const std::string script = toTheLesson("pad a", "pad up", "pad right", "pad down") +
                               R"(pad rt 1
pad rt 0
wait 0.6
expect focus Canvas/TutorialObj/RightIndicator
pad lx -0.9
pad lx 0
wait 0.6
pad rb
wait 0.6
pad start
wait 0.6
pad y
wait 0.6
pad a
wait 0.6
pad a
wait 0.6
expect pref Tutorial 1
pad rt 0.525
wait 0.5
expect VehicleController.throttleInput 0.5
pad rt 0
pad lt 0.04
wait 0.5
expect VehicleController.brakeInput 0
pad lt 0
pad lx 0.6
wait 1
expect VehicleController.steerInput 0.5
pad lx 0
pad start
frames 2
expect HudCameraScript.isPause true
pad start
frames 2
expect HudCameraScript.isPause false
enter Finish
until scene "Game Over" 20
wait 1
expect GameOver.levelComplete.active true
expect focus Canvas/Next
pad a
until scene "Level 8" 20
expect pref Level 2
)";
    auto r = runMudlark({"--headless", "--data-dir", dir.path(), "--script", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
}

// Presses `key` `times` times, a frame apart (two presses in one frame are one).
std::string presses(const std::string& key, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i)
        lines += "key " + key + "\nframes 1\n";
    return lines;
}

TEST(KeysAndPadEndToEnd, AKeyReboundOnTheControlsPageDrivesInTheNextRunAndThePauseScreenNamesIt) {
    TempDir dir;
    auto first = runMudlark({"--headless", "--data-dir", dir.path(), "--script", "-"},
                            R"(ad interstitial none
until scene "Main Menu"
wait 1
key enter
wait 0.5
key down
frames 1
key enter
wait 0.5
)" + presses("up", 4) + R"(expect focus Canvas/SettingDialog/Panel/ControlsBtn
key enter
frames 1
expect focus Canvas/SettingDialog/Panel/Controls/Back
)" + presses("up", 7) + R"(expect focus Canvas/SettingDialog/Panel/Controls/Row1/Key
key enter
frames 1
key f12
frames 1
expect ControlsPage.keyLabels[0].text "W"
key enter
frames 1
key i
frames 1
expect ControlsPage.keyLabels[0].text "I"
)" + presses("down", 4) + R"(expect focus Canvas/SettingDialog/Panel/Controls/Row5/Key
key enter
frames 1
key i
frames 1
expect ControlsPage.keyLabels[4].text "I"
expect ControlsPage.keyLabels[0].text "Space"
key enter
frames 1
key space
frames 1
expect ControlsPage.keyLabels[4].text "Space"
expect ControlsPage.keyLabels[0].text "I"
pref set Mode "CareerMode"
pref set Level 1
pref set Vehicle 1
pref set Tutorial 1
)");
    ASSERT_EQ(first.status, 0) << first.err;

    // The next run reads the bindings file: I drives, W no longer does, the pause screen says so.
    auto second = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Carrier Mode", "--script", "-"},
        R"(ad interstitial none
wait 0.5
key w down
wait 0.5
expect VehicleController.throttleInput 0
key w up
key i down
wait 0.5
expect VehicleController.throttleInput 1
key i up
key p
frames 2
get HudCameraScript.pauseMenu.child[4].text
)");
    ASSERT_EQ(second.status, 0) << second.err;
    std::string keys;
    for (const json& e : parseEvents(second.out))
        if (e["event"] == "script")
            keys = e["value"];
    EXPECT_NE(keys.find("Gas: Up or I "), std::string::npos) << keys;
}

TEST(KeysAndPadEndToEnd, WithBotTheDrivingBotTakesTheWheelOnceTheRaceStartsAndFinishes) {
    TempDir dir;
    auto prepared = storePreferences(dir,
                                     "pref set Mode \"CareerMode\"\npref set Level 1\npref set "
                                     "Vehicle 2\npref set Tutorial 1\n");
    ASSERT_EQ(prepared.status, 0) << prepared.err;
    auto r = runMudlark({"--headless", "--bot", "--data-dir", dir.path(), "--scene", "Carrier Mode",
                         "--script", "-"},
                        "until scene \"Game Over\" 300\nexpect pref GameOver \"LevelComplete\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(KeysAndPadEndToEnd, TheLessonNamesTheKeysInUseOnADesktopAndTheTouchControlsOnAPhone) {
    const std::pair<const char*, const char*> platforms[] = {
        {"desktop", "Hold Up or W to drive, Down or S to stop. Enter: next"},
        {"android", "Hold GAS to drive, BRAKE to stop. Tap here"}};
    for (auto [platform, text] : platforms) {
        SCOPED_TRACE(platform);
        TempDir dir;
        auto r = runMudlark(
            {"--headless", "--platform", platform, "--data-dir", dir.path(), "--scene",
             "Carrier Mode", "--script", "-"},
            std::string("wait 2.5\nexpect Tutorial._raceButtonIndicator.child[0].text \"") + text +
                "\"\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(KeysAndPadEndToEnd, AfterTheNotEnoughCashNoticeTheFocusIsBackOnBuyNotOnBack) {
    // The player reaches BUY by the arrows, or clicks it; OK (Enter, or a click) closes the
    // notice, and a second Enter must not leave the garage.
    const std::pair<const char*, const char*> ways[] = {
        {"keys",
         "key left\nframes 2\nkey enter\nframes 2\nkey right\nframes 2\n"
         "expect focus Canvas/Purchase/Buy\nkey enter\nframes 2\n"
         "expect focus Canvas/InsufficientDialog/Panel/Ok\nkey enter\nframes 2\n"},
        {"clicks",
         "click Canvas/RightArrow\nframes 2\nclick Canvas/Purchase/Buy\nframes 2\n"
         "click Canvas/InsufficientDialog/Panel/Ok\nframes 2\n"}};
    for (auto [way, lines] : ways) {
        SCOPED_TRACE(way);
        TempDir dir;
        auto r = runMudlark({"--headless", "--data-dir", dir.path(), "--scene", "Vehicle Selection",
                             "--script", "-"},
                            std::string("wait 1\n") + lines +
                                "expect CarChange.IsInsufficient false\n"
                                "expect focus Canvas/Purchase/Buy\nkey enter\nframes 2\n"
                                "expect CarChange.IsInsufficient true\n"
                                "expect scene \"Vehicle Selection\"\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(KeysAndPadEndToEnd,
     BrowsingTheGarageWithEnterOnTheArrowLeavesTheFocusOffBackAtTheLastVehicle) {
    // At the last vehicle the arrow goes; the focus must not land on BACK. The lead button
    // takes it when shown (SELECT on an owned vehicle), else the nearest one (BUY).
    const std::pair<const char*, const char*> cases[] = {
        {"", "Canvas/Purchase/Buy"}, {"pref set Vehicle4 1\n", "Canvas/Purchase/Select"}};
    for (auto [owned, focus] : cases) {
        SCOPED_TRACE(focus);
        TempDir dir;
        auto r =
            runMudlark({"--headless", "--data-dir", dir.path(), "--scene", "Vehicle Selection",
                        "--script", "-"},
                       std::string(owned) + R"(wait 1
key left
frames 2
expect focus Canvas/RightArrow
)" + presses("enter", 3) + "expect CarChange.activeObjectIdx 3\nexpect focus " +
                           focus + "\nkey enter\nframes 2\nexpect scene \"Vehicle Selection\"\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(KeysAndPadEndToEnd, InTheLessonThePauseKeyPausesAsIIDoesExceptOnTheStepThatTeachesIt) {
    TempDir dir;
    auto set = storePreferences(
        dir, "pref set Mode \"CareerMode\"\npref set Level 1\npref set Vehicle 1\n");
    ASSERT_EQ(set.status, 0) << set.err;
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Carrier Mode", "--script", "-"},
        R"(ad interstitial none
wait 2.5
key w
wait 0.6
key d
wait 0.6
key space
wait 0.6
expect focus Canvas/TutorialObj/PauseIndicator
key p
frames 2
expect HudCameraScript.isPause false
wait 0.6
expect Tutorial._resetIndicator.active true
key p
frames 2
expect HudCameraScript.isPause true
expect focus Canvas/PauseMenu/Resume
key p
frames 2
expect HudCameraScript.isPause false
expect Tutorial._resetIndicator.active true
key r
wait 0.6
expect Tutorial._timmerIndicator.active true
)");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(KeysAndPadEndToEnd, TheMainMenusExitDialogOpensOnNoAndEscapeClosesIt) {
    TempDir dir;
    auto r = runMudlark({"--headless", "--data-dir", dir.path(), "--script", "-"},
                        R"(ad interstitial none
until scene "Main Menu"
wait 1
key enter
wait 0.5
key escape
frames 2
expect focus Canvas/ExitDialog/Panel/No
key enter
frames 2
expect scene "Main Menu"
expect focus Canvas/Menu/Play
)");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(KeysAndPadEndToEnd, EscapeWhileTheControlsPageWaitsForAKeyKeepsTheKeyAndStaysOnThePage) {
    // Only the next Escape, with no key awaited, closes the settings panel; none leaves the
    // screen. The main menu opens the same panel from a button of its own.
    for (const char* scene : {"Vehicle Selection", "Mode Selection", "Level Selection"}) {
        SCOPED_TRACE(scene);
        TempDir dir;
        auto r =
            runMudlark({"--headless", "--data-dir", dir.path(), "--scene", scene, "--script", "-"},
                       R"(wait 1
click Canvas/SettingsBtn
frames 1
click Canvas/SettingDialog/Panel/ControlsBtn
frames 1
click Canvas/SettingDialog/Panel/Controls/Row1/Key
frames 1
key escape
frames 2
expect ControlsPage.prompt.text "Kept"
expect ControlsPage.keyLabels[0].text "W"
expect ControlsPage.page.active true
expect CashText.SettingDialoge.active true
key escape
frames 2
expect CashText.SettingDialoge.active false
expect scene ")" + std::string(scene) +
                           "\"\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(KeysAndPadEndToEnd, TheSettingsPanelClosedByEscapeOpensAgainWithoutTheControlsPage) {
    TempDir dir;
    auto r = runMudlark({"--headless", "--data-dir", dir.path(), "--script", "-"},
                        R"(ad interstitial none
until scene "Main Menu"
wait 1
key enter
wait 0.5
click Canvas/Menu/Settings
frames 1
click Canvas/SettingDialog/Panel/ControlsBtn
frames 1
expect ControlsPage.page.active true
key escape
frames 2
expect CashText.SettingDialoge.active false
click Canvas/Menu/Settings
frames 2
expect ControlsPage.page.active false
expect focus Canvas/SettingDialog/Panel/Save
)");
    EXPECT_EQ(r.status, 0) << r.err;
}
