// The moving props of the levels: the gate on its spinning mount, props spinning about chosen
// axes or the vertical, the slammed body and the walking animal, and what a pause does to each.
#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "gameplay/Rotate.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;
using platform::Quat;
using platform::Vec3;

// Each prop is a root of its own, so one test's frames run them all side by side. Light and Heavy
// sit 100 m apart with gravity off, so a downward speed on them can come only from their Destroy
// component. Still has a speed but no axis, which makes it the control for ObjectRotation.
const char* PropsScene = R"({ "name": "Props", "objects": [
    { "name": "Mount", "position": [0, 3, 0], "components": [
        { "type": "XAxisMovingObject", "fields": { "Gate": { "ref": "Mount/Gate" } } } ],
      "children": [ { "name": "Gate", "position": [0, 0, 2] } ] },
    { "name": "Still", "rotation": [10, 20, 30], "components": [
        { "type": "ObjectRotation", "fields": { "speed": 90 } } ] },
    { "name": "Spinner", "components": [
        { "type": "ObjectRotation", "fields": { "speed": 90, "y": true } } ] },
    { "name": "Tumbler", "components": [
        { "type": "ObjectRotation", "fields": { "speed": 90, "x": true, "y": true, "z": true } } ] },
    { "name": "Turner", "rotation": [10, 30, 5], "components": [ { "type": "Rotate" } ] },
    { "name": "Walker", "components": [
        { "type": "Rigidbody", "fields": { "isKinematic": true, "useGravity": false } },
        { "type": "BoxCollider" }, { "type": "TranslateAnimal" } ] },
    { "name": "Light", "position": [50, 0, 0], "components": [
        { "type": "Rigidbody", "fields": { "mass": 1, "useGravity": false } },
        { "type": "SphereCollider" }, { "type": "Destroy" } ] },
    { "name": "Heavy", "position": [-50, 0, 0], "components": [
        { "type": "Rigidbody", "fields": { "mass": 3000, "useGravity": false } },
        { "type": "SphereCollider" }, { "type": "Destroy" } ] }
] })";

class LevelPropsTest : public ::testing::Test {
public:
    // googletest builds a new fixture for each test, so no turn or speed carries over from one
    // test to the next. A failed load is fatal here, which keeps the test body from running on an
    // empty scene.
    void SetUp() override {
        engine = makeEngine({{"Props", PropsScene}});
        installServices(*engine, hooks, true);
        ASSERT_TRUE(engine->loadSceneNow("Props"));
    }
    // The path must name an object of the loaded scene, because the lookup's result is
    // dereferenced at once.
    GameObject& at(const std::string& path) { return *engine->findByPath(path); }
    Vec3 euler(const std::string& path) { return at(path).transform().eulerAngles(); }
    Quat rotation(const std::string& path) { return at(path).transform().rotation(); }

    std::unique_ptr<platform::Engine> engine;
    RunnerHooks hooks;
};

TEST_F(LevelPropsTest, TheGateSwingsToSixtyAndBackFromOneSecondOnWhileTheMountTurnsNinePerFrame) {
    runFrames(*engine, 30);
    EXPECT_NEAR(euler("Mount/Gate").x, 0, 1e-3) << "the swing waits a second";
    // The mount turns per frame: 30 frames of 9 degrees make 270. The check after 180 frames
    // expects 1620 % 360 = 180.
    EXPECT_NEAR(euler("Mount").z, 9 * 30 % 360, 1e-2);
    runFrames(*engine, 90);  // 2 s: the end of the first leg
    EXPECT_NEAR(euler("Mount/Gate").x, 60, 0.5);
    runFrames(*engine, 60);  // 3 s: back at the start
    // Shifting by 180 before and after the fmod lets an angle just below zero count as near zero:
    // 359.8 becomes 539.8, then 179.8, then -0.2.
    EXPECT_NEAR(std::fmod(euler("Mount/Gate").x + 180, 360) - 180, 0, 0.5);
    EXPECT_NEAR(euler("Mount").z, 9 * 180 % 360, 1e-2);
}

TEST_F(LevelPropsTest, PausedEverythingStandsStillButTheGateMountKeepsTurning) {
    runSeconds(*engine, 1.4);  // the gate is mid-swing
    const Vec3 gate = euler("Mount/Gate"), walker = at("Walker").transform().position();
    const Quat spinner = rotation("Spinner"), turner = rotation("Turner");
    const float mount = euler("Mount").z;
    // With a time scale of 0 frames still run, so whatever moves by elapsed time stops and
    // whatever moves by a fixed amount a frame goes on.
    engine->time().setTimeScale(0);
    runFrames(*engine, 10);
    EXPECT_LT(platform::distance(euler("Mount/Gate"), gate), 1e-3f);
    EXPECT_LT(platform::distance(at("Walker").transform().position(), walker), 1e-4f);
    EXPECT_LT(platform::angle(rotation("Spinner"), spinner), 1e-2f);
    EXPECT_LT(platform::angle(rotation("Turner"), turner), 1e-2f);
    // Ten frames of 9 degrees make 90. The wrap is needed when the mount passes a full turn
    // meanwhile: from 306 to 36 the plain difference is -270, which wraps to 90.
    EXPECT_NEAR(platform::wrapDegrees(euler("Mount").z - mount), 90, 1e-2);
}

TEST_F(LevelPropsTest, ObjectRotationTurnsAboutEachChosenLocalAxisInTurn) {
    const Quat still = rotation("Still");
    // Taken before the frames run, so that the replay below starts from the same pose as the prop.
    Quat tumbler = rotation("Tumbler");
    runFrames(*engine, 60);
    EXPECT_LT(platform::angle(rotation("Still"), still), 1e-3f) << "no axis chosen: no turn";
    EXPECT_NEAR(euler("Spinner").y, 90, 0.05);
    // Three separate local turns a frame, x then y then z.
    const float step = 90.f / 60.f;
    // Multiplying on the right turns about the prop's own, already turned axes. The step is 1.5
    // degrees, so 60 rounds turn 90 degrees about each axis.
    for (int i = 0; i < 60; ++i)
        tumbler =
            tumbler * Quat::euler(step, 0, 0) * Quat::euler(0, step, 0) * Quat::euler(0, 0, step);
    EXPECT_LT(platform::angle(rotation("Tumbler"), tumbler), 0.05f);
    // Turns about different axes don't commute, so the many small steps must end somewhere other
    // than one 90, 90, 90 rotation.
    EXPECT_GT(platform::angle(rotation("Tumbler"), Quat::euler(90, 90, 90)), 1.f);
}

TEST_F(LevelPropsTest, RotateTurnsAboutTheVerticalAndKeepsItsFirstFrameTilt) {
    runFrames(*engine, 30);
    // From 30 to 80 degrees in half a second is 100 degrees a second, the rate used again below.
    EXPECT_NEAR(euler("Turner").y, 80, 0.1);
    at("Turner").transform().setEulerAngles({45, 0, 60});  // something else tips it
    runFrames(*engine, 1);
    EXPECT_NEAR(euler("Turner").x, 10, 1e-2);
    EXPECT_NEAR(euler("Turner").z, 5, 1e-2);
    // The tipping also set y to 0, yet the turn goes on from 80: the component writes its own kept
    // angle and doesn't read the transform back.
    EXPECT_NEAR(euler("Turner").y, 80 + 100.f / 60, 0.1);
    runSeconds(*engine, 3);
    auto* rotate = at("Turner").getComponent<Rotate>();
    // About 80 + 1.7 + 300 = 382 degrees by now. The component's own field is read because an
    // angle taken from the transform may come back wrapped.
    EXPECT_GT(rotate->angle.y, 360.f) << "the angle grows without wrapping";
}

TEST_F(LevelPropsTest, DestroySlamsItsBodyDownOnceWhateverItsMassAndRemovesNothing) {
    // Three frames last 0.05 s, longer than one 0.02 s step, so a push repeated on each step would
    // already show as more than 20 m/s.
    runFrames(*engine, 3);
    for (const char* name : {"Light", "Heavy"}) {
        SCOPED_TRACE(name);
        auto* body = at(name).getComponent<platform::Rigidbody>();
        EXPECT_NEAR(body->velocity.y, -1000 * 0.02, 0.05) << "1000 m/s^2 for one step";
    }
    runFrames(*engine, 30);
    // Still 20 m/s half a second later: the push came once, and with gravity off nothing has added
    // to it.
    EXPECT_NEAR(at("Heavy").getComponent<platform::Rigidbody>()->velocity.y, -20, 0.05);
    EXPECT_TRUE(at("Light").activeInHierarchy());
}

}  // namespace
}  // namespace mudlark::testing
