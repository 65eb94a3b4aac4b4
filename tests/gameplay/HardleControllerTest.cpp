// The hurdles met by the player's vehicle: the drop sequence on the marked stretches, each
// boulder's own three deadly seconds, the fox's release and walk, animals that die without
// failing the race, the splash in shallow water, and the fail sequence on real time with one
// end per race.
#include <gtest/gtest.h>

#include <vector>

#include "gameplay/HardleController.h"
#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceFixture.h"
#include "gameplay/TranslateAnimal.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Animation.h"
#include "platform/ui/RectTransform.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;
using platform::Vec3;

// Volumes lie far from the fixture's spawns and spots; the templates float (no gravity) so that
// a dropped copy stays where it was dropped.
const char* HurdleObjects = R"(
    { "name": "Boulder", "tag": "Stone", "active": false, "rotation": [0, 40, 0], "components": [
        { "type": "Rigidbody", "fields": { "useGravity": false, "isKinematic": true } },
        { "type": "SphereCollider", "fields": { "radius": 0.8 } } ] },
    { "name": "Stones", "tag": "Stone", "active": false, "components": [
        { "type": "Rigidbody", "fields": { "useGravity": false, "isKinematic": true } },
        { "type": "BoxCollider", "fields": { "size": [2, 0.6, 2] } } ] },
    { "name": "Splash", "active": false, "components": [ { "type": "ParticleEmitter", "fields": { "kind": "splash" } } ] },
    { "name": "Path1", "tag": "Path", "position": [-100, 1, 0], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [6, 4, 6] } } ],
      "children": [ { "name": "Drop", "position": [0, 6, 20] } ] },
    { "name": "Path2", "tag": "Path", "position": [-140, 1, 0], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [6, 4, 6] } } ],
      "children": [ { "name": "Drop", "position": [0, 6, 20] } ] },
    { "name": "Bare", "tag": "Path", "position": [-180, 1, 0], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [6, 4, 6] } } ] },
    { "name": "Hidden", "tag": "Hidden", "position": [-100, 1, 100], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [6, 4, 6] } } ] },
    { "name": "Fox", "tag": "Fox", "position": [-120, 1, 100], "rotation": [0, 90, 0], "components": [
        { "type": "Rigidbody", "fields": { "useGravity": false, "isKinematic": true, "interpolation": "interpolate",
                                           "constraints": 112 } },
        { "type": "BoxCollider", "fields": { "size": [0.4, 0.5, 1] } },
        { "type": "Animation" },
        { "type": "TranslateAnimal", "enabled": false } ] },
    { "name": "Den", "tag": "Animal Destination", "position": [-110, 1, 100], "components": [
        { "type": "BoxCollider", "fields": { "size": [1, 4, 6] } } ] },
    { "name": "Deer", "tag": "Animal", "position": [-100, 1, 160], "components": [
        { "type": "Rigidbody", "fields": { "useGravity": false, "isKinematic": true, "interpolation": "interpolate" } },
        { "type": "BoxCollider", "fields": { "size": [0.6, 1.4, 1.6] } },
        { "type": "Animation", "fields": { "clips": ["death"] } } ] },
    { "name": "Deep", "tag": "Water", "position": [-100, 1, -100], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [6, 4, 6] } } ] },
    { "name": "Ford", "tag": "WaterEnter", "position": [-140, 1, -100], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [6, 4, 6] } } ] },
    { "name": "Dry", "position": [-180, 1, -100] }
)";

// Each test here drives a real race rather than the handler alone. running() starts the race and
// puts the handler on the player's vehicle, then enter(), leave() and collideWith() move that
// vehicle through the volumes above. What happened is read back from tags, from dropped copies and
// from the preference writes and scene loads that the base fixture records.
class HardleControllerTest : public RaceTest {
public:
    std::string extraSceneObjects() const override { return HurdleObjects; }

    // A career race under way with the hurdle handler on the player's vehicle, as the driving
    // scenes have it.
    void running(bool withTemplates = true) {
        // The frame after startRace() comes first because the next line dereferences
        // HudCameraScript::instance. Without templates, pather and stones stay null while the
        // splash and the canvas are still set, so a test can take away just the drops. Both
        // recordings are cleared last, so crashes() and sceneSwitches() count only what happens
        // after the setup.
        startRace();
        frames(1);
        GameObject& car = *HudCameraScript::instance->playerCar();
        hurdles = car.addComponent<HardleController>();
        if (withTemplates) {
            hurdles->pather = engine->findByPath("Boulder");
            hurdles->stones = engine->findByPath("Stones");
        }
        hurdles->ParticleWater = engine->findByPath("Splash");
        hurdles->hudCanvas = HudCameraScript::instance.get();
        seconds(0.2);
        prefWrites.clear();
        scenesSeen.clear();
    }
    // Leaves every volume, so the next entry is a new one.
    void leave() {
        // This spot lies 200 units in z beyond the nearest hurdle volume, so the vehicle overlaps
        // none of them. The frames after it let the physics notice the exit; without that, a
        // second visit to the same volume could pass as one long stay.
        platform::PhysicsWorld::of(*engine)->teleport(*HudCameraScript::instance->playerCar(),
                                                      {0, 0.5, -300});
        frames(2);
    }
    // A copy carries its template's name, so the active check is what tells them apart: the
    // templates stay inactive in the scene and are left out. After two boulder drops the size is
    // therefore 2, not 3. The tests rely on the order of the roots, oldest drop first. The
    // pointers are borrowed from the engine and are not to be kept across a new scene.
    std::vector<GameObject*> dropped(const std::string& name) {
        std::vector<GameObject*> out;
        for (auto& root : engine->roots())
            if (root->name() == name && root->activeInHierarchy())
                out.push_back(root.get());
        return out;
    }
    // ASSERT leaves only this helper, so the calling test runs on after a failure here. The null
    // check turns a boulder that was not dropped into a plain test failure, since droppedBoulder()
    // returns null in that case.
    void collideWith(GameObject* other) {
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(platform::PhysicsWorld::of(*engine)->simulateCollisionBegin(
            *HudCameraScript::instance->playerCar(), *other));
        frames(2);
    }
    void collideWith(const std::string& path) { collideWith(object(path)); }
    GameObject* droppedBoulder() {
        auto boulders = dropped("Boulder");
        return boulders.empty() ? nullptr : boulders.back();
    }
    // The banner rests at (0, -2000, 0) and slides to zero, so its position tells whether the fail
    // sequence has started and how far it has come.
    Vec3 failBanner() {
        return object("Canvas/Failed")->getComponent<platform::RectTransform>()->anchoredPosition;
    }
    // Counts the writes instead of reading the stored value, because a second crash would store
    // the same text and leave no trace in the preferences.
    int crashes() {
        return int(std::count_if(prefWrites.begin(), prefWrites.end(), [](auto& w) {
            return w.first == "GameOver" && w.second.asString() == "Crash";
        }));
    }

    // Belongs to the vehicle it was added to and is replaced by each running(); after another
    // SetUp() it must not be used until running() has been called again.
    HardleController* hurdles = nullptr;
};

TEST_F(HardleControllerTest, MarkedStretchesDropBoulderStonesBoulderStonesThenNothingAndCountOn) {
    running();
    struct Entry {
        const char* volume;
        size_t boulders, stones;
    };
    // Alternating between two stretches: each one is used again and counts again.
    const Entry entries[] = {{"Path1", 1, 0}, {"Path2", 1, 1}, {"Path1", 2, 1},
                             {"Path2", 2, 2}, {"Path1", 2, 2}, {"Path2", 2, 2}};
    // Follows the handler's own counter, which starts at 1. Entries made at counts 1 and 3 drop a
    // boulder, those at 2 and 4 drop stones, and those at 5 and 6 drop nothing but still count.
    // Six entries thus end at 7, the number looked for in the log below.
    int count = 1;
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string(e.volume) + " at count " + std::to_string(count));
        enter("Path", e.volume);
        leave();
        EXPECT_EQ(hurdles->count, ++count);
        EXPECT_EQ(dropped("Boulder").size(), e.boulders);
        EXPECT_EQ(dropped("Stones").size(), e.stones);
    }
    // Each copy lies at its stretch's drop point, upright, and the latest boulder is kept.
    auto boulders = dropped("Boulder");
    // The drop point is a child of the stretch, so its place adds to the parent's: (-100, 1, 0)
    // plus (0, 6, 20) gives (-100, 7, 20), and the second stretch gives (-140, 7, 20) in the same
    // way.
    EXPECT_LT(platform::distance(boulders[0]->transform().position(), {-100, 7, 20}), 1e-3f);
    EXPECT_LT(platform::distance(dropped("Stones")[0]->transform().position(), {-140, 7, 20}),
              1e-3f);
    // The template is turned by 40 degrees about y, so a zero here shows that the copy does not
    // take over the template's rotation.
    EXPECT_NEAR(boulders[0]->transform().eulerAngles().y, 0, 1e-3);
    EXPECT_EQ(hurdles->TempPathar.get(), boulders[1]);
    EXPECT_TRUE(quiet.contains("7")) << "the count is logged on every entry";
}

TEST_F(HardleControllerTest, EachBoulderIsDeadlyForThreeRealSecondsAfterItsOwnDrop) {
    running();
    enter("Path", "Path1");  // boulder 1
    leave();
    enter("Path", "Path2");  // stones
    leave();
    engine->time().setTimeScale(0);  // paused: real time still counts
    seconds(1.2);
    engine->time().setTimeScale(1);
    enter("Path", "Path1");  // boulder 2, about 1.4 s after the first
    leave();
    auto boulders = dropped("Boulder");
    ASSERT_EQ(boulders.size(), 2u);
    EXPECT_EQ(boulders[0]->tag(), "Stone");
    EXPECT_EQ(boulders[1]->tag(), "Stone");
    // At this point the second boulder is only about 1.8 s old, and the 1.5 s that follow bring it
    // to about 3.3 s. A single timer shared by both, or one that looks up the latest boulder when
    // it ends, would change the wrong tag or both at once.
    seconds(1.8);  // about 3.2 s after the first drop
    EXPECT_EQ(boulders[0]->tag(), "Untagged");
    EXPECT_EQ(boulders[1]->tag(), "Stone");
    seconds(1.5);
    EXPECT_EQ(boulders[1]->tag(), "Untagged");
    // The stones came down before the pause, so they are more than 4.5 s old here, well past the
    // three seconds that disarm a boulder.
    EXPECT_EQ(dropped("Stones")[0]->tag(), "Stone") << "stones stay deadly";
}

TEST_F(HardleControllerTest, AHarmlessBoulderNoLongerFailsTheRace) {
    running();
    enter("Path", "Path1");
    leave();
    // Just past the three seconds. The wait after the hit is longer than the roughly one second a
    // fail sequence needs to record its crash, so a late write would be caught too.
    seconds(3.1);
    collideWith(droppedBoulder());
    seconds(1.5);
    EXPECT_TRUE(object("Canvas/Controls")->activeSelf());
    EXPECT_EQ(crashes(), 0);
}

// Deep water, or a stone that hits the vehicle: the controls go at once, the banner is in within
// a second and the crash is recorded a second later, all on real time, paused or not.
TEST_F(HardleControllerTest, WaterOrAStoneFailsTheRaceOnRealTime) {
    for (bool viaStone : {false, true})
        for (bool paused : {false, true}) {
            SCOPED_TRACE(std::string(viaStone ? "stone" : "water") + (paused ? ", paused" : ""));
            // The test framework has already run SetUp() once before the body. Running it again
            // for each of the four cases keeps an end claimed in one case from blocking the next.
            SetUp();
            running();
            if (viaStone) {
                enter("Path", "Path1");
                collideWith(droppedBoulder());
            } else {
                enter("Water");
            }
            EXPECT_FALSE(object("Canvas/Controls")->activeSelf());
            EXPECT_NE(failBanner(), Vec3(0, -2000, 0)) << "the banner is on its way";
            // The pause comes after the hit, with the sequence already moving, so the rest of it
            // has to run while game time stands still.
            if (paused)
                engine->time().setTimeScale(0);
            // After 0.85 s the banner is within 100 units of its place and nothing is recorded;
            // 0.15 s later it has arrived and the crash is written. The two checks pin the write
            // to that narrow gap, and the 0.2 s after it leave room for the single scene load.
            seconds(0.85);
            EXPECT_LT(platform::distance(failBanner(), Vec3::zero()), 100.f);
            EXPECT_EQ(crashes(), 0);
            seconds(0.15);
            EXPECT_LT(platform::distance(failBanner(), Vec3::zero()), 1e-3f);
            EXPECT_EQ(crashes(), 1);
            seconds(0.2);
            EXPECT_EQ(sceneSwitches("Game Over"), 1);
        }
}

TEST_F(HardleControllerTest,
       AFailureAfterTheFinishOrAnEarlierFailureShowsNothingAndRecordsNothing) {
    running();
    enter("Finish");
    seconds(0.5);
    enter("Water");
    seconds(0.5);
    EXPECT_EQ(failBanner(), Vec3(0, -2000, 0));
    seconds(1.5);
    EXPECT_EQ(engine->prefs().getString("GameOver"), "LevelComplete");
    EXPECT_EQ(crashes(), 0);

    // The first race has its outcome, so the repeated failures need a fresh one. There the first
    // water entry claims the end, and the stone and the second water entry must add neither a
    // write nor a scene load.
    SetUp();
    running();
    enter("Water");
    leave();
    enter("Path", "Path1");
    collideWith(droppedBoulder());
    enter("Water");
    seconds(2);
    EXPECT_EQ(crashes(), 1);
    EXPECT_EQ(sceneSwitches("Game Over"), 1);
}

TEST_F(HardleControllerTest, TheFoxIsReleasedOnceAndWalksUntilItsDestination) {
    running();
    GameObject* fox = object("Fox");
    // running() does not assign the fox, so the handler has found it by itself.
    EXPECT_EQ(hurdles->animal.get(), fox);
    enter("Hidden");
    EXPECT_FALSE(object("Hidden")->activeSelf());
    EXPECT_FALSE(fox->getComponent<platform::Rigidbody>()->isKinematic);
    EXPECT_TRUE(fox->getComponent<TranslateAnimal>()->enabled());
    EXPECT_EQ(get("HardleController.animal.clip").asString(), "run");
    const float startX = fox->transform().position().x;
    seconds(0.5);
    // The fox is turned by 90 degrees, so its forward direction is +x, and 0.5 s at 5 m/s makes
    // 2.5. The tolerance covers a few frames of start-up.
    EXPECT_NEAR(fox->transform().position().x - startX, 2.5f, 0.3f) << "5 m/s along its nose";
    EXPECT_FALSE(platform::PhysicsWorld::of(*engine)->triggerCentre("Hidden"));
    // A contact with anything else leaves it walking; its den takes it out of the scene.
    ASSERT_TRUE(platform::PhysicsWorld::of(*engine)->simulateCollisionBegin(*fox, *object("Deer")));
    frames(2);
    EXPECT_TRUE(fox->activeSelf());
    // The fox starts at x = -120 and is 1 long, so its nose is at -119.5, while the den's near
    // face is at -110.5. Those 9 units take 1.8 s at 5 m/s; with the half second already walked,
    // this wait reaches the den with time to spare.
    seconds(2);
    EXPECT_FALSE(fox->activeSelf());
}

TEST_F(HardleControllerTest, HittingTheFoxOrAnAnimalPlaysDeathOnceAndNeverFails) {
    running();
    enter("Hidden");
    collideWith("Fox");
    GameObject* fox = object("Fox");
    auto* animation = fox->getComponent<platform::Animation>();
    EXPECT_EQ(animation->clip, "death");
    EXPECT_FALSE(fox->getComponent<TranslateAnimal>()->enabled());
    EXPECT_EQ(fox->getComponent<platform::Rigidbody>()->interpolation,
              platform::RigidbodyInterpolation::None);
    // The handler picks its reaction by tag, so losing the tag is what makes the later hits on the
    // same animal count for nothing.
    EXPECT_EQ(fox->tag(), "Untagged");

    GameObject* deer = object("Deer");
    collideWith("Deer");
    EXPECT_EQ(deer->getComponent<platform::Animation>()->clip, "death");
    EXPECT_EQ(deer->getComponent<platform::Rigidbody>()->interpolation,
              platform::RigidbodyInterpolation::None);
    EXPECT_EQ(deer->tag(), "Untagged");
    collideWith("Deer");
    collideWith("Fox");
    EXPECT_EQ(animation->plays(), 2) << "run, then death once";
    EXPECT_EQ(deer->getComponent<platform::Animation>()->plays(), 1);
    // Outlasts the fail sequence, so a crash started by one of the hits would have been recorded
    // by now.
    seconds(2);
    EXPECT_TRUE(object("Canvas/Controls")->activeSelf());
    EXPECT_EQ(crashes(), 0);
}

TEST_F(HardleControllerTest, TheSplashShowsExactlyWhileInsideShallowWater) {
    running();
    GameObject* splash = object("Splash");
    EXPECT_FALSE(splash->activeSelf());
    enter("WaterEnter");
    EXPECT_TRUE(splash->activeSelf());
    seconds(0.5);
    EXPECT_TRUE(splash->activeSelf());
    platform::PhysicsWorld::of(*engine)->teleport(*HudCameraScript::instance->playerCar(),
                                                  object("Dry")->transform().position());
    frames(2);
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_TRUE(object("Canvas/Controls")->activeSelf()) << "shallow water never fails";
}

TEST_F(HardleControllerTest, AMissingTemplateDropPointOrFoxIsAWarningAndTheRaceGoesOn) {
    running(false);
    // Done after running(), when the handler already holds the fox. Clearing that reference as
    // well forces a new search, and the warning expected below shows that the inactive fox is not
    // found by it.
    object("Fox")->setActive(false);
    hurdles->animal = nullptr;
    enter("Path", "Path1");
    leave();
    enter("Path", "Path2");
    leave();
    enter("Path", "Bare");
    leave();
    enter("Hidden");
    collideWith("Deer");
    // Three stretches were entered, so the count goes from 1 to 4: an entry counts even when the
    // template or the drop point is missing.
    EXPECT_EQ(hurdles->count, 4);
    EXPECT_TRUE(dropped("Boulder").empty());
    EXPECT_TRUE(quiet.contains("no pather template"));
    EXPECT_TRUE(quiet.contains("no stones template"));
    EXPECT_TRUE(quiet.contains("has no drop point"));
    EXPECT_TRUE(quiet.contains("no object tagged \"Fox\""));
    EXPECT_TRUE(object("Canvas/Controls")->activeSelf());
}

}  // namespace
}  // namespace mudlark::testing
