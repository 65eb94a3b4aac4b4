// The race controller: setup by mode and level, the clock and its display, the earning tiers,
// time-up, the vehicle reset, one outcome per race, the nitro button, pause and the back key.
#include <gtest/gtest.h>

#include <algorithm>

#include "gameplay/ButtonState.h"
#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceFixture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;
using platform::Vec3;

// Looks the instance up on every call, because each race start loads a scene with its own
// controller; a reference kept across startRace() would point to the old one. A race must have
// been started before the call.
HudCameraScript& hud() {
    HudCameraScript* h = HudCameraScript::instance.get();
    EXPECT_NE(h, nullptr);
    return *h;
}

// Positions pass through transforms and physics as floats, so they are compared within a
// thousandth of a unit instead of exactly.
bool near(Vec3 a, Vec3 b) {
    return platform::distance(a, b) < 1e-3f;
}

TEST(HudCameraScriptRules, TimeLimitsByLevel) {
    // The rows sit on both ends of each band: 1 to 4 give 200, 5 to 8 give 230 and 9 to 12 give
    // 260, while 0, 13, 14 and 15 stand alone. The -1 on either side means that the table has no
    // limit for that level, not a time of minus one second.
    const std::pair<int, float> table[] = {{0, 300},  {1, 200},  {4, 200},  {5, 230},
                                           {8, 230},  {9, 260},  {12, 260}, {13, 230},
                                           {14, 330}, {15, 250}, {16, -1},  {-1, -1}};
    for (auto [level, limit] : table)
        EXPECT_EQ(HudCameraScript::timeLimitFor(level), limit) << "level " << level;
}

TEST(HudCameraScriptRules, TimeDisplayShowsMinutesAboveAMinuteAndSecondsOtherwise) {
    // Fractions are cut off, not rounded, and the choice of form is made on the uncut value. So
    // 60.001 is above a minute and reads 1:00, while exactly 60 takes the seconds form and shows
    // the remainder of 60 by 60, which is 00. The leading space is part of the text, and a clock
    // slightly below zero still reads 00.
    const std::pair<double, const char*> table[] = {
        {200, " 3:20"},  {200.5, " 3:20"}, {61, " 1:01"},     {60.001, " 1:00"},
        {60, " 00 Sec"}, {45, " 45 Sec"},  {0.25, " 00 Sec"}, {-0.02, " 00 Sec"}};
    for (auto [seconds, text] : table)
        EXPECT_EQ(HudCameraScript::timeDisplay(seconds), text) << seconds << " s";
}

TEST(HudCameraScriptRules, EarningStepsDownWithTheShareOfTimeLeft) {
    struct Case {
        float bar;
        int before, after;
    };
    // The second number is the earning held before the call. Above 0.9 it is handed back as it
    // was, which the row with 7 shows. From 0.9 down the upper edge belongs to the lower tier: 0.9
    // pays 150, 0.5 pays 120 and 0.3 pays 90. At zero and below the 90 already earned stays.
    const Case table[] = {{1.0f, 0, 0},     {0.95f, 7, 7},     {0.9f, 0, 150},  {0.51f, 150, 150},
                          {0.5f, 150, 120}, {0.31f, 120, 120}, {0.3f, 120, 90}, {0.0001f, 90, 90},
                          {0.f, 90, 90},    {-0.1f, 90, 90}};
    for (const Case& c : table)
        EXPECT_EQ(HudCameraScript::earningFor(c.bar, c.before), c.after) << "bar " << c.bar;
}

// Adds to the race fixture what these tests need to act as a player (the back key and clicks on
// the real buttons) and to read the result as the ordered list of preference writes. The
// controller itself is reached through hud().
class HudCameraScriptTest : public RaceTest {
protected:
    // A career race whose clock has been released (the tutorial seen, 0.1 s in).
    void running(int level = 1, int vehicle = 1) {
        // The 0.2 s let the clock be released, and the ASSERT makes a race that never got that far
        // show up here instead of as an odd number later. The writes are cleared afterwards, so
        // writesOf() sees only what the race itself records.
        startRace("CareerMode", level, vehicle);
        seconds(0.2);
        ASSERT_TRUE(hud().isTime);
        prefWrites.clear();
    }
    // Press and release each get a frame of their own, so the controller sees one press, and a
    // second call in the same test counts as a new one.
    void backKey() {
        engine->input().queueKeyDown(platform::Key::Back);
        frames(1);
        engine->input().queueKeyUp(platform::Key::Back);
        frames(1);
    }
    float volume() { return engine->service<platform::AudioSystem>()->listenerVolume(); }
    void click(const std::string& path) {
        std::string why;
        ASSERT_TRUE(engine->service<platform::UiSystem>()->click(*object(path), why)) << why;
    }
    // Keeps every write in order, duplicates included, so comparing with a list of one value also
    // proves that nothing was written twice. Numbers become text, which is why the tests compare
    // them with std::to_string.
    std::vector<std::string> writesOf(const std::string& key) {
        std::vector<std::string> out;
        for (auto& [k, v] : prefWrites)
            if (k == key)
                out.push_back(v.isString() ? v.asString() : v.describe());
        return out;
    }
};

TEST_F(HudCameraScriptTest, CareerSetupPlacesTheChosenVehicleOnTheLevelsStartAndShowsOnlyItsSpot) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        startRace("CareerMode", level, 2);
        frames(1);
        const std::string n = std::to_string(level);
        EXPECT_EQ(hud().levelPrefs, level);
        // The scene's own clock is 77, so 200 shows that the level's limit was put in its place.
        // The exact comparison works because the clock is not yet released after a single frame.
        EXPECT_EQ(hud().mytime, 200.f);
        EXPECT_EQ(hud().totalTime, 200.f);
        EXPECT_EQ(hud().timeBarValue, 1.f);
        EXPECT_EQ(hud().spawnPoints.size(), 8u);
        EXPECT_EQ(hud().parkingPoints.size(), 8u);
        GameObject* car = object("Car2");
        EXPECT_TRUE(car->activeInHierarchy());
        EXPECT_FALSE(object("Car1")->activeInHierarchy());
        EXPECT_TRUE(
            near(car->transform().position(), object("Spawns/S" + n)->transform().position()));
        // Checks all eight spots, so a spot left on from the scene or from another level fails as
        // surely as a missing one.
        for (int spot = 1; spot <= 8; ++spot)
            EXPECT_EQ(object("Parking/P" + std::to_string(spot))->activeSelf(), spot == level);
    }
}

TEST_F(HudCameraScriptTest, ALevelOutsideTheTableKeepsTheScenesTime) {
    platform::LogCapture quiet;
    // Level 16 has no limit in the table, and timeLimitFor() answers -1. That answer must not
    // reach the clock: both the time and the total behind the bar keep the scene's 77.
    startRace("CareerMode", 16, 1);
    frames(1);
    EXPECT_EQ(hud().mytime, 77.f);
    EXPECT_EQ(hud().totalTime, 77.f);
}

TEST_F(HudCameraScriptTest, TheDisplayShowsTheClockAtTheStartOfTheFrame) {
    running();
    engine->time().setTimeScale(0.f);  // the clock stands, so the display shows what is set
    // Each row after the one before it: the same whole second in another form, the same text
    // again, and after game code wrote over the label.
    const std::pair<float, const char*> table[] = {
        {61, " 1:01"}, {60.5f, " 1:00"}, {60, " 00 Sec"}, {45, " 45 Sec"}, {45.25f, " 45 Sec"}};
    for (auto [left, text] : table) {
        hud().mytime = left;
        frames(1);
        EXPECT_EQ(hud().timeText->text, text) << left << " s";
    }
    // The time has not changed since the last row, so a controller that compared only the time
    // with the last one shown would leave the foreign text in place. The label's own text has to
    // be part of that comparison.
    hud().timeText->text = "overwritten";
    frames(1);
    EXPECT_EQ(hud().timeText->text, " 45 Sec");
    // At full speed the label still shows the time before this frame's step.
    engine->time().setTimeScale(1.f);
    // The step of this frame takes the clock below 61. Written after the step, the label would
    // already read 1:00; 1:01 proves that it is written first.
    hud().mytime = 61.f;
    frames(1);
    EXPECT_EQ(hud().timeText->text, " 1:01");
    EXPECT_LT(hud().mytime, 61.f);
}

TEST_F(HudCameraScriptTest, BarValuesOfExactlyAHalfAndThreeTenthsPayTheLowerTier) {
    running();
    engine->time().setTimeScale(0.f);  // no delta: the bar is mytime / totalTime exactly
    hud().mytime = 100.f;
    frames(1);
    EXPECT_EQ(hud().timeBarValue, 0.5f);
    EXPECT_EQ(hud().earning, 120);
    // 60 / 200 gives exactly the float 0.3f, which lies slightly above the double 0.3. A tier
    // check against the double would therefore still pay 120 here, so the comparison has to stay
    // in float.
    hud().mytime = 60.f;
    frames(1);
    EXPECT_EQ(hud().timeBarValue, 0.3f);
    EXPECT_EQ(hud().earning, 90);
}

TEST_F(HudCameraScriptTest, CompletingAboveNinetyPercentPaysTheStartingEarning) {
    const int starting[] = {0, 35};
    for (int start : starting) {
        SCOPED_TRACE("starting earning " + std::to_string(start));
        running();
        hud().earning = start;
        // About one second of 200 leaves the bar near 0.995, above the 0.9 where the tiers begin,
        // so the earning set by hand must come through unchanged. Zero alone could not tell an
        // untouched earning from a reset one, hence the second case with 35.
        seconds(1.0);
        EXPECT_GT(hud().timeBarValue, 0.9f);
        // Read before the completion, cut to whole seconds like the value that gets recorded.
        const int left = int(hud().mytime);
        call("HudCameraScript.GameComplete");
        EXPECT_FALSE(hud().gameOver);
        EXPECT_EQ(writesOf("Earning"), std::vector<std::string>{std::to_string(start)});
        EXPECT_EQ(writesOf("Time"), std::vector<std::string>{std::to_string(left)});
        EXPECT_EQ(writesOf("GameOver"), std::vector<std::string>{"LevelComplete"});
        // The earning is written ahead of the other results, and this holds that order.
        EXPECT_EQ(prefWrites.front().first, "Earning");
        frames(5);
        EXPECT_EQ(engine->activeSceneName(), "Game Over");
    }
}

TEST_F(HudCameraScriptTest, RunningOutOfTimeRecordsTimeUpAndLoadsTheResult) {
    running();
    // The numbers fit a step of 1/60 s. After 29 frames about 0.022 s are left, and one step ahead
    // of that is still 0.005 s, so the race goes on. After the 30th the clock has about 0.005 s,
    // and one step ahead lies below zero, which ends the race.
    hud().mytime = 0.505f;
    frames(29);
    EXPECT_FALSE(hud().gameOver);
    frames(1);
    EXPECT_TRUE(hud().gameOver);
    // The bar runs a frame ahead of the clock: time is up with a frame's worth still shown.
    EXPECT_GT(hud().mytime, 0.f);
    EXPECT_EQ(engine->prefs().getString("GameOver"), "TimeUp");
    // Running out of time pays nothing: zero is recorded for both the earning and the time,
    // although the clock still holds a small rest.
    EXPECT_EQ(engine->prefs().getInt("Earning"), 0);
    EXPECT_EQ(engine->prefs().getInt("Time"), 0);
    const float stopped = hud().mytime;
    frames(1);
    EXPECT_EQ(hud().mytime, stopped);  // the countdown no longer runs
    frames(5);
    EXPECT_EQ(engine->activeSceneName(), "Game Over");
}

// One race, one outcome: whatever comes second (a delayed completion after a time-up, a second
// failure, a time-up after the completion) writes nothing and loads nothing.
TEST_F(HudCameraScriptTest, TheFirstOutcomeOfARaceWins) {
    struct Case {
        const char* name;
        std::function<void(HudCameraScriptTest&)> first, second;
        const char* outcome;
    };
    auto timeUp = [](HudCameraScriptTest& t) {
        // Less than one frame of time is left, so the next frame is bound to run it out.
        hud().mytime = 0.001f;
        t.frames(1);
    };
    auto complete = [](HudCameraScriptTest&) { hud().GameComplete(); };
    auto crash = [](HudCameraScriptTest&) { hud().gameOverFunction(); };
    const Case table[] = {{"time-up, then completion", timeUp, complete, "TimeUp"},
                          {"crash, then crash", crash, crash, "Crash"},
                          {"completion, then crash", complete, crash, "LevelComplete"},
                          {"completion, then time-up", complete, timeUp, "LevelComplete"}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        running();
        scenesSeen.clear();
        c.first(*this);
        c.second(*this);
        // The list must hold exactly one entry, so a second write with the same value fails as
        // well, which reading the stored preference would miss.
        EXPECT_EQ(writesOf("GameOver"), std::vector<std::string>{c.outcome});
        EXPECT_EQ(writesOf("Earning").size(), 1u);
        // The flag tells the two failures from a completion and has to stay as the first outcome
        // set it: a completion followed by a time-up still leaves it false.
        EXPECT_EQ(hud().gameOver, std::string(c.outcome) != "LevelComplete");
        frames(10);
        EXPECT_EQ(sceneSwitches("Game Over"), 1);
        EXPECT_EQ(engine->prefs().getString("GameOver"), c.outcome);
    }
}

TEST_F(HudCameraScriptTest, InFreeModeTheClockTheDisplayAndTheBackKeyDoNothing) {
    startRace("FreeMode", 1, 1);
    seconds(1.0);
    // The clock counts as released in free mode too, so isTime alone does not mean that time runs
    // down. The 77 is the scene's value, unchanged after a full second.
    EXPECT_TRUE(hud().isTime);
    EXPECT_EQ(hud().mytime, 77.f);
    EXPECT_EQ(hud().timeText->text, "");
    EXPECT_TRUE(hud().spawnPoints.empty());
    GameObject* car = object("Car1");
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_TRUE(near(car->transform().position(), object("FreeSpawn")->transform().position()));
    backKey();
    EXPECT_FALSE(object("Canvas/ExitDialog")->activeSelf());
    EXPECT_EQ(engine->time().timeScale(), 1.f);
}

TEST_F(HudCameraScriptTest, ResetGoesToTheLastCheckpointOrTheStartAtRestWithPickUpsBack) {
    struct Case {
        const char* mode;
        bool checkpoint;
        const char* expected;  // where the vehicle ends up; null: it stays
    };
    // In career mode a passed checkpoint moves the target from the level's start to the respawn
    // point. In free mode the checkpoint flag is set as well and must make no difference.
    const Case table[] = {{"CareerMode", false, "Spawns/S1"},
                          {"CareerMode", true, "Respawn"},
                          {"FreeMode", true, "FreeSpawn"}};
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.mode) + (c.checkpoint ? " after a checkpoint" : ""));
        startRace(c.mode, 1, 1);
        seconds(0.2);
        GameObject* pickUp = engine->createObject("PickUp");
        pickUp->setActive(false);
        // Stands for a pick-up already taken: switched off and remembered in the list. The reset
        // switches it on again and leaves the list as it is, which the size check at the end
        // holds.
        hud().NosObj.emplace_back(pickUp);
        object("Respawn")->transform().setPosition({5, 1, 5});
        object("Respawn")->transform().setEulerAngles({0, 45, 0});
        hud().isCheckPoint = c.checkpoint;
        GameObject* car = object("Car1");
        auto* body = car->getComponent<platform::Rigidbody>();
        // Put far from each possible target and set in motion, so that position, heading and rest
        // afterwards can only come from the reset. The respawn point is turned by 45 degrees to
        // make its rotation tell as well.
        car->transform().setPosition({90, 3, 90});
        body->velocity = {4, 0, 2};
        body->angularVelocity = {0, 1, 0};
        frames(2);
        call("HudCameraScript.ResetCar");
        GameObject* target = object(c.expected);
        EXPECT_TRUE(near(car->transform().position(), target->transform().position()));
        EXPECT_LT(platform::angle(car->transform().rotation(), target->transform().rotation()),
                  0.01f);
        EXPECT_EQ(body->velocity, Vec3::zero());
        EXPECT_EQ(body->angularVelocity, Vec3::zero());
        EXPECT_TRUE(pickUp->activeSelf());
        EXPECT_EQ(hud().NosObj.size(), 1u);
    }
}

TEST_F(HudCameraScriptTest, ResetDoesNothingOutsideBothModes) {
    // With neither mode stored, the reset has no target to go to, so the vehicle must stay where
    // it was put.
    startRace("", 1, 1);
    frames(1);
    GameObject* car = object("Car1");
    car->transform().setPosition({90, 3, 90});
    call("HudCameraScript.ResetCar");
    EXPECT_TRUE(near(car->transform().position(), {90, 3, 90}));
}

TEST_F(HudCameraScriptTest, TheNitroButtonHoldsNosWhileItIsHeldAndLetsGoWhenHidden) {
    running();
    setButtonInteractable(object("Canvas/Controls/Nitro"), true);  // as a pick-up does
    std::string why;
    auto& ui = *engine->service<platform::UiSystem>();
    ASSERT_TRUE(ui.press(*object("Canvas/Controls/Nitro"), why)) << why;
    frames(1);
    EXPECT_TRUE(hud().Nos);
    ASSERT_TRUE(ui.release(*object("Canvas/Controls/Nitro"), why));
    frames(1);
    EXPECT_FALSE(hud().Nos);
    ASSERT_TRUE(ui.press(*object("Canvas/Controls/Nitro"), why));
    frames(1);
    // Hiding the controls while the button is down brings no release event. The flag has to drop
    // by the hiding itself, and at once, since no frame passes before the check; otherwise the
    // nitro would stay on with no button left to let go.
    hud().Controls->setActive(false);
    EXPECT_FALSE(hud().Nos);
}

TEST_F(HudCameraScriptTest, PauseFreezesAndMutesTheRaceAndResumeUndoesIt) {
    running();
    adCalls.clear();
    click("Canvas/Controls/PauseBtn");
    EXPECT_EQ(engine->time().timeScale(), 0.f);
    EXPECT_TRUE(hud().isPause);
    EXPECT_TRUE(object("Canvas/PauseMenu")->activeSelf());
    EXPECT_EQ(volume(), 0.f);
    ASSERT_FALSE(adCalls.empty());
    EXPECT_EQ(adCalls.front(), "hide-banner");
    const float clock = hud().mytime;
    // Frames keep running here while game time stands, so an unchanged clock shows that the
    // countdown follows scaled time.
    seconds(2.0);
    EXPECT_EQ(hud().mytime, clock);
    closeFullScreenAd();
    adCalls.clear();
    click("Canvas/PauseMenu/Resume");
    EXPECT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_FALSE(hud().isPause);
    EXPECT_FALSE(object("Canvas/PauseMenu")->activeSelf());
    EXPECT_EQ(volume(), 1.f);
    EXPECT_EQ(adCalls, std::vector<std::string>{"show-banner:top"});
    frames(1);
    EXPECT_LT(hud().mytime, clock);
}

// Each way through the pause menu and the exit dialog asks the ad front for its own placement:
// a pause hides the banner and asks for an interstitial (every second request of a placement
// goes through the phone-only network, so a desktop shows none), a restart for a rewarded
// video, the ways home remove the banner and ask for an interstitial.
TEST_F(HudCameraScriptTest, ThePauseMenuAndTheExitDialogRunTheirAdPlacements) {
    using Calls = std::vector<std::string>;
    running();
    adCalls.clear();
    click("Canvas/Controls/PauseBtn");
    // The first pause of this test is request one of its placement and gets an interstitial; the
    // pause after the resume is request two and only hides the banner. The restart has a placement
    // of its own, so its first request is answered.
    EXPECT_EQ(adCalls, (Calls{"hide-banner", "show-interstitial"}));
    closeFullScreenAd();
    click("Canvas/PauseMenu/Resume");
    adCalls.clear();
    click("Canvas/Controls/PauseBtn");
    EXPECT_EQ(adCalls, Calls{"hide-banner"});
    adCalls.clear();
    click("Canvas/PauseMenu/Restart");
    EXPECT_EQ(adCalls, Calls{"show-rewarded"});

    // Both ways home share one placement, so the second goes through the phone-only network.
    const struct {
        const char *button, *interstitial;
    } ways[] = {{"Canvas/PauseMenu/MainMenu", "show-interstitial"},
                {"Canvas/ExitDialog/Yes", nullptr}};
    // The request counts carry over from race to race, so the order of the rows matters: swapped,
    // the exit dialog would get the interstitial and the pause menu none. The pause made on the
    // way to the menu button is request three of its own placement, which is why an ad is closed
    // there before the click.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.button);
        frames(10);  // the last way's load
        closeFullScreenAd();
        running();
        if (std::string(way.button).find("Pause") != std::string::npos) {
            click("Canvas/Controls/PauseBtn");
            closeFullScreenAd();
        } else {
            backKey();
        }
        // Drops the calls made while opening the menu, so that only those of the button remain.
        adCalls.clear();
        click(way.button);
        const Calls expected =
            way.interstitial ? Calls{"hide-banner", way.interstitial} : Calls{"hide-banner"};
        EXPECT_EQ(adCalls, expected);
    }
}

TEST_F(HudCameraScriptTest, TheBackKeyOpensTheExitDialogResumesAPauseAndClosesTheDialog) {
    running();
    // Running: the exit dialog comes up and the clock creeps.
    backKey();
    EXPECT_TRUE(object("Canvas/ExitDialog")->activeSelf());
    EXPECT_TRUE(get("HudCameraScript.isExit").asBool());
    // The dialog slows the race down instead of stopping it, unlike the pause menu, which sets the
    // scale to zero.
    EXPECT_EQ(engine->time().timeScale(), HudCameraScript::ExitDialogTimeScale);
    EXPECT_EQ(volume(), 0.f);
    // Exit dialog up: it closes.
    backKey();
    EXPECT_FALSE(object("Canvas/ExitDialog")->activeSelf());
    EXPECT_FALSE(get("HudCameraScript.isExit").asBool());
    EXPECT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_EQ(volume(), 1.f);
    // Paused: it resumes instead of opening the dialog.
    click("Canvas/Controls/PauseBtn");
    closeFullScreenAd();
    adCalls.clear();
    backKey();
    EXPECT_FALSE(hud().isPause);
    EXPECT_FALSE(object("Canvas/PauseMenu")->activeSelf());
    EXPECT_FALSE(object("Canvas/ExitDialog")->activeSelf());
    EXPECT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_EQ(volume(), 1.f);
    EXPECT_EQ(adCalls, std::vector<std::string>{"show-banner:top"});
}

TEST_F(HudCameraScriptTest, OnceTheEndIsClaimedTheBackKeyDoesNothing) {
    const std::pair<const char*, const char*> table[] = {{"Finish", "Finish"}, {"Fail", "Fail2"}};
    for (auto [tag, name] : table) {
        SCOPED_TRACE(tag);
        running();
        // Entering either volume claims the end at once, while the result screen loads only later.
        // The back key falls into that gap, where a dialog would slow and mute a race that is
        // already decided.
        enter(tag, name);
        backKey();
        EXPECT_FALSE(object("Canvas/ExitDialog")->activeSelf());
        EXPECT_EQ(engine->time().timeScale(), 1.f);
        EXPECT_EQ(volume(), 1.f);
        scenesSeen.clear();
        seconds(2.5);
        EXPECT_EQ(scenesSeen, std::vector<std::string>{"Game Over"});
    }
}

// An exit dialog still open when the race ends (its outcome claimed, or already recorded and
// "Game Over" loading): its yes neither leaves for the main menu nor loses the outcome.
TEST_F(HudCameraScriptTest, AfterTheEndTheExitDialogsYesLeadsNowhere) {
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "outcome recorded" : "end claimed");
        running();
        backKey();
        ASSERT_TRUE(object("Canvas/ExitDialog")->activeSelf());
        if (recorded)
            hud().gameOverFunction();
        else
            ASSERT_TRUE(hud().beginRaceEnd());
        scenesSeen.clear();
        click("Canvas/ExitDialog/Yes");
        EXPECT_FALSE(object("Canvas/Loading")->activeSelf());
        frames(10);
        EXPECT_EQ(scenesSeen,
                  recorded ? std::vector<std::string>{"Game Over"} : std::vector<std::string>{});
        // Leaving for the main menu stores "Game" under this key, so an empty string shows that
        // the click did not get even that far.
        EXPECT_EQ(engine->prefs().getString("GamePlay"), "");
    }
}

TEST_F(HudCameraScriptTest, ARaceStartAndTheResultScreenPutTheVolumeBackToOne) {
    for (const char* scene : {"Carrier Mode", "Game Over"}) {
        SCOPED_TRACE(scene);
        // The volume belongs to the audio service, which outlives the scenes. A race left while
        // muted would stay silent in the next scene if that scene did not set it again.
        engine->service<platform::AudioSystem>()->setListenerVolume(0.f);
        if (std::string(scene) == "Game Over")
            ASSERT_TRUE(engine->loadSceneNow(scene));
        else
            startRace();
        frames(1);
        EXPECT_EQ(volume(), 1.f);
    }
}

TEST_F(HudCameraScriptTest, WhileTheLessonHoldsTheClockItShowsTheWholeLimit) {
    // The last argument starts the race with the lesson not yet seen, so isTime stays false. The
    // label is filled all the same: 200 s read as 3:20.
    startRace("CareerMode", 1, 1, 0);  // the lesson holds the clock
    frames(2);
    EXPECT_FALSE(hud().isTime);
    EXPECT_EQ(hud().timeText->text, " 3:20");
}

TEST_F(HudCameraScriptTest, BeforeTheClockIsReleasedTheBackKeyDoesNothing) {
    startRace("CareerMode", 1, 1, 0);  // the lesson holds the clock
    frames(2);
    backKey();
    EXPECT_FALSE(object("Canvas/ExitDialog")->activeSelf());
}

TEST_F(HudCameraScriptTest, ExitYesLeavesForTheMainMenuWithTheTimeScaleAtAThousandth) {
    running();
    backKey();
    click("Canvas/ExitDialog/Yes");
    EXPECT_EQ(engine->prefs().getString("GamePlay"), "Game");
    EXPECT_TRUE(object("Canvas/Loading")->activeSelf());
    // The volume is back before the load has run, while the time scale is left alone.
    EXPECT_EQ(volume(), 1.f);
    frames(10);
    EXPECT_EQ(engine->activeSceneName(), "Main Menu");
    // The time scale is kept by the engine across scene loads, so the dialog's value is still in
    // force in the menu. The pause menu's way home differs: it restores the scale to 1 before
    // leaving.
    EXPECT_EQ(engine->time().timeScale(), HudCameraScript::ExitDialogTimeScale);
}

TEST_F(HudCameraScriptTest, ExitNoReturnsToTheRace) {
    running();
    backKey();
    click("Canvas/ExitDialog/No");
    EXPECT_FALSE(object("Canvas/ExitDialog")->activeSelf());
    EXPECT_FALSE(get("HudCameraScript.isExit").asBool());
    EXPECT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_EQ(volume(), 1.f);
}

TEST_F(HudCameraScriptTest, RestartReloadsTheActiveSceneByName) {
    // Level and scene are chosen independently here, so a restart that worked out the scene from
    // the level number, or went to one fixed scene, would fail at least one row.
    const std::pair<int, const char*> table[] = {{2, "Level 8"}, {3, "Carrier Mode"}};
    for (auto [level, scene] : table) {
        SCOPED_TRACE(scene);
        closeFullScreenAd();  // the last case's restart video
        startRace("CareerMode", level, 1, 1, scene);
        seconds(0.2);
        click("Canvas/Controls/PauseBtn");
        closeFullScreenAd();
        scenesSeen.clear();
        click("Canvas/PauseMenu/Restart");
        // Checked before any frame runs: the restart undoes the pause itself and does not leave
        // that to the scene it loads.
        EXPECT_EQ(engine->time().timeScale(), 1.f);
        EXPECT_EQ(volume(), 1.f);
        frames(10);
        EXPECT_EQ(scenesSeen, std::vector<std::string>{scene});
    }
}

TEST_F(HudCameraScriptTest, TheMainMenuButtonLeavesAtFullSpeed) {
    running();
    click("Canvas/Controls/PauseBtn");
    closeFullScreenAd();
    click("Canvas/PauseMenu/MainMenu");
    EXPECT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_EQ(engine->prefs().getString("GamePlay"), "Game");
    frames(10);
    EXPECT_EQ(engine->activeSceneName(), "Main Menu");
}

TEST_F(HudCameraScriptTest, MusicAndSoundCarriersFollowTheirSettings) {
    // Zero means on for both settings. The 2 in the last row shows that any other value, and not
    // just 1, is meant to switch the carrier off. The settings are stored before the race starts,
    // and the carriers are checked right after it without a further frame.
    const std::pair<int, int> table[] = {{0, 0}, {1, 0}, {0, 2}};
    for (auto [music, sound] : table) {
        engine->prefs().setInt("Music", music);
        engine->prefs().setInt("Sound", sound);
        startRace();
        EXPECT_EQ(object("Music")->activeSelf(), music == 0);
        EXPECT_EQ(object("Sound")->activeSelf(), sound == 0);
    }
}

}  // namespace
}  // namespace mudlark::testing
