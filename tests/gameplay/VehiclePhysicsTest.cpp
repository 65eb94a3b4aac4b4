// The finish, failure and checkpoint volumes and the parking end position, met by the player's
// vehicle in the physics world: banners on real time, the camera flight on scaled time, forced
// braking, the delayed outcomes, and one end per race.
#include <gtest/gtest.h>

#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceEffects.h"
#include "gameplay/RaceFixture.h"
#include "gameplay/RayCastController.h"
#include "gameplay/VehiclePhysics.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/CameraController.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;
using platform::Vec3;

// Drives the player's vehicle into finish, failure, checkpoint and parking volumes and watches the
// banners, cameras, inputs and saved preferences that follow. Each test calls running first; enter
// then sets off a volume, and seconds or frames moves time on to just before or after an expected
// event. outcomes counts the "GameOver" preference writes since the start, so 0 means undecided
// and 1 a single recorded end. hud and car go through the current HudCameraScript instance at each
// call and so follow the scene loaded last, while pointers kept from object belong to the scene
// they were found in.
class VehiclePhysicsTest : public RaceTest {
public:
    // The 0.2 s outlasts the tenth of a second for which a race without the lesson holds the
    // vehicle and hides its controls. The writes are cleared last, so nothing from the start is
    // counted as an outcome.
    void running(int level = 1, const std::string& scene = "Carrier Mode",
                 const std::string& mode = "CareerMode") {
        startRace(mode, level, 1, 1, scene);
        seconds(0.2);
        prefWrites.clear();
    }
    HudCameraScript& hud() { return *HudCameraScript::instance; }
    GameObject& car() { return *hud().playerCar(); }
    // Gives a banner's offset from its anchor. At rest "Completed" stands at y = 2000 and "Failed"
    // at y = -2000; zero means that the banner has slid fully in.
    Vec3 anchored(const std::string& path) {
        return object(path)->getComponent<platform::RectTransform>()->anchoredPosition;
    }
    int outcomes() {
        // Counts the writes instead of looking for one, so that a second end recorded with the
        // same value still shows.
        return int(std::count_if(prefWrites.begin(), prefWrites.end(),
                                 [](auto& w) { return w.first == "GameOver"; }));
    }
    bool pressing(const std::string& control) {
        return object("Canvas/Controls/" + control)->getComponent<platform::HoldButton>()->pressing;
    }
};

TEST_F(VehiclePhysicsTest,
       TheFinishSlidesTheBannerInFliesTheCameraBrakesAndCompletesTwoSecondsLater) {
    running(1);
    hud().earning = 150;
    enter("Finish");
    EXPECT_TRUE(VehiclePhysics::isOver);
    EXPECT_TRUE(get("VehiclePhysics.GameComplete").asBool());
    EXPECT_EQ(get("VehiclePhysics.TempPos").asObject(), object("Parking/P1/Cam1"));
    EXPECT_FALSE(object("Canvas/Controls")->activeSelf());
    EXPECT_TRUE(object("Confetti")->activeSelf());
    // The follow camera loses its target at the finish, which leaves RccCam to the flight.
    EXPECT_EQ(object("RccCam")->getComponent<platform::FollowCamera>()->target.get(), nullptr);
    // The failure volume is switched off too, so rolling on into it cannot turn a finished race
    // into a crash.
    EXPECT_FALSE(object("Fail")->getComponent<platform::BoxCollider>()->enabled());

    seconds(1.0);
    EXPECT_TRUE(platform::distance(anchored("Canvas/Completed"), Vec3::zero()) < 1e-3f);
    EXPECT_EQ(anchored("Canvas/Failed"), Vec3(0, -2000, 0));
    auto* controller = car().getComponent<platform::VehicleController>();
    // Forced braking means no throttle, full brake and full steering, with the on-screen buttons
    // "Left" and "Brake" held although their panel is hidden.
    EXPECT_EQ(controller->throttleInput, 0.f);
    EXPECT_EQ(controller->brakeInput, 1.f);
    EXPECT_EQ(controller->steerInput, 1.f);
    EXPECT_TRUE(pressing("Left"));
    EXPECT_TRUE(pressing("Brake"));
    EXPECT_EQ(outcomes(), 0);  // the clock still runs

    // Brings the total to 1.85 s, still short of the two-second delay; the 0.2 s after it passes
    // the mark.
    seconds(0.85);
    EXPECT_EQ(outcomes(), 0);
    seconds(0.2);
    EXPECT_EQ(outcomes(), 1);
    EXPECT_EQ(engine->prefs().getString("GameOver"), "LevelComplete");
    EXPECT_EQ(engine->prefs().getInt("Earning"), 150);
    // The outcome is saved before the scene changes, so the switch needs a few more frames.
    frames(5);
    EXPECT_EQ(engine->activeSceneName(), "Game Over");
}

TEST_F(VehiclePhysicsTest, TheCameraFlightEasesOutAndEndsOnTheViewpoint) {
    running(1);
    GameObject* camera = object("RccCam");
    // Read before the finish, as a fixed point to measure the flight against.
    const Vec3 destination = object("Parking/P1/Cam1")->transform().position();
    enter("Finish");
    const float start = platform::distance(camera->transform().position(), destination);
    seconds(0.5);
    const float early = platform::distance(camera->transform().position(), destination);
    EXPECT_LT(early, start);
    // t grows by 0.2 for each second of scaled time, so half a second gives about 0.1.
    EXPECT_GT(get("VehiclePhysics.t").asDouble(), 0.09);
    seconds(1.2);  // t reaches about 0.35; the camera has gone most of the way already
    EXPECT_LT(platform::distance(camera->transform().position(), destination), early * 0.2f);
    // Where t passes 1 (5 s of flight, longer than the 2 s before "Game Over") it stays put on
    // the viewpoint.
    car().getComponent<VehiclePhysics>()->t = 0.995f;
    // From 0.995, three steps of 1/300 make 1.005, which is just past the end of the flight.
    frames(3);  // t += 1/300 a frame; the result screen is still 0.25 s away
    // Fatal, because `camera` belongs to this scene and must not be read after a switch.
    ASSERT_EQ(engine->activeSceneName(), "Carrier Mode");
    EXPECT_GE(get("VehiclePhysics.t").asDouble(), 1.0);
    // Exact equality is meant: past t = 1 the camera rests on the viewpoint itself, with no
    // remainder and no overshoot.
    EXPECT_EQ(camera->transform().position(), destination);
    frames(3);
    EXPECT_EQ(camera->transform().position(), destination);
}

TEST_F(VehiclePhysicsTest, ASecondFinishDoesNothing) {
    running(1);
    enter("Finish", "Finish");
    frames(10);
    // Ten frames bring t to a little over 0.03, so a flight started afresh by the second finish
    // would show as a smaller value.
    const float t = float(get("VehiclePhysics.t").asDouble());
    enter("Finish", "Finish2");
    EXPECT_GE(get("VehiclePhysics.t").asDouble(), t);  // the flight goes on undisturbed
    // Long enough for a completion counted from either finish, so a second one would be seen in
    // the counts below.
    seconds(2.5);
    EXPECT_EQ(outcomes(), 1);
    EXPECT_EQ(sceneSwitches("Game Over"), 1);
}

TEST_F(VehiclePhysicsTest,
       PausedAfterTheFinishTheBannerAndCompletionComeOnRealTimeButTheCameraStands) {
    running(1);
    enter("Finish");
    // Set only after enter, since the physics step that notices the finish has to run first.
    engine->time().setTimeScale(0.f);
    const Vec3 camera = object("RccCam")->transform().position();
    seconds(1.0);
    EXPECT_TRUE(platform::distance(anchored("Canvas/Completed"), Vec3::zero()) < 1e-3f);
    // The flight advances by scaled time, which is now zero, so the position must not change at
    // all.
    EXPECT_EQ(object("RccCam")->transform().position(), camera);
    seconds(1.0);
    EXPECT_EQ(outcomes(), 1);
    EXPECT_EQ(engine->prefs().getString("GameOver"), "LevelComplete");
}

TEST_F(VehiclePhysicsTest, OnLevelsTwoAndEightTheMainCameraFliesAndTheInputsAreLeftAlone) {
    EXPECT_TRUE(usesSecondVehiclePackage(8));
    for (int level : {1, 3, 7, 9, 15})
        EXPECT_FALSE(usesSecondVehiclePackage(level)) << level;
    for (int level : {2, 8}) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Both levels live in the scene "Level 8", whatever their number.
        running(level, "Level 8");
        GameObject* main = object("Main Camera");
        // The target is set by hand so that the null check after the finish shows a real release.
        main->getComponent<platform::CameraController>()->target = &car();
        enter("Finish");
        EXPECT_EQ(main->getComponent<platform::CameraController>()->target.get(), nullptr);
        const std::string n = std::to_string(level);
        // The viewpoint carries the level's number twice: level 2 flies to Parking/P2/Cam2.
        EXPECT_EQ(get("VehiclePhysics.TempPos").asObject(), object("Parking/P" + n + "/Cam" + n));
        const Vec3 before = main->transform().position();
        seconds(0.5);
        EXPECT_NE(main->transform().position(), before);
        // On these levels the other camera keeps following the vehicle, and the two lines below
        // show that no braking or steering is forced.
        EXPECT_EQ(object("RccCam")->getComponent<platform::FollowCamera>()->target.get(), &car());
        EXPECT_FALSE(pressing("Left"));
        EXPECT_EQ(car().getComponent<platform::VehicleController>()->steerInput, 0.f);
    }
}

TEST_F(VehiclePhysicsTest, AFailureInCareerModeSlidesTheFailBannerInAndCrashesTwoSecondsLater) {
    running(1);
    enter("Fail", "Fail2");
    EXPECT_FALSE(object("Canvas/Controls")->activeSelf());
    EXPECT_EQ(object("RccCam")->getComponent<platform::FollowCamera>()->target.get(), nullptr);
    seconds(1.0);
    EXPECT_TRUE(platform::distance(anchored("Canvas/Failed"), Vec3::zero()) < 1e-3f);
    // The banner is already in place after one second, but the crash is recorded only at two.
    EXPECT_EQ(outcomes(), 0);
    seconds(1.0);
    EXPECT_EQ(engine->prefs().getString("GameOver"), "Crash");
    EXPECT_TRUE(hud().gameOver);
}

TEST_F(VehiclePhysicsTest, AFailureInFreeModePutsTheVehicleBackAndNothingEnds) {
    running(1, "Carrier Mode", "FreeMode");
    object("Parking/P1")->setActive(true);  // a failure volume reachable in free roam
    // A moving vehicle is needed to show that the return also clears its speed.
    car().getComponent<platform::Rigidbody>()->velocity = {3, 0, 0};
    enter("Fail", "Fail2");
    EXPECT_LT(platform::distance(car().transform().position(),
                                 object("FreeSpawn")->transform().position()),
              0.1f);
    EXPECT_EQ(car().getComponent<platform::Rigidbody>()->velocity, Vec3::zero());
    // Longer than the two-second delay, so a crash wrongly set going by the volume would have been
    // recorded by now.
    seconds(3.0);
    EXPECT_TRUE(object("Canvas/Controls")->activeSelf());
    EXPECT_EQ(anchored("Canvas/Failed"), Vec3(0, -2000, 0));
    EXPECT_EQ(outcomes(), 0);
}

TEST_F(VehiclePhysicsTest, AfterTheFirstEndAFailureOrAFinishShowsAndRecordsNothing) {
    struct Case {
        const char *firstTag, *firstName, *secondTag, *secondName, *outcome;
    };
    // In each row the first volume decides the outcome; the second must neither replace it nor add
    // to it.
    const Case table[] = {{"Finish", "Finish", "Fail", "Fail2", "LevelComplete"},
                          {"Fail", "Fail2", "Fail", "Fail2", "Crash"},
                          {"Fail", "Fail2", "Finish", "Finish", "Crash"}};
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.firstTag) + " then " + c.secondTag);
        running(1);
        enter(c.firstTag, c.firstName);
        // Takes the vehicle out of the first volume and lets physics see it leave, so that the
        // next entry is a new one even when both are "Fail2".
        car().transform().setPosition({0, 0.5f, 0});
        frames(3);
        enter(c.secondTag, c.secondName);
        seconds(1.2);
        const bool failed = std::string(c.outcome) == "Crash";
        // A banner still at its resting place was never shown. For "Crash" the failed banner must
        // have moved and the completed one must not, and for "LevelComplete" the reverse.
        EXPECT_EQ(anchored("Canvas/Failed") == Vec3(0, -2000, 0), !failed);
        EXPECT_EQ(anchored("Canvas/Completed") == Vec3(0, 2000, 0), failed);
        seconds(2.0);
        EXPECT_EQ(outcomes(), 1);
        EXPECT_EQ(engine->prefs().getString("GameOver"), c.outcome);
        EXPECT_EQ(sceneSwitches("Game Over"), 1);
        // Empties the list of scenes so that the next row's single switch to "Game Over" is
        // counted from nothing.
        scenesSeen.clear();
    }
}

// The clock stops when a finish or a failure claims the race's end, so the banner's outcome is
// the one recorded, with the pay and the seconds left at the line.
TEST_F(VehiclePhysicsTest, AClaimedEndStopsTheClockAndRecordsWhatTheLineSaw) {
    struct Case {
        const char *tag, *name;
        float timeLeft;
        const char* outcome;
        int earning, seconds;
    };
    // With 1.5 s left, a clock that kept running would reach zero before the two-second outcome,
    // so these rows fail unless the line stops it. The seconds are saved without their fraction,
    // 101.5 as 101, and the pay depends on the time left, 150 against 90. A crash saves 0 for both
    // although time remained.
    const Case table[] = {{"Finish", "Finish", 1.5f, "LevelComplete", 90, 1},
                          {"Finish", "Finish", 101.5f, "LevelComplete", 150, 101},
                          {"Fail", "Fail2", 1.5f, "Crash", 0, 0}};
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.tag) + " with " + std::to_string(c.timeLeft) + " s left");
        running(1);
        hud().mytime = c.timeLeft;
        frames(1);  // the clock's step sets the pay for this share of time left
        enter(c.tag, c.name);
        const float atTheLine = hud().mytime;
        // Entering the volume takes a little time off the clock; the margin allows for less than
        // three frames of 1/60 s.
        EXPECT_GT(atTheLine, c.timeLeft - 0.05f);
        seconds(1.0);
        // Equal to the last digit, as even one more clock step would lower the value.
        EXPECT_EQ(hud().mytime, atTheLine) << "the clock stopped at the line";
        seconds(1.5);
        EXPECT_EQ(outcomes(), 1);
        EXPECT_EQ(engine->prefs().getString("GameOver"), c.outcome);
        EXPECT_EQ(engine->prefs().getInt("Earning"), c.earning);
        EXPECT_EQ(engine->prefs().getInt("Time"), c.seconds);
        scenesSeen.clear();
    }
}

TEST_F(VehiclePhysicsTest, ACheckpointIsUsedOnceAndTheResetReturnsToIt) {
    running(1);
    GameObject* checkpoint = object("Parking/P1/CheckPoint");
    // Turned so that the check on the marker's rotation cannot pass merely because both objects
    // were unrotated.
    checkpoint->transform().setEulerAngles({0, 30, 0});
    enter("CheckPoint");
    // Switching the checkpoint off is what makes it usable only once.
    EXPECT_FALSE(checkpoint->activeSelf());
    EXPECT_TRUE(hud().isCheckPoint);
    GameObject* marker = object("Respawn");
    EXPECT_EQ(marker->transform().position(), checkpoint->transform().position());
    EXPECT_LT(platform::angle(marker->transform().rotation(), checkpoint->transform().rotation()),
              0.01f);
    // Far from the checkpoint, so that ending up beside it can only come from the reset.
    car().transform().setPosition({70, 0.5f, 70});
    call("HudCameraScript.ResetCar");
    EXPECT_LT(platform::distance(car().transform().position(), checkpoint->transform().position()),
              1e-3f);
}

TEST_F(VehiclePhysicsTest,
       TheParkingEndPositionStopsTheVehicleAfterASecondAndCompletesAtTwoAndAHalf) {
    running(1);
    enter("EndPosition");
    EXPECT_FALSE(object("Canvas/Controls")->activeSelf());
    EXPECT_TRUE(object("Confetti")->activeSelf());
    EXPECT_TRUE(get("RayCastController.complete").asBool());
    // Unlike at a finish on this level, the follow camera keeps its target and no flight begins.
    EXPECT_EQ(object("RccCam")->getComponent<platform::FollowCamera>()->target.get(), &car());
    auto* body = car().getComponent<platform::Rigidbody>();
    // The vehicle is still free at 0.9 s, and at 1.05 s it has been made kinematic, which stops it
    // whatever speed it had.
    seconds(0.9);
    EXPECT_FALSE(body->isKinematic);
    seconds(0.15);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(platform::distance(anchored("Canvas/Completed"), Vec3::zero()) < 1e-3f);
    // Totals 2.4 s, just before the completion due at 2.5; the last 0.15 s brings it to 2.55.
    seconds(1.35);
    EXPECT_EQ(outcomes(), 0);
    seconds(0.15);
    EXPECT_EQ(outcomes(), 1);
    EXPECT_EQ(engine->prefs().getString("GameOver"), "LevelComplete");
}

}  // namespace
}  // namespace mudlark::testing
