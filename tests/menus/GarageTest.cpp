// The vehicle garage: first visit, prices and stats, the purchase flow and its two dialogs, the
// back-key rows over its own dialog flags and the dialog controller's, selection, the arrows,
// and the camera glide.
#include <algorithm>

#include "menus/CamLerp.h"
#include "menus/CarChange.h"
#include "menus/CashText.h"
#include "menus/MenuFixture.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/PrefKeys.h"

namespace mudlark::testing {
namespace {

// Drives the vehicle garage through its public methods, scene buttons and the back key, then
// checks labels, dialogs, stored values and recorded ad calls. Screen state lives in the CarChange
// instance and in the preference store, so a typical test stores cash or ownership, steps to a
// vehicle, runs a frame and then acts. Vehicles are indexed from zero in the lists but numbered
// from one in scene paths and preference keys. The camera tests at the end reuse the same opened
// scene and follow a glide between viewpoints over simulated time.
const char* const Unlock = "Canvas/UnlockDialog";
const char* const Insufficient = "Canvas/InsufficientDialog";

class GarageTest : public MenuTest {
protected:
    // The base set-up has to come first, because open() needs the engine it creates.
    void SetUp() override {
        MenuTest::SetUp();
        open("Vehicle Selection");
    }
    // Reads the static pointer on each call, so a test that loads the scene again does not hold on
    // to a reference from the previous load.
    CarChange& garage() { return *CarChange::instance; }
    std::string price() { return garage().PriceTxt->text; }
};

TEST_F(GarageTest, FirstVisitOwnsVehicleOneAndShowsIt) {
    EXPECT_EQ(pref(prefs::Vehicle1), 1);
    EXPECT_EQ(price(), "Owned");
    EXPECT_TRUE(shown("Canvas/Purchase/Select"));
    EXPECT_FALSE(shown("Canvas/Purchase/Buy"));
    EXPECT_FALSE(shown("Canvas/LeftArrow"));
    EXPECT_TRUE(shown("Canvas/RightArrow"));
    // The whole list is compared, so an extra call or another order fails too. The fixture records
    // from before the scene opens and joins call and position with a space.
    EXPECT_EQ(adCalls, (std::vector<std::string>{"initialise", "show-banner bottom"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown("Showroom/Vehicle" + std::to_string(i + 1)), i == 0);
}

TEST_F(GarageTest, BrowsingShowsPriceStatsAndOnlyTheVehicleOnShow) {
    setPref(prefs::TotalEarning, 75);
    // Own figures keep the expectations independent of the scene file. A fill is the speed over
    // 100: 50 gives 0.5 for the second vehicle and 100 gives a full bar for the last.
    garage().Price = {0, 300, 800, 1500};
    garage().Speed = {35, 50, 70, 100};
    ASSERT_TRUE(click("Canvas/RightArrow"));
    frames(1);
    EXPECT_EQ(price(), "300xp's") << "the price carries no space";
    EXPECT_EQ(garage().totalEarningTxt->text, "75 xp's") << "the cash label does";
    EXPECT_FLOAT_EQ(garage().details[0]->fillAmount, 0.5f);
    EXPECT_TRUE(shown("Canvas/Purchase/Buy"));
    EXPECT_FALSE(shown("Canvas/Purchase/Select"));
    EXPECT_TRUE(shown("Showroom/Vehicle2"));
    EXPECT_FALSE(shown("Showroom/Vehicle1"));
    EXPECT_TRUE(shown("Canvas/LeftArrow"));
    // Two more steps go from index 1 to index 3, the last of the four.
    garage().RightFun();
    garage().RightFun();
    frames(1);
    EXPECT_FLOAT_EQ(garage().details[0]->fillAmount, 1.f);
    EXPECT_FALSE(shown("Canvas/RightArrow")) << "the last vehicle hides the right arrow";
}

TEST_F(GarageTest, CashEqualToThePriceBuysThroughSelectButNotThroughShowDialogs) {
    garage().RightFun();
    // Index 1 is the second vehicle, the one on show after a single step right. Cash exactly at
    // the price is the one amount on which the two routes disagree.
    setPref(prefs::TotalEarning, garage().Price[1]);
    frames(1);
    garage().showDialogs();
    EXPECT_TRUE(shown(Insufficient)) << "showDialogs wants strictly more cash";
    EXPECT_FALSE(shown(Unlock));
    EXPECT_FALSE(garage().IsInsufficient) << "and sets no flag";
    garage().InsufficientCashOk();

    // The same cash now goes through the button, which accepts an equal amount and, unlike
    // showDialogs(), also raises the flag that belongs to the dialog.
    ASSERT_TRUE(click("Canvas/Purchase/Buy"));
    EXPECT_TRUE(shown(Unlock));
    EXPECT_TRUE(garage().IsUnlock);
    EXPECT_FALSE(garage().IsInsufficient);
}

TEST_F(GarageTest, TooLittleCashOpensTheNotEnoughCashDialog) {
    garage().RightFun();
    // One below the price is the largest amount that must still be refused.
    setPref(prefs::TotalEarning, garage().Price[1] - 1);
    frames(1);
    ASSERT_TRUE(click("Canvas/Purchase/Buy"));
    EXPECT_TRUE(shown(Insufficient));
    EXPECT_TRUE(garage().IsInsufficient);
    ASSERT_TRUE(click("Canvas/InsufficientDialog/Panel/Ok"));
    EXPECT_FALSE(shown(Insufficient));
    EXPECT_FALSE(garage().IsInsufficient);
}

TEST_F(GarageTest, APurchaseLowersTheCashAndSwapsTheButtonsWithoutSelecting) {
    garage().RightFun();
    garage().RightFun();
    const int cost = garage().Price[2];
    // The surplus of 40 shows that exactly the price is taken, not the whole balance.
    setPref(prefs::TotalEarning, cost + 40);
    frames(1);
    ASSERT_TRUE(click("Canvas/Purchase/Buy"));
    ASSERT_TRUE(click("Canvas/UnlockDialog/Panel/Buy"));
    EXPECT_EQ(pref(prefs::TotalEarning), 40);
    EXPECT_EQ(pref(prefs::Vehicle3), 1);
    EXPECT_FALSE(garage().IsUnlock);
    EXPECT_FALSE(shown(Unlock));
    // The buttons have to be swapped by the purchase itself, as no frame has run since the click;
    // the price label is read only after one.
    EXPECT_TRUE(shown("Canvas/Purchase/Select"));
    EXPECT_FALSE(shown("Canvas/Purchase/Buy"));
    EXPECT_EQ(pref(prefs::Vehicle), 0) << "buying does not select";
    frames(1);
    EXPECT_EQ(price(), "Owned");
    EXPECT_EQ(engine->activeSceneName(), "Vehicle Selection");
}

// A direct call skips both dialogs but still checks the cash. The first purchase spends
// everything, so the second, on the third vehicle, has 0 to pay with and must leave it unowned.
TEST_F(GarageTest, UnlockFunctionBuysWithoutAConfirmation) {
    garage().RightFun();
    setPref(prefs::TotalEarning, garage().Price[1]);
    garage().unlockFunction();
    EXPECT_EQ(pref(prefs::TotalEarning), 0);
    EXPECT_EQ(pref(prefs::Vehicle2), 1);
    garage().RightFun();
    garage().unlockFunction();
    EXPECT_EQ(pref(prefs::Vehicle3), 0) << "nothing left to pay with";
}

TEST_F(GarageTest, SelectingAnOwnedVehicleStoresItAndLeavesForModeSelection) {
    setPref(prefs::Vehicle2, 1);
    garage().RightFun();
    frames(1);
    // Drops the calls made while the scene opened, so that front() is the first call caused by the
    // selection.
    adCalls.clear();
    ASSERT_TRUE(click("Canvas/Purchase/Select"));
    EXPECT_EQ(pref(prefs::Vehicle), 2);
    EXPECT_EQ(adCalls.front(), "hide-banner");
    EXPECT_TRUE(shown("Canvas/Loading"));
    EXPECT_TRUE(reaches("Mode Selection"));
}

// The four flags say what is open before the press. The outcome is both trace text and key: the
// checks compare it with fixed strings, so its spelling matters, and "nothing" matches none of
// them, which leaves every dialog expected as it was.
struct BackRow {
    bool settings, freeCash, unlock, insufficient;
    const char* outcome;  // what the press does
};

TEST_F(GarageTest, BackKeyRows) {
    // The row that leaves has to stay last. It writes "NotGame" to the store shared by the rows,
    // and reloading the scene does not clear that, while every other row expects an empty text.
    const BackRow rows[] = {
        {true, false, false, false, "closes settings"},
        {false, true, false, false, "closes free cash"},
        {false, true, false, true, "closes free cash"},
        {false, false, true, false, "closes the purchase"},
        {false, false, false, true, "closes not enough cash"},
        {false, false, true, true, "nothing"},
        {true, true, false, false, "nothing"},
        {true, false, true, false, "nothing"},
        {false, true, true, false, "nothing"},
        {false, false, false, false, "leaves"},
    };
    for (const BackRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.settings << row.freeCash << row.unlock
                                          << row.insufficient << " " << row.outcome);
        open("Vehicle Selection");
        CashText& dialogs = *CashText::instance;
        if (row.settings)
            dialogs.SettingFunc();
        if (row.freeCash)
            dialogs.WatchVideoFuncShow();
        // Flag and dialog object are separate state, so both are set by hand. This also allows
        // combinations with two dialogs open at once.
        if (row.unlock)
            garage().IsUnlock = true, object(Unlock)->setActive(true);
        if (row.insufficient)
            garage().IsInsufficient = true, object(Insufficient)->setActive(true);
        back();
        const std::string outcome = row.outcome;
        // Each dialog stays open if the row opened it and the outcome does not name it. With free
        // cash and not enough cash both open, the press closes the first and the second keeps its
        // flag.
        EXPECT_EQ(shown("Canvas/SettingDialog"), row.settings && outcome != "closes settings");
        EXPECT_EQ(shown("Canvas/WatchVideo"), row.freeCash && outcome != "closes free cash");
        EXPECT_EQ(garage().IsUnlock, row.unlock && outcome != "closes the purchase");
        EXPECT_EQ(shown(Unlock), row.unlock && outcome != "closes the purchase");
        EXPECT_EQ(garage().IsInsufficient, row.insufficient && outcome != "closes not enough cash");
        EXPECT_EQ(shown("Canvas/Loading"), outcome == "leaves");
        EXPECT_EQ(prefText(prefs::GamePlay), outcome == "leaves" ? "NotGame" : "");
    }
}

TEST_F(GarageTest, BackLeavesForTheMainMenuOnceEvenWhenPressedAgainWhileLoading) {
    adCalls.clear();
    back();
    back();
    EXPECT_EQ(std::count(adCalls.begin(), adCalls.end(), "hide-banner"), 1);
    EXPECT_TRUE(reaches("Main Menu"));
    // Further frames after arrival give a second load, had one been requested, time to show up in
    // the record.
    frames(10);
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Main Menu"), 1) << "one load only";
}

TEST_F(GarageTest, ASingleVehicleShowsTheLeftArrowAndStaysOnLeft) {
    // One vehicle is first and last at once. The right arrow hides as for a last vehicle, but the
    // left one shows, although index 0 of a longer list hides it.
    garage().vehicleList.resize(1);
    frames(1);
    EXPECT_TRUE(shown("Canvas/LeftArrow"));
    EXPECT_FALSE(shown("Canvas/RightArrow"));
    garage().LeftFun();
    EXPECT_EQ(garage().activeObjectIdx, 0);
    EXPECT_TRUE(shown("Showroom/Vehicle1"));
}

// Adds access to the showroom camera and its viewpoints, both numbered from zero here. The current
// viewpoint number is read through the component's visitor.
class CamLerpTest : public GarageTest {
protected:
    CamLerp& cam() { return *component<CamLerp>("ShowroomCamera"); }
    int num() { return int(field(cam(), "num").asInt()); }
    platform::Vec3 camPos() { return object("ShowroomCamera")->transform().position(); }
    platform::Vec3 viewPos(int i) {
        return object("Viewpoints")->child(size_t(i))->transform().position();
    }
};

TEST_F(CamLerpTest, NextAndPreviousStopAtTheEndsAndRestartTheGlide) {
    cam().OnPrevious();
    EXPECT_EQ(num(), 0);
    // Six steps over four viewpoints overshoot on purpose; the number must stop at 3.
    for (int i = 0; i < 6; ++i)
        cam().OnNext();
    EXPECT_EQ(num(), 3);
    seconds(1);
    // One second of a five-second glide puts t near 0.2, so 0.15 leaves some slack.
    EXPECT_GT(cam().t, 0.15f);
    // At the end the number cannot rise, yet the call still sets t back to 0.
    cam().OnNext();
    EXPECT_EQ(num(), 3);
    EXPECT_EQ(cam().t, 0.f);
    // This call moves the number as well as returning a position, so the wrap to 0 can only be
    // checked after it.
    EXPECT_NE(cam().GetNextPosition(), nullptr);
    EXPECT_EQ(num(), 0) << "from the last viewpoint the next position wraps to the first";
}

TEST_F(CamLerpTest, TheGlideArrivesExactlyWhenItsFiveSecondsAreUp) {
    ASSERT_TRUE(click("Canvas/RightArrow"));
    seconds(0.5);
    EXPECT_GT(platform::distance(camPos(), viewPos(1)), 0.1f);
    // Together with the first half second this makes 5.1 seconds, just past the full glide, so t
    // may end slightly above 1 while the camera rests on the viewpoint.
    seconds(4.6);
    EXPECT_GE(cam().t, 1.f);
    EXPECT_LT(platform::distance(camPos(), viewPos(1)), 1e-4f);
    EXPECT_LT(platform::angle(object("ShowroomCamera")->transform().rotation(),
                              object("Viewpoints")->child(1)->transform().rotation()),
              0.05f);
}

}  // namespace
}  // namespace mudlark::testing
