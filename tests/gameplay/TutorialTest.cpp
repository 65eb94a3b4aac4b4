// The tutorial overlay: the seven frozen steps of the first run, the hand-over that releases
// the vehicle and the clock, a lesson abandoned midway, and later runs that skip it.
#include <gtest/gtest.h>

#include "gameplay/ButtonState.h"
#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceFixture.h"
#include "gameplay/Tutorial.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::testing {
namespace {

// Plays the first-run lesson by clicking its indicators through the user interface and checks what
// is shown, frozen and saved after each one. The "Tutorial" preference decides the path: 0 starts
// the lesson, 1 goes straight to the race. Time scale 0 marks a step waiting for its tap, and the
// tap sets it back to 1 so that the next step can come. The timer is missing from this list
// because it sits directly under the canvas, and the tests check it separately.
const char* const Controls[] = {"Race",     "Brake", "Left",     "Right",
                                "PauseBtn", "Nitro", "NitroBar", "Reset"};

struct Step {
    const char* indicator;              // under Canvas/TutorialObj; tapping it closes the step
    std::vector<const char*> controls;  // under Canvas/Controls (or "Timer"), shown by the step
};

// The order is the lesson's own, since both the full run and lessonUntil tap the entries by
// position. Together the steps reveal all eight controls and the timer.
const Step Steps[] = {
    {"RaceIndicator", {"Race", "Brake"}}, {"RightIndicator", {"Left", "Right"}},
    {"NitroIndicator", {"Nitro"}},        {"PauseIndicator", {"PauseBtn"}},
    {"ResetIndicator", {"Reset"}},        {"TimerIndicator", {"Timer"}},
    {"NitroBarIndicator", {"NitroBar"}},
};

class TutorialTest : public RaceTest {
protected:
    platform::GameObject* control(const std::string& name) {
        return object(name == "Timer" ? "Canvas/Timer" : "Canvas/Controls/" + name);
    }
    // Reads "Car1", which fits because every test here starts with vehicle 1.
    bool carKinematic() { return object("Car1")->getComponent<platform::Rigidbody>()->isKinematic; }
    void tap(const std::string& indicator) {
        std::string why;
        ASSERT_TRUE(engine->service<platform::UiSystem>()->click(
            *object("Canvas/TutorialObj/" + indicator), why))
            << why;
    }
    // Counts over everything the audio system has recorded so far, so the result is a running
    // total and not the clicks since the last call.
    size_t taps() {
        size_t n = 0;
        for (auto& play : engine->service<platform::AudioSystem>()->plays())
            n += play.clip == "click";
        return n;
    }
    // Runs the lesson up to (not including) step `upTo`, from a fresh scene start.
    void lessonUntil(size_t upTo) {
        // Passes the two-second wait before the first step; each 0.25 s below passes the 0.2 s gap
        // between a tap and the next step. An `upTo` of 3 taps the race, right and nitro
        // indicators and leaves the pause one showing.
        seconds(2.05);
        for (size_t i = 0; i < upTo; ++i) {
            tap(Steps[i].indicator);
            seconds(0.25);
        }
    }
};

TEST_F(TutorialTest, EachStepIsFrozenUntilItsTapAndTheLessonThenReleasesTheRace) {
    startRace("CareerMode", 1, 1, 0);
    frames(1);
    EXPECT_TRUE(object("Canvas/TutorialBG")->activeSelf());
    for (const char* name : Controls)
        EXPECT_FALSE(control(name)->activeSelf()) << name;
    EXPECT_FALSE(control("Timer")->activeSelf());
    // One frame and 1.9 s stay just short of the two-second wait, and the next 0.1 s reaches it.
    seconds(1.9);
    EXPECT_FALSE(control("Race")->activeSelf());
    seconds(0.1);

    for (const Step& step : Steps) {
        SCOPED_TRACE(step.indicator);
        EXPECT_EQ(engine->time().timeScale(), 0.f);
        EXPECT_TRUE(object(std::string("Canvas/TutorialObj/") + step.indicator)->activeSelf());
        for (const char* name : step.controls)
            EXPECT_TRUE(control(name)->activeSelf()) << name;
        // Frozen: nothing moves, the clock is held and the next step does not come by itself.
        seconds(5.0);
        EXPECT_EQ(engine->time().timeScale(), 0.f);
        EXPECT_TRUE(carKinematic());
        EXPECT_FALSE(HudCameraScript::instance->isTime);
        // Holds on the seventh step too: the lesson counts as seen only after its last tap, so
        // leaving earlier repeats it.
        EXPECT_EQ(engine->prefs().getInt("Tutorial"), 0);
        tap(step.indicator);
        EXPECT_FALSE(object(std::string("Canvas/TutorialObj/") + step.indicator)->activeSelf());
        EXPECT_EQ(engine->time().timeScale(), 1.f);
        // Brings up the next step, or after the seventh tap the hand-over checked below the loop.
        seconds(0.2);
    }

    EXPECT_EQ(engine->prefs().getInt("Tutorial"), 1);
    EXPECT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_TRUE(HudCameraScript::instance->isTime);
    EXPECT_FALSE(carKinematic());
    EXPECT_FALSE(object("Canvas/TutorialObj")->activeSelf());
    EXPECT_FALSE(object("Canvas/TutorialBG")->activeSelf());
    for (const char* name : Controls)
        EXPECT_TRUE(control(name)->activeSelf()) << name << " is shown after the lesson";
    EXPECT_TRUE(control("Timer")->activeSelf());
    // In career mode the nitro button is visible after the lesson but cannot be pressed yet.
    EXPECT_FALSE(buttonInteractable(control("Nitro")));
    EXPECT_NE(std::find(adCalls.begin(), adCalls.end(), "show-banner:bottom"), adCalls.end());
    // The sound: steps 1, 2, 4, 5, 6 and 7 on showing, step 2 on closing, and the hand-over.
    EXPECT_EQ(taps(), 8u);
    const float clock = HudCameraScript::instance->mytime;
    frames(1);
    EXPECT_LT(HudCameraScript::instance->mytime, clock);
}

TEST_F(TutorialTest, ALessonAbandonedMidwayStartsAgainFromTheFirstStep) {
    startRace("CareerMode", 1, 1, 0);
    lessonUntil(3);  // step 4 (pause) is up
    ASSERT_TRUE(object("Canvas/TutorialObj/PauseIndicator")->activeSelf());
    EXPECT_EQ(engine->prefs().getInt("Tutorial"), 0);

    // Leaves while the time scale is 0 and the preference is still 0, so the new scene has to
    // restore the scale itself; otherwise the wait for the first step would never pass.
    ASSERT_TRUE(engine->loadSceneNow("Carrier Mode"));  // the next run
    frames(1);
    EXPECT_EQ(engine->time().timeScale(), 1.f);
    EXPECT_FALSE(control("Race")->activeSelf());
    seconds(2.05);
    EXPECT_TRUE(object("Canvas/TutorialObj/RaceIndicator")->activeSelf());
    EXPECT_FALSE(object("Canvas/TutorialObj/PauseIndicator")->activeSelf());
    EXPECT_EQ(engine->time().timeScale(), 0.f);
}

TEST_F(TutorialTest, LaterRunsShowEveryControlATenthOfASecondInAndTheClockRunsAtOnce) {
    struct Case {
        const char* mode;
        bool timer, nitroInteractable;
    };
    // Free roam hides the timer and has nitro ready from the start; career mode does the opposite.
    const Case table[] = {{"CareerMode", true, false}, {"FreeMode", false, true}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.mode);
        startRace(c.mode, 1, 1, 1);
        frames(1);
        EXPECT_FALSE(object("Canvas/TutorialBG")->activeSelf());
        EXPECT_FALSE(object("Canvas/TutorialObj")->activeSelf());
        EXPECT_FALSE(control("Race")->activeSelf());
        // The vehicle is held for the first tenth of a second, until the controls appear.
        EXPECT_TRUE(carKinematic());
        seconds(0.1);
        for (const char* name : Controls) {
            if (std::string(name) != "Nitro") {
                EXPECT_TRUE(control(name)->activeSelf()) << name;
            }
        }
        EXPECT_TRUE(control("Nitro")->activeSelf());  // as the scene has it
        EXPECT_EQ(control("Timer")->activeSelf(), c.timer);
        EXPECT_EQ(buttonInteractable(control("Nitro")), c.nitroInteractable);
        EXPECT_FALSE(carKinematic());
        // True in both rows: in free roam the flag is set even though the timer is hidden.
        EXPECT_TRUE(HudCameraScript::instance->isTime);
        EXPECT_EQ(engine->prefs().getInt("Tutorial"), 1);
    }
}

}  // namespace
}  // namespace mudlark::testing
