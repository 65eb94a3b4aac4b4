// Level selection: the opening page, marks and pre-selection for a range of stored frontiers,
// choosing unlocked and locked levels, the lock dialog under the free-cash dialog with the back
// key, paging, Play for the two driving scenes, Back.
#include <string>
#include <vector>

#include "menus/BubbleFast.h"
#include "menus/CashText.h"
#include "menus/LevelSelection.h"
#include "menus/MenuFixture.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/PrefKeys.h"

namespace mudlark::testing {
namespace {

// Checks level selection by storing a frontier, the highest unlocked level, before the scene opens
// and then reading pages, level buttons and stored choice. The helpers take levels from 1 and
// pages from 0, and read a button's children by position: status label, lock, chosen mark. Because
// the screen picks its page and level while opening, preferences must be set before open(). Slides
// and the mission description need simulated time to finish, so tests run some seconds before
// comparing them. Later tests choose levels, stack dialogs under the back key, page with the
// arrows and start the driving scenes.
class LevelSelectionTest : public MenuTest {
protected:
    LevelSelection& levels() { return *LevelSelection::instance; }
    platform::GameObject& button(int level) { return *levels().LevelBtns[size_t(level - 1)]; }
    std::string status(int level) {
        return button(level).child(0)->getComponent<platform::Text>()->text;
    }
    bool locked(int level) { return button(level).child(1)->activeSelf(); }
    bool chosen(int level) { return button(level).child(2)->activeSelf(); }
    bool pulsing(int level) { return button(level).getComponent<BubbleFast>()->enabled(); }
    float pageX(int page) {
        return levels()
            .chapters[size_t(page)]
            ->getComponent<platform::RectTransform>()
            ->anchoredPosition.x;
    }
    bool interactable(const char* path) { return component<platform::Button>(path)->interactable; }
    std::string typed() { return levels().MissionDescription->textComp->text; }
};

// One stored frontier and the settled screen it must lead to. Highest differs from stored where
// the value lies outside 1 to 15: 0 becomes 1 and 20 becomes 15.
struct Opening {
    int stored;        // "UnlockedLevel" before the screen opens
    int highest;       // what it holds after
    float pages[4];    // anchored x of each page once the slides have settled
    bool left, right;  // arrows interactable
};

TEST_F(LevelSelectionTest, OpensOnThePageOfTheHighestUnlockedLevel) {
    // The cases sit on both sides of a page border, such as 4 and 5. For 9 the page is (9 - 1) / 4
    // = 2, so two pages are parked at -1800, the third is at 0 and the last waits at 2000.
    const Opening cases[] = {
        {0, 1, {0, 2000, 2000, 2000}, false, true},
        {4, 4, {0, 2000, 2000, 2000}, false, true},
        {5, 5, {-1800, 0, 2000, 2000}, true, true},
        {9, 9, {-1800, -1800, 0, 2000}, true, true},
        {13, 13, {-1800, -1800, -1800, 0}, true, false},
        {20, 15, {-1800, -1800, -1800, 0}, true, false},
    };
    for (const Opening& c : cases) {
        SCOPED_TRACE(c.stored);
        setPref(prefs::UnlockedLevel, c.stored);
        // A leftover choice of 7 shows that opening replaces the stored level with the frontier.
        setPref(prefs::Level, 7);
        open("Level Selection");
        EXPECT_EQ(pref(prefs::UnlockedLevel), c.highest);
        EXPECT_EQ(pref(prefs::Level), c.highest);
        seconds(1.1);
        for (int page = 0; page < 4; ++page)
            EXPECT_FLOAT_EQ(pageX(page), c.pages[page]) << page;
        EXPECT_EQ(interactable("Canvas/LeftArrow"), c.left);
        EXPECT_EQ(interactable("Canvas/RightArrow"), c.right);
        // Integer division gives four levels to a page: 4 stays on page 0, 5 starts page 1, and 13
        // to 15 share page 3.
        EXPECT_EQ(int(field(levels(), "count").asInt()), (c.highest - 1) / 4);
        for (int level = 1; level <= 15; ++level) {
            SCOPED_TRACE(level);
            // Levels below the frontier are completed, the frontier itself is new, chosen and
            // pulsing, and those above it are locked with an empty label.
            const bool reached = level <= c.highest;
            EXPECT_EQ(status(level), level == c.highest ? "NEW" : reached ? "COMPLETED" : "");
            EXPECT_EQ(locked(level), !reached);
            EXPECT_EQ(chosen(level), level == c.highest);
            EXPECT_EQ(pulsing(level), level == c.highest);
        }
        // Leaves time for the description to be complete, since the whole text is compared.
        seconds(4);
        EXPECT_EQ(typed(), levels().ObjectivesOfMission[size_t(c.highest - 1)]);
        EXPECT_TRUE(component<platform::Button>("Canvas/Play")->interactable);
    }
}

TEST_F(LevelSelectionTest, ALowerUnlockedLevelTakesThePulseAndTheMarkButNotTheNewLabel) {
    setPref(prefs::UnlockedLevel, 6);
    open("Level Selection");
    seconds(1);
    // Frontier 6 opens the second page, so this button's page is already parked to the left. The
    // click finds it by path all the same.
    ASSERT_TRUE(click("Canvas/Pages/Chapter1/Level3"));
    EXPECT_EQ(pref(prefs::Level), 3);
    EXPECT_TRUE(pulsing(3));
    EXPECT_TRUE(chosen(3));
    EXPECT_FALSE(pulsing(6));
    EXPECT_FALSE(chosen(6));
    // The pulse works on the button's scale, so a button that loses it must also be back at 1.
    EXPECT_FLOAT_EQ(button(6).transform().localScale().x, 1.f);
    EXPECT_EQ(status(6), "NEW");
    EXPECT_EQ(status(3), "COMPLETED");
    seconds(4);
    EXPECT_EQ(typed(), levels().ObjectivesOfMission[2]);
}

TEST_F(LevelSelectionTest, ALockedLevelOpensTheLockDialogWithItsPopAndKeepsTheChoice) {
    setPref(prefs::UnlockedLevel, 2);
    open("Level Selection");
    ASSERT_TRUE(click("Canvas/Pages/Chapter1/Level4"));
    EXPECT_TRUE(levels().IsLocked);
    EXPECT_TRUE(shown("Canvas/LockDialog"));
    // A refused choice must not reach the store: the level stays at the frontier, 2.
    EXPECT_EQ(pref(prefs::Level), 2);
    EXPECT_TRUE(chosen(2));
    // The pop is caught in mid-swing, a few frames after opening, when the panel is larger than
    // its normal size.
    frames(6);
    EXPECT_GT(object("Canvas/LockDialog/Panel")->transform().localScale().x, 1.01f);
    ASSERT_TRUE(click("Canvas/LockDialog/Panel/Ok"));
    EXPECT_FALSE(levels().IsLocked);
    EXPECT_FALSE(shown("Canvas/LockDialog"));
}

TEST_F(LevelSelectionTest, FreeCashOverTheLockDialogTakesThreeBackPresses) {
    open("Level Selection");
    // Nothing is stored, so the frontier is 1 and level 9 is locked, which opens the lock dialog.
    levels().LevelNo(9);
    CashText::instance->WatchVideoFuncShow();
    back();
    EXPECT_FALSE(shown("Canvas/WatchVideo"));
    EXPECT_TRUE(shown("Canvas/LockDialog"));
    EXPECT_TRUE(levels().IsLocked);
    back();
    EXPECT_FALSE(shown("Canvas/LockDialog"));
    EXPECT_FALSE(levels().IsLocked);
    // The second press may only close the lock dialog; leaving takes a press of its own.
    EXPECT_FALSE(shown("Canvas/Loading"));
    // Cleared here so that front() is the first call made by the third press.
    adCalls.clear();
    back();
    EXPECT_TRUE(shown("Canvas/Loading"));
    EXPECT_EQ(adCalls.front(), "hide-banner");
    EXPECT_EQ(prefText(prefs::GamePlay), "NotGame");
    EXPECT_TRUE(reaches("Mode Selection"));
}

// Unlike free cash, open settings block the back key here: neither dialog closes.
TEST_F(LevelSelectionTest, BackWithSettingsOpenOverTheLockDialogDoesNothing) {
    open("Level Selection");
    levels().LevelNo(9);
    CashText::instance->SettingFunc();
    back();
    EXPECT_TRUE(shown("Canvas/SettingDialog"));
    EXPECT_TRUE(shown("Canvas/LockDialog"));
}

TEST_F(LevelSelectionTest, PagingStopsAtBothEnds) {
    open("Level Selection");
    // Called directly because the arrow is not interactable on the first page; the method has to
    // hold the limit itself.
    levels().LeftFun();
    EXPECT_FALSE(interactable("Canvas/LeftArrow"));
    EXPECT_TRUE(interactable("Canvas/RightArrow"));
    // Three clicks without waiting for the slides lead from page 0 to page 3.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(click("Canvas/RightArrow")) << i;
    seconds(0.6);
    // A page left through the arrow parks at -2000, whereas pages passed over on opening park at
    // -1800.
    EXPECT_FLOAT_EQ(pageX(2), -2000);
    EXPECT_FLOAT_EQ(pageX(3), 0);
    EXPECT_TRUE(interactable("Canvas/LeftArrow"));
    EXPECT_FALSE(interactable("Canvas/RightArrow"));
    levels().RightFun();
    seconds(0.6);
    EXPECT_FLOAT_EQ(pageX(3), 0) << "no page past the last";
    EXPECT_TRUE(interactable("Canvas/LeftArrow"));
    EXPECT_FALSE(interactable("Canvas/RightArrow"));
    // Steps back to the first page, again without pauses, so overlapping slides must still settle
    // in the right places.
    for (int i = 0; i < 3; ++i)
        levels().LeftFun();
    seconds(0.6);
    EXPECT_FLOAT_EQ(pageX(0), 0);
    EXPECT_FLOAT_EQ(pageX(1), 2000);
    EXPECT_FALSE(interactable("Canvas/LeftArrow"));
    EXPECT_TRUE(interactable("Canvas/RightArrow"));
}

TEST_F(LevelSelectionTest, PlayLoadsTheDrivingSceneOfTheChosenLevel) {
    // The scene name does not follow the level number: 2 and 8 both load "Level 8", while 1 and 15
    // load "Carrier Mode".
    const std::pair<int, const char*> cases[] = {
        {2, "Level 8"}, {8, "Level 8"}, {1, "Carrier Mode"}, {15, "Carrier Mode"}};
    for (auto [level, scene] : cases) {
        SCOPED_TRACE(level);
        // A frontier of 15 unlocks every level, so LevelNo() accepts each case. The scene is
        // opened anew because the previous case ended in a driving scene.
        setPref(prefs::UnlockedLevel, 15);
        open("Level Selection");
        levels().LevelNo(level);
        adCalls.clear();
        ASSERT_TRUE(click("Canvas/Play"));
        EXPECT_EQ(adCalls.front(), "hide-banner");
        EXPECT_TRUE(shown("Canvas/Loading"));
        EXPECT_TRUE(reaches(scene));
    }
}

}  // namespace
}  // namespace mudlark::testing
