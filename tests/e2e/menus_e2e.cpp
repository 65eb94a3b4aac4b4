// The front-end menus driven by a script through the headless runner: from the main menu on a
// fresh install through the garage (buy and select a vehicle), mode selection (career) and level
// selection (pick a level) to the request for the driving scene.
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

// The stages run in one session and lean on the prefs left before them, so their order matters.
// The cash is set to 420 and vehicle 2 costs 300, which leaves the 120 that the garage, mode and
// level screens must then show. Buying and choosing are checked apart: after the purchase Vehicle2
// is 1 while Vehicle is still 0, and only Select makes it 2. Likewise, a click on the locked level
// 2 must leave Level at 1. The last wait gives the level screen time to ask for the driving scene,
// which the test looks for in the events.
const char* const Walk = R"(
# Main menu, first run: the privacy panel, the exit dialog over it, acceptance.
frames 1
expect MainMenu.PrivacyPolicy.active true
expect CashText.Privacy true
key back
frames 1
expect CashText.isexit true
expect CashText.ExitDialoge.active true
key back
frames 1
expect CashText.isexit false
expect MainMenu.PrivacyPolicy.active true
click Canvas/PrivacyPolicy/Panel/Accept
expect pref Privacy 1
expect MainMenu.HandImage.active false
expect MainMenu.EarningText.text "0 Xp's"
pref set TotalEarning 420
frames 1
expect MainMenu.EarningText.text "420 Xp's"
expect CashText.EarningTxt.text "420 xp's"
click Canvas/Menu/Play
expect MainMenu.Loading.active true
until scene "Vehicle Selection" 5

# Garage, once the main menu's interstitial has run its 5 s: vehicle 1 owned, buy vehicle 2
# with exactly enough left over, then select it.
wait 5
expect pref Vehicle1 1
expect CarChange.PriceTxt.text "Owned"
expect CarChange.totalEarningTxt.text "420 xp's"
expect CarChange.leftButton.active false
click Canvas/RightArrow
frames 1
expect CarChange.activeObjectIdx 1
expect CarChange.PriceTxt.text "300xp's"
expect CarChange.details[0].fill 0.55
expect CarChange.BuyBtn.active true
expect CarChange.SelectBtn.active false
click Canvas/Purchase/Buy
expect CarChange.IsUnlock true
expect CarChange.unlockDialog.active true
click Canvas/UnlockDialog/Panel/Buy
expect pref TotalEarning 120
expect pref Vehicle2 1
expect pref Vehicle 0
expect CarChange.IsUnlock false
expect CarChange.SelectBtn.active true
frames 1
expect CarChange.PriceTxt.text "Owned"
expect CarChange.totalEarningTxt.text "120 xp's"
click Canvas/Purchase/Select
expect pref Vehicle 2
expect log "Vehicle2"
until scene "Mode Selection" 5

# Mode selection: free mode shown first, career chosen, its description typed.
frames 1
expect ModeSelection.FreeModebtn.child[1].active true
expect ModeSelection.CareerModeBtn.child[1].active false
expect ModeSelection.EarningText.text "120 Xp's"
click Canvas/Modes/CareerMode
expect pref Mode "CareerMode"
expect ModeSelection.CareerModeBtn.child[1].active true
expect ModeSelection.FreeModebtn.child[1].active false
wait 4
expect ModeSelection.MissionDescription.text "CAREER: fifteen timed runs over four chapters. Reach the parking spot before the clock runs out to earn xp's and open the next level."
click Canvas/Play
until scene "Level Selection" 5

# Level selection on a fresh career: level 1 new and chosen, level 2 locked.
frames 1
expect pref UnlockedLevel 1
expect pref Level 1
expect LevelSelection.LevelBtns[0].child[0].text "NEW"
expect LevelSelection.LevelBtns[0].child[1].active false
expect LevelSelection.LevelBtns[0].child[2].active true
expect LevelSelection.LevelBtns[1].child[1].active true
expect LevelSelection.Leftbtn.interactable false
expect LevelSelection.LevelCashText.text "120 Xp's"
click Canvas/Pages/Chapter1/Level2
expect LevelSelection.IsLocked true
expect pref Level 1
key back
frames 1
expect LevelSelection.IsLocked false
expect LevelSelection.LockDialoge.active false
click Canvas/Pages/Chapter1/Level1
expect log "Level Loaded"
expect pref Level 1
click Canvas/Play
expect LevelSelection.Loading.active true
wait 1
)";

// True when a single event carries every key of `subset` with an equal value. Further keys in the
// event are ignored, so a caller names only the fields it cares about; an empty `subset` matches
// the first event there is.
bool has(const std::vector<json>& ev, const json& subset) {
    for (auto& e : ev) {
        // Starts afresh for each event, so a key matched in one event and a value in another never
        // add up to a hit.
        bool all = true;
        for (auto& [k, v] : subset.items())
            all = all && e.contains(k) && e[k] == v;
        if (all)
            return true;
    }
    return false;
}

}  // namespace

TEST(MenusEndToEnd, FromTheMainMenuToTheDrivingScene) {
    TempDir dir;
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Main Menu", "--script", "-"}, Walk);
    // An ASSERT, since the event checks below would only add misleading failures after a walk that
    // broke off half way.
    ASSERT_EQ(r.status, 0) << r.err;
    auto ev = parseEvents(r.out);

    // Every placement and banner call, in the order the screens make them.
    std::vector<std::string> ads;
    // Flattens each ad event to its call, plus a space and the position if it has one, as in
    // "show-banner top". The position is looked up first because reading a missing one as a string
    // would throw.
    for (auto& e : ev)
        if (e["event"] == "ad")
            ads.push_back(e["call"].get<std::string>().append(
                e.contains("position") ? std::string(" ").append(e["position"].get<std::string>())
                                       : ""));
    // Compares the whole list, so an extra, missing or swapped call fails. Each banner shown is
    // hidden before the next one appears.
    EXPECT_EQ(ads, (std::vector<std::string>{"initialise", "show-interstitial",
                                             "show-banner bottom", "hide-banner", "show-banner top",
                                             "hide-banner", "show-banner top", "hide-banner"}));
    EXPECT_TRUE(has(ev, {{"event", "pref"}, {"key", "Mode"}, {"value", "CareerMode"}}));
    // The value is the number 2; an event holding the string "2" would not match.
    EXPECT_TRUE(has(ev, {{"event", "pref"}, {"key", "Vehicle"}, {"value", 2}}));
    // The level screen asks for "Carrier Mode": it becomes active, or, while the driving scene
    // is not in this build, the loader reports the name it was asked for.
    bool requested = false;
    // Either kind of event is enough, and one hit keeps the flag set through the rest of the loop.
    for (auto& e : ev)
        requested = requested || (e["event"] == "scene" && e["name"] == "Carrier Mode") ||
                    (e["event"] == "log" &&
                     e["text"].get<std::string>().find("[Carrier Mode]") != std::string::npos);
    EXPECT_TRUE(requested) << r.out;
}

// Each step waits for the screen before it to be active, then two frames more, before the next
// back key, so no press lands on the screen being left.
TEST(MenusEndToEnd, BackKeyWalksTheMenuChainInReverse) {
    TempDir dir;
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Level Selection", "--script", "-"},
        R"(
frames 2
key back
until scene "Mode Selection" 5
frames 2
key back
until scene "Vehicle Selection" 5
frames 2
key back
until scene "Main Menu" 5
expect pref GamePlay "NotGame"
)");
    EXPECT_EQ(r.status, 0) << r.err;
}
