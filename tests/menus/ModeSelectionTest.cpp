// Mode selection, the typewriter and the button pulse: the opening state for each stored mode,
// choosing a mode, Play for each stored mode (none included), Back and the back key, a typing
// run ending the one before it, an empty message, and a pulse disabled mid-step.
#include <algorithm>

#include "menus/BubbleFast.h"
#include "menus/CashText.h"
#include "menus/MenuFixture.h"
#include "menus/ModeSelection.h"
#include "menus/Typing1.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "state/PrefKeys.h"

namespace mudlark::testing {
namespace {

// Runs the mode selection screen from the shipped scene: a test stores a mode first where it needs
// one, opens the scene, then clicks, presses back or lets frames pass. Results are read from the
// stored preferences, the objects under the canvas, the label being typed and the recorded ad
// calls. The helpers reach the screen through its static instance, so a scene must be open before
// they are used. The two paths below serve both for clicking a mode and for reading its pulse and
// mark.
const char* const Free = "Canvas/Modes/FreeMode";
const char* const Career = "Canvas/Modes/CareerMode";

class ModeSelectionTest : public MenuTest {
protected:
    // Dereferences the instance unchecked, so it is valid only after open() has loaded the scene.
    ModeSelection& modes() { return *ModeSelection::instance; }
    Typing1& typer() { return *modes().MissionDescription; }
    std::string typed() { return typer().textComp->text; }
    bool pulsing(const char* button) { return component<BubbleFast>(button)->enabled(); }
    // The mark is found by position, as the second child of the mode's button; reordering those
    // children in the scene breaks this lookup.
    bool marked(const char* button) { return object(button)->child(1)->activeSelf(); }
};

// The screen never shows one mode and plays another: it opens on the stored mode (free mode
// when none is stored) and writes nothing.
TEST_F(ModeSelectionTest, OpensOnTheStoredModeAndTypesItsDescription) {
    // The rows share one preference store, so the row with nothing stored has to come first.
    // "Karting" matches neither mode: free mode is shown as chosen while the stored text stays
    // "Karting".
    const struct {
        const char* stored;
        bool career;
    } table[] = {{nullptr, false}, {"FreeMode", false}, {"CareerMode", true}, {"Karting", false}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        if (c.stored)
            engine->prefs().setString(prefs::Mode, c.stored);
        open("Mode Selection");
        const char* chosen = c.career ? Career : Free;
        const char* other = c.career ? Free : Career;
        EXPECT_TRUE(pulsing(chosen));
        EXPECT_TRUE(marked(chosen));
        EXPECT_FALSE(pulsing(other));
        EXPECT_FALSE(marked(other));
        EXPECT_TRUE(component<platform::Button>("Canvas/Play")->interactable);
        EXPECT_EQ(prefText(prefs::Mode), c.stored ? c.stored : "") << "opening writes nothing";
        EXPECT_NE(std::find(adCalls.begin(), adCalls.end(), "show-banner top"), adCalls.end());
        // The label is still empty at 0.3 s and has text by 0.45 s, which pins the pause before
        // the first character between the two.
        seconds(0.3);
        EXPECT_EQ(typed(), "");
        seconds(0.15);
        EXPECT_FALSE(typed().empty());
        seconds(4);
        EXPECT_EQ(typed(), modes().ObjectivesOfMission[c.career ? 1 : 0]);
    }
}

TEST_F(ModeSelectionTest, ChoosingAModeMovesThePulseAndTheMarkAndStoresIt) {
    open("Mode Selection");
    ASSERT_TRUE(click(Career));
    EXPECT_EQ(prefText(prefs::Mode), "CareerMode");
    EXPECT_TRUE(pulsing(Career));
    EXPECT_TRUE(marked(Career));
    EXPECT_FALSE(pulsing(Free));
    EXPECT_FALSE(marked(Free));
    seconds(4);
    EXPECT_EQ(typed(), modes().ObjectivesOfMission[1]);
    ASSERT_TRUE(click(Free));
    EXPECT_EQ(prefText(prefs::Mode), "FreeMode");
    EXPECT_TRUE(marked(Free));
    EXPECT_FALSE(marked(Career));
}

struct PlayCase {
    const char* stored;
    const char* next;
    const char* storedAfter;
};

TEST_F(ModeSelectionTest, PlayHidesTheBannerAndLoadsTheSceneOfTheStoredMode) {
    const PlayCase cases[] = {
        {"FreeMode", "Free Mode", "FreeMode"},
        {"CareerMode", "Level Selection", "CareerMode"},
        {"", "Free Mode", "FreeMode"},  // neither: the mode shown as chosen
        {"Stunts", "Free Mode", "FreeMode"},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.stored);
        engine->prefs().setString(prefs::Mode, c.stored);
        open("Mode Selection");
        // Drops the banner call made on opening, so that front() below is the first call caused by
        // Play.
        adCalls.clear();
        ASSERT_TRUE(click("Canvas/Play"));
        ASSERT_FALSE(adCalls.empty());
        EXPECT_EQ(adCalls.front(), "hide-banner");
        // Has to be checked before reaches(), which runs frames until the next scene has replaced
        // this one.
        EXPECT_TRUE(shown("Canvas/Loading"));
        EXPECT_EQ(prefText(prefs::Mode), c.storedAfter);
        EXPECT_TRUE(reaches(c.next));
    }
}

TEST_F(ModeSelectionTest, BackRemovesTheBannersAndReturnsToTheGarage) {
    open("Mode Selection");
    adCalls.clear();
    ASSERT_TRUE(click("Canvas/Back"));
    EXPECT_EQ(adCalls.front(), "hide-banner");
    EXPECT_EQ(prefText(prefs::GamePlay), "NotGame");
    EXPECT_TRUE(reaches("Vehicle Selection"));
}

TEST_F(ModeSelectionTest, BackKeyClosesOneDialogAtATimeThenLeaves) {
    open("Mode Selection");
    CashText& dialogs = *CashText::instance;
    dialogs.SettingFunc();
    dialogs.WatchVideoFuncShow();
    back();
    EXPECT_TRUE(shown("Canvas/SettingDialog")) << "both open: the key does nothing";
    EXPECT_TRUE(shown("Canvas/WatchVideo"));
    // Closes the video dialog directly, leaving the settings dialog as the one open, so the next
    // back key has a single dialog to close.
    dialogs.WatchVideoFunc();
    back();
    EXPECT_FALSE(shown("Canvas/SettingDialog"));
    EXPECT_EQ(engine->activeSceneName(), "Mode Selection");
    dialogs.WatchVideoFuncShow();
    back();
    EXPECT_FALSE(shown("Canvas/WatchVideo"));
    EXPECT_FALSE(shown("Canvas/Loading"));
    back();
    EXPECT_TRUE(shown("Canvas/Loading"));
    EXPECT_EQ(prefText(prefs::GamePlay), "NotGame");
    EXPECT_TRUE(reaches("Vehicle Selection"));
}

// A new run on the label ends the run before it, whichever would have finished last: choosing
// career and then free within a moment leaves the free-mode description.
TEST_F(ModeSelectionTest, ANewTypingRunEndsTheRunBeforeIt) {
    open("Mode Selection");
    // Lets the description started by opening finish, so that the runs below are the ones writing
    // to the label.
    seconds(4);
    const std::string longer = "a description long enough to outlast the other one";
    // The first row would have the older run finish last, the second the newer one; the third
    // pairs two very short texts.
    const std::pair<std::string, std::string> table[] = {
        {longer, "short"}, {"short", longer}, {"tiny", "xy"}};
    for (const auto& [first, second] : table) {
        SCOPED_TRACE(first + " then " + second);
        typer().Typer(first, 0.4f);
        seconds(0.5);
        typer().Typer(second, 0.4f);
        const std::string before = typed();
        bool onlyTheNewRun = true;
        for (int i = 0; i < 180; ++i) {
            frames(1);
            // The label may keep its old text until the new run first writes, and from then on
            // must hold a beginning of the second text. With "short" as the second, "sh" passes
            // and "a de" fails.
            onlyTheNewRun = onlyTheNewRun && (typed() == before || second.rfind(typed(), 0) == 0);
        }
        EXPECT_TRUE(onlyTheNewRun) << "the first run wrote after the second began";
        EXPECT_EQ(typed(), second);
    }
    ASSERT_TRUE(click(Career));
    frames(30);
    ASSERT_TRUE(click(Free));
    seconds(4);
    EXPECT_EQ(typed(), modes().ObjectivesOfMission[0]);
}

TEST_F(ModeSelectionTest, TypingAnEmptyMessageWritesTheEmptyTextOnce) {
    open("Mode Selection");
    seconds(4);
    // Puts known text on the label, so that the empty result must come from the new run.
    typer().textComp->text = "left over";
    typer().Typer("", 0.4f);
    seconds(0.45);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(typer().message, "");
}

TEST(Typing1Prefix, KeepsMultiByteCharactersWhole) {
    // In UTF-8 the "ü" takes two bytes, so this text has 11 bytes but 10 characters. Cutting by
    // bytes would split the letter in the next check.
    EXPECT_EQ(Typing1::characterCount("Fahrt über"), 10u);
    EXPECT_EQ(Typing1::prefix("über", 1), "ü");
    EXPECT_EQ(Typing1::prefix("über", 0), "");
    // A count beyond the end gives the whole text.
    EXPECT_EQ(Typing1::prefix("ab", 5), "ab");
}

TEST_F(ModeSelectionTest, APulseDisabledMidStepStaysAtAnIntermediateScale) {
    open("Mode Selection");
    frames(7);  // a little past half of the first 0.2-s shrink
    auto* pulse = component<BubbleFast>(Free);
    pulse->setEnabled(false);
    const float s = object(Free)->transform().localScale().x;
    // Both bounds are strict: disabling must neither snap the scale back to 1 nor let the shrink
    // run on to 0.98.
    EXPECT_LT(s, 1.f);
    EXPECT_GT(s, 0.98f);
    seconds(1);
    EXPECT_FLOAT_EQ(object(Free)->transform().localScale().x, s);
    // No frame runs between this and the check, so the reset has to happen inside the enabling
    // call itself.
    pulse->setEnabled(true);
    EXPECT_FLOAT_EQ(object(Free)->transform().localScale().x, 1.f) << "enabling resets the scale";
}

TEST_F(ModeSelectionTest, APulseBreathesBetweenOneAndNinetyEightHundredths) {
    open("Mode Selection");
    // Each starts at the far end of the range, so the first sample replaces high, and low moves
    // only if the button really shrinks.
    float low = 1, high = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        const float s = object(Free)->transform().localScale().x;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    EXPECT_NEAR(low, 0.98f, 1e-3f);
    EXPECT_NEAR(high, 1.f, 1e-3f);
}

}  // namespace
}  // namespace mudlark::testing
