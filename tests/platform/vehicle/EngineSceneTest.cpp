// The engine test scene "Engine Physics": it loads, its vehicle rests on the terrain, and the
// driving bot drives its route to the finish through the on-screen buttons, past the checkpoint,
// through the shallows and over the kicker.
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/DrivingBot.h"
#include "platform/vehicle/FollowCamera.h"

using namespace mudlark::platform;
using mudlark::testing::EventLog;
using mudlark::testing::VehicleTest;

namespace {

// Loads a complete scene from the default catalog folder and drives the jeep it contains, rather
// than building one with the fixture's helpers. Setup looks up the car, its controller and its bot
// once, and the tests share those pointers. A failed assertion there keeps the test body from
// running with null pointers. The scene starts with its bot off, so a drive begins only when a
// test enables it.
class EngineSceneTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        // The catalog must be in place before the load, which finds the scene by name.
        engine->setCatalog(std::make_unique<SceneCatalog>(SceneCatalog::defaultFolder()));
        ASSERT_TRUE(engine->loadSceneNow("Engine Physics"));
        car = engine->find("Jeep");
        ASSERT_NE(car, nullptr);
        controller = car->getComponent<VehicleController>();
        bot = car->getComponent<DrivingBot>();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(bot, nullptr);
    }
    GameObject* car = nullptr;
    VehicleController* controller = nullptr;
    DrivingBot* bot = nullptr;
};

TEST_F(EngineSceneTest, VehicleRestsOnTheTerrainWithTheBotOff) {
    runSeconds(2);
    EXPECT_FALSE(bot->enabled());
    EXPECT_EQ(controller->groundedWheels(), 4);
    EXPECT_NEAR(controller->speed, 0.f, 0.1f);
    EXPECT_TRUE(controller->throttleButton) << "the scene wires the on-screen buttons";
    auto* cam = engine->find("Main Camera")->getComponent<FollowCamera>();
    EXPECT_EQ(cam->target.get(), car);
    EXPECT_TRUE(world->triggerCentre("Finish").has_value());
}

TEST_F(EngineSceneTest, BotDrivesTheRouteToTheFinish) {
    // The log is attached before the bot starts so that it sees the whole drive.
    auto* log = car->addComponent<EventLog>();
    runSeconds(1);
    bot->setEnabled(true);
    int frames = 0;
    // The loop allows 120 seconds although the limit below is 45, so a slow drive can be told
    // apart from one that gets stuck.
    for (; frames < 60 * 120 && !bot->finished; ++frames)
        engine->frame(1.0 / 60.0);
    EXPECT_TRUE(bot->finished) << "stopped before waypoint " << bot->currentWaypoint;
    EXPECT_LT(frames / 60.0, 45.0) << "about 300 m";
    // Exactly one entry means the car passed through the volume and did not come back into it.
    EXPECT_EQ(log->count("enter", "Checkpoint"), 1);
    EXPECT_EQ(log->count("enter", "Shallows"), 1);
    EXPECT_EQ(log->count("enter", "Stunt"), 1) << "flew over the kicker";
    EXPECT_EQ(log->count("enter", "Finish"), 1);
}

}  // namespace
