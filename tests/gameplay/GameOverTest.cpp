// The result screen: the panel per outcome, crediting, unlocking, rate-us 3 s of real time
// later, and where each button leads.
#include <gtest/gtest.h>

#include "app/RefPath.h"
#include "gameplay/GameOver.h"
#include "gameplay/RaceFixture.h"
#include "gameplay/ShippedSceneFixture.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::testing {
namespace {

// Plays the part of the race that came before: it stores a result, opens the result screen on it,
// and then works the screen as a player would. The tests read what the screen did from the
// preferences and from the calls recorded during the run.
class GameOverTest : public RaceTest {
protected:
    // The preferences are written before the load because the screen takes its result from them as
    // it comes up. Cash is put back on every call, so credits do not pile up from one table row to
    // the next.
    void open(const std::string& outcome, int earning, int timeLeft, int level, int unlocked,
              int cash = 1000) {
        auto& prefs = engine->prefs();
        prefs.setString("GameOver", outcome);
        prefs.setInt("Earning", earning);
        prefs.setInt("Time", timeLeft);
        prefs.setInt("Level", level);
        prefs.setInt("UnlockedLevel", unlocked);
        prefs.setInt("TotalEarning", cash);
        closeFullScreenAd();  // the last case's placement
        ASSERT_TRUE(engine->loadSceneNow("Game Over"));
        frames(1);
    }
    bool shown(const std::string& path) { return object(path)->activeSelf(); }
    // Goes through the UI system instead of calling the button's handler, so a button that cannot
    // be clicked fails the test, with the reason it gave.
    void click(const std::string& path) {
        std::string why;
        ASSERT_TRUE(engine->service<platform::UiSystem>()->click(*object(path), why)) << why;
    }
};

TEST_F(GameOverTest, EachOutcomeShowsItsPanelCreditsTheEarningAndFillsTheLabels) {
    struct Case {
        const char* outcome;
        int earning, time;
        const char *panel, *earningText, *timeText;
    };
    // A null panel means none of the three may show, though the earning is still credited and both
    // labels are still filled.
    const Case table[] = {
        {"LevelComplete", 150, 120, "Canvas/Complete", "150 XP", " 120 Sec"},
        {"TimeUp", 0, 0, "Canvas/TimeUp", "0 XP", " 0 Sec"},
        {"Crash", 0, 0, "Canvas/Crash", "0 XP", " 0 Sec"},
        {"", 90, 3, nullptr, "90 XP", " 3 Sec"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.outcome);
        open(c.outcome, c.earning, c.time, 3, 5);
        // All three panels are checked in each case, so a second panel left open fails as well.
        // The null test comes first because a std::string must not be compared with a null
        // pointer.
        for (const char* panel : {"Canvas/Complete", "Canvas/TimeUp", "Canvas/Crash"})
            EXPECT_EQ(shown(panel), c.panel && std::string(panel) == c.panel) << panel;
        EXPECT_EQ(shown("Confetti"), std::string(c.outcome) == "LevelComplete");
        // `open` starts the balance at 1000, so a completion worth 150 must leave 1150.
        EXPECT_EQ(engine->prefs().getInt("TotalEarning"), 1000 + c.earning);
        EXPECT_EQ(get("GameOver.earningTxt.text").asString(), c.earningText);
        EXPECT_EQ(get("GameOver.timeTxt.text").asString(), c.timeText);
        EXPECT_EQ(engine->prefs().getInt("UnlockedLevel"), 5);
        EXPECT_EQ(engine->time().timeScale(), 1.f);
    }
}

TEST_F(GameOverTest, CompletingTheFrontierUnlocksTheNextLevelAndAnEarlierOneDoesNot) {
    // Each row is the level played, the highest level unlocked before, and the value expected
    // after. Finishing level 7 with 7 unlocked gives 8; replaying level 3 with 5 unlocked leaves
    // 5. Finishing 15 stores 16 although no such level exists, so readers of the preference must
    // cope with a number past the last level.
    const std::tuple<int, int, int> table[] = {{1, 1, 2}, {7, 7, 8}, {3, 5, 5}, {15, 15, 16}};
    for (auto [level, unlocked, after] : table) {
        SCOPED_TRACE("level " + std::to_string(level) + " with " + std::to_string(unlocked));
        open("LevelComplete", 120, 80, level, unlocked);
        EXPECT_EQ(engine->prefs().getInt("UnlockedLevel"), after);
        EXPECT_TRUE(shown("Canvas/Complete"));
        EXPECT_EQ(shown("Canvas/Next"), level < 15);
    }
}

TEST_F(GameOverTest, NextDoesNothingAfterTheLastLevel) {
    open("LevelComplete", 150, 100, 15, 15);
    // Cleared after the screen has opened, because opening it writes preferences too; whatever is
    // recorded from here on comes from NextButton.
    adCalls.clear();
    prefWrites.clear();
    // Next is hidden after level 15, so the operation is called directly to show that it guards
    // itself and does not depend on the button being out of reach.
    findLiveComponent(*engine, "GameOver")->callOperation("NextButton");
    // Gives a delayed scene change time to show up before its absence is checked.
    frames(10);
    EXPECT_TRUE(adCalls.empty());
    EXPECT_TRUE(prefWrites.empty());
    EXPECT_EQ(engine->activeSceneName(), "Game Over");
    EXPECT_FALSE(shown("Canvas/Loading"));
}

TEST_F(GameOverTest, RateUsIsOfferedThreeSecondsOfRealTimeAfterACompletion) {
    open("LevelComplete", 150, 100, 2, 2);
    engine->time().setTimeScale(0.f);  // real time: not held up by the time scale
    // The two waits straddle the limit: at 2.9 s the prompt must still be hidden, and 0.15 s
    // later, at 3.05 s, it must be up.
    seconds(2.9);
    EXPECT_FALSE(shown("Canvas/RateUs"));
    seconds(0.15);
    EXPECT_TRUE(shown("Canvas/RateUs"));
    click("Canvas/RateUs/Now");
    EXPECT_FALSE(shown("Canvas/RateUs"));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], GameOver::storePage(engine->app()));

    open("LevelComplete", 150, 100, 2, 3);
    seconds(3.1);
    click("Canvas/RateUs/Later");
    EXPECT_FALSE(shown("Canvas/RateUs"));
    // Still the single address from the Now click above; Later must not add another.
    EXPECT_EQ(urls.size(), 1u);

    open("Crash", 0, 0, 2, 3);
    // Waits well past the 3 s, so a prompt that was merely late would be caught.
    seconds(4.0);
    EXPECT_FALSE(shown("Canvas/RateUs"));
}

TEST_F(GameOverTest, TheBackKeyAnswersRateUsLaterAndLeavesTheScreenAsItWas) {
    open("LevelComplete", 150, 100, 2, 3);
    seconds(3.1);
    ASSERT_TRUE(shown("Canvas/RateUs"));
    // Press and release go into separate frames, as they would with a real key.
    engine->input().queueKeyDown(platform::Key::Back);
    frames(1);
    engine->input().queueKeyUp(platform::Key::Back);
    frames(1);
    EXPECT_FALSE(shown("Canvas/RateUs"));
    // The key must do what Later does and nothing more: no store page, and no step back to another
    // scene.
    EXPECT_TRUE(urls.empty());
    EXPECT_EQ(engine->activeSceneName(), "Game Over");
    EXPECT_FALSE(shown("Canvas/Loading"));
}

using ShippedGameOverTest = ShippedSceneTest;

TEST_F(ShippedGameOverTest, ACompletionOpensOnNextThoughTheScreenWasDrawnBeforeItsFirstFrame) {
    engine->prefs().setString("GameOver", "LevelComplete");
    engine->prefs().setInt("UnlockedLevel", 3);
    engine->prefs().setInt("Level", 2);
    ASSERT_TRUE(engine->loadSceneNow("Game Over"));
    // The focus service outlives the scene change, so a choice it made too early could linger; the
    // test asks it for the focus before Next is active and then expects it to move there.
    auto* focus = engine->service<platform::UiFocus>();
    ASSERT_NE(focus, nullptr);
    focus->focused();  // a window draws the new screen, with its focus frame, before Next shows
    runFrames(*engine, 1);
    ASSERT_TRUE(engine->findByPath("Canvas/Next")->activeSelf());
    ASSERT_NE(focus->focused(), nullptr);
    EXPECT_EQ(focus->focused()->gameObject().name(), "Next");
    // A choice of the player's own stays put.
    ASSERT_TRUE(focus->move(platform::UiFocus::Direction::Left));
    // Another frame after the player's move, so that a screen which kept pulling the focus back to
    // Next would be caught.
    runFrames(*engine, 1);
    EXPECT_EQ(focus->focused()->gameObject().name(), "Home");
}

// The prompt comes up by itself 3 s after the result, wherever the player's focus was: an Enter
// pressed just then must answer Later, never open the store page.
TEST_F(ShippedGameOverTest, TheRatePromptOpensWithTheFocusOnLater) {
    struct Case {
        const char* name;
        int level;
        int leftPresses;  // moves of the focus before the prompt
    };
    // From Next, one press left reaches Home and a second reaches Restart. After level 15 there is
    // no Next, so that case starts with the focus on some other button.
    const Case cases[] = {{"on Next", 2, 0}, {"moved to Restart", 2, 2}, {"the last level", 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> urls;
        // The lambda holds a reference to this round's `urls`, so the listener has to be removed
        // before the round ends and the vector goes away.
        const int listener = engine->events().addListener(
            [&](std::string_view event, const platform::Events::Fields&) {
                if (event == "url")
                    urls.emplace_back(event);
            });
        engine->prefs().setString("GameOver", "LevelComplete");
        engine->prefs().setInt("UnlockedLevel", c.level);
        engine->prefs().setInt("Level", c.level);
        ASSERT_TRUE(engine->loadSceneNow("Game Over"));
        runFrames(*engine, 2);
        auto* focus = engine->service<platform::UiFocus>();
        for (int i = 0; i < c.leftPresses; ++i)
            ASSERT_TRUE(focus->move(platform::UiFocus::Direction::Left));
        runFrames(*engine, 190);  // 3.2 s
        ASSERT_TRUE(engine->findByPath("Canvas/RateUs")->activeSelf());
        ASSERT_NE(focus->focused(), nullptr);
        EXPECT_EQ(focus->focused()->gameObject().name(), "Later");
        // Nothing moves the focus between the prompt's appearance and this key, so Enter lands on
        // whatever the prompt itself selected.
        engine->input().queueKeyDown(platform::Key::Enter);
        runFrames(*engine, 1);
        engine->input().queueKeyUp(platform::Key::Enter);
        runFrames(*engine, 1);
        EXPECT_FALSE(engine->findByPath("Canvas/RateUs")->activeSelf());
        EXPECT_TRUE(urls.empty());
        engine->events().removeListener(listener);
    }
}

// The credit saturates at the ends of the 32-bit range instead of wrapping (a wrap would be a
// debt, and signed overflow is undefined).
TEST_F(GameOverTest, TheCreditStaysWithinTheRangeOfTheBalance) {
    // The first row would reach 2147483750 and must stop at 2147483647; the third lands exactly on
    // that limit, showing that the clamp does not bite early. The lower limit is spelled as a
    // subtraction because 2147483648 alone does not fit an int.
    const struct {
        int cash, earning, after;
    } table[] = {{2147483600, 150, 2147483647},
                 {2147483647, 90, 2147483647},
                 {2147483497, 150, 2147483647},
                 {-2147483600, -150, -2147483647 - 1},
                 {1000, 150, 1150}};
    for (const auto& c : table) {
        SCOPED_TRACE(std::to_string(c.cash) + " + " + std::to_string(c.earning));
        open("LevelComplete", c.earning, 100, 3, 5, c.cash);
        EXPECT_EQ(engine->prefs().getInt("TotalEarning"), c.after);
    }
}

TEST_F(GameOverTest, TheButtonsLeadToTheRightDrivingSceneOrTheMainMenu) {
    struct Case {
        const char* button;
        int level;
        const char* scene;
        int levelAfter;
    };
    // Levels 2 and 8 play in the scene Level 8, so the rows cross between the scenes in both
    // directions: Next after 1 enters it and Next after 2 leaves it again.
    const Case table[] = {
        {"Canvas/Next", 1, "Level 8", 2},         {"Canvas/Next", 2, "Carrier Mode", 3},
        {"Canvas/Next", 7, "Level 8", 8},         {"Canvas/Restart", 8, "Level 8", 8},
        {"Canvas/Restart", 4, "Carrier Mode", 4}, {"Canvas/Home", 4, "Main Menu", 4}};
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.button) + " after level " + std::to_string(c.level));
        open("LevelComplete", 150, 100, c.level, 15);
        // Loading the result screen is a scene change too, so the record is cleared after `open`;
        // the check below wants exactly one entry.
        scenesSeen.clear();
        click(c.button);
        // Checked before any frame runs: the loading panel has to come up with the click itself,
        // ahead of the scene change.
        EXPECT_TRUE(shown("Canvas/Loading"));
        frames(10);
        EXPECT_EQ(scenesSeen, std::vector<std::string>{c.scene});
        // Next stores the following level before the scene loads, while Restart and Home leave the
        // number alone.
        EXPECT_EQ(engine->prefs().getInt("Level"), c.levelAfter);
        if (std::string(c.scene) == "Main Menu") {
            EXPECT_EQ(engine->prefs().getString("GamePlay"), "Game");
        }
    }
}

}  // namespace
}  // namespace mudlark::testing
