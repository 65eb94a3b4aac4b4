// What the player hears and reads in the shipped scenes: each race event plays its sound through
// the scene's sound cues (and the checkpoint and pick-up show their note for a moment), a hard
// knock is a crash but a soft one is not, nothing sounds with the sound setting off, and buttons
// and dialogs click and pop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ShippedSceneFixture.h"
#include "gameplay/HardleController.h"
#include "gameplay/RaceFeedback.h"
#include "gameplay/VehicleNitro.h"
#include "gameplay/VehiclePhysics.h"
#include "platform/ads/AdMediation.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;

class RaceFeedbackTest : public ShippedSceneTest {
public:
    platform::AudioSystem& audio() { return *engine->service<platform::AudioSystem>(); }
    // How often `clip` has been played since the plays were last cleared.
    long played(const std::string& clip) {
        const auto& plays = audio().plays();
        return std::count_if(plays.begin(), plays.end(),
                             [&](const platform::AudioPlay& p) { return p.clip == clip; });
    }
    GameObject* note() { return engine->findByPath("Canvas/Note"); }
    std::string noteText() { return note()->child(0)->getComponent<platform::Text>()->text; }
    // A static wall `ahead` metres in front of the car, the car driven at it at `speed`.
    void driveIntoAWall(float ahead, float speed) {
        auto& t = car->transform();
        GameObject* wall = engine->createObject("Wall");
        wall->transform().setPosition(t.position() + t.forward() * ahead + platform::Vec3::up());
        wall->transform().setRotation(t.rotation());
        wall->addComponent<platform::BoxCollider>()->size = {8, 4, 1};
        car->getComponent<platform::Rigidbody>()->velocity = t.forward() * speed;
        runSeconds(*engine, 1.0);
    }
};

TEST_F(RaceFeedbackTest, EachRaceEventPlaysItsSoundAndTheCheckpointAndPickUpShowANote) {
    struct Case {
        const char* what;
        std::function<void(RaceFeedbackTest&)> act;
        const char* clip;
        const char* note;                    // null: no note
        const char* scene = "Carrier Mode";  // level 5 of it
    };
    const Case cases[] = {
        {"checkpoint", [](auto& t) { t.enter(VehiclePhysics::CheckPointTag); }, "checkpoint",
         RaceFeedback::CheckpointNote},
        {"nitro pick-up", [](auto& t) { t.enter(VehicleNitro::NitroTag); }, "pickup",
         RaceFeedback::NitroNote},
        {"finish", [](auto& t) { t.enter(VehiclePhysics::FinishTag); }, "complete", nullptr},
        {"failure", [](auto& t) { t.enter(VehiclePhysics::FailTag, VehiclePhysics::FailName); },
         "fail", nullptr},
        {"crash", [](auto& t) { t.driveIntoAWall(6, 16); }, "crash", nullptr},
        {"shallow water", [](auto& t) { t.enter(HardleController::WaterEnterTag); }, "splash",
         nullptr, "Engine Hurdles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.scene, "CareerMode", c.scene == std::string("Carrier Mode") ? 5 : 1, 30);
        audio().clearPlays();
        c.act(*this);
        EXPECT_EQ(played(c.clip), 1);
        for (const platform::AudioPlay& p : audio().plays())
            EXPECT_TRUE(p.clip != c.clip || p.source == "/Sound/Cues") << p.source;
        if (c.note) {
            EXPECT_TRUE(note()->activeSelf());
            EXPECT_EQ(noteText(), c.note);
            runSeconds(*engine, 2);
            EXPECT_FALSE(note()->activeSelf()) << "the note goes after a moment";
        } else {
            EXPECT_FALSE(note()->activeSelf());
        }
    }
}

TEST_F(RaceFeedbackTest, ASoftKnockIsNoCrash) {
    load("Carrier Mode", "CareerMode", 1, 30);
    audio().clearPlays();
    driveIntoAWall(3, 2);
    EXPECT_EQ(played("crash"), 0);
}

TEST_F(RaceFeedbackTest, WithTheSoundOffNothingSounds) {
    engine->prefs().setInt("Sound", 1);
    load("Carrier Mode", "CareerMode", 1, 30);
    audio().clearPlays();
    enter(VehiclePhysics::CheckPointTag);
    enter(VehicleNitro::NitroTag);
    EXPECT_TRUE(audio().plays().empty());
    EXPECT_TRUE(note()->activeSelf()) << "the note still shows";
}

TEST_F(RaceFeedbackTest, ButtonsClickOnceAndDialogsPop) {
    struct Case {
        const char* scene;
        const char* button;
        const char* clip;
        long times;
    };
    const Case cases[] = {
        // The race's pause button had no sound of its own.
        {"Carrier Mode", "Canvas/Controls/PauseBtn", "click", 1},
        {"Main Menu", "Canvas/Menu/Settings", "pop", 1},
        // The menu's buttons play their own click: one click, not two. (Last: it leaves.)
        {"Main Menu", "Canvas/Menu/Play", "click", 1},
    };
    engine->prefs().setInt("Privacy", 1);  // past the privacy dialog
    engine->service<platform::AdMediation>()->setInterstitialReady(false);  // no ad over the menu
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.button);
        load(c.scene, "CareerMode", 1, 30);
        audio().clearPlays();
        GameObject* button = engine->findByPath(c.button);
        ASSERT_NE(button, nullptr);
        std::string why;
        ASSERT_TRUE(hooks.click(*button, why)) << why;
        runFrames(*engine, 1);
        EXPECT_EQ(played(c.clip), c.times);
    }
}

}  // namespace
}  // namespace mudlark::testing
