// The driving bot on a straight road with something in the way: it drives round a body lying
// on its line without touching it, and it stops short of a gate leaf hanging low and drives on
// once the leaf has swung up.
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "platform/vehicle/DrivingBot.h"

namespace mudlark::testing {
namespace {

using platform::DrivingBot;
using platform::GameObject;
using platform::Vec3;

class DrivingBotObstacleTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        flatGround();
        car = jeep({0, 1, 0});
        contacts = car->addComponent<EventLog>();
        bot = car->addComponent<DrivingBot>();
        bot->points = {{0, 0, 30}, {0, 0, 60}, {0, 0, 90}};
    }
    double driveUntilFinished(double seconds) {
        int frames = 0;
        for (; frames < int(seconds * 60) && !bot->finished; ++frames)
            engine->frame(1.0 / 60.0);
        return frames / 60.0;
    }

    GameObject* car = nullptr;
    EventLog* contacts = nullptr;
    DrivingBot* bot = nullptr;
};

TEST_F(DrivingBotObstacleTest, DrivesRoundABoulderLyingOnItsLineWithoutTouchingIt) {
    sphere("Boulder", {0.3f, 0.85f, 45}, 0.85f, 900);
    driveUntilFinished(40);
    EXPECT_TRUE(bot->finished);
    EXPECT_EQ(contacts->count("collision", "Boulder"), 0);
}

TEST_F(DrivingBotObstacleTest, WaitsShortOfAGateLeafHangingLowAndGoesOnOnceItIsUp) {
    GameObject* leaf = box("Leaf", {0, 2.4f, 40}, {6, 2, 0.2f}, 50);
    leaf->getComponent<platform::Rigidbody>()->isKinematic = true;
    runSeconds(12);
    EXPECT_FALSE(bot->finished);
    EXPECT_LT(car->transform().position().z, 40 - 2.f - 1.f) << "stopped before the leaf";
    EXPECT_GT(car->transform().position().z, 25.f) << "came up close";
    EXPECT_NEAR(vc->speed, 0, 0.5f);
    EXPECT_EQ(contacts->count("collision", "Leaf"), 0);
    leaf->transform().setPosition({0, 4.2f, 40});  // swung up above the roof
    driveUntilFinished(30);
    EXPECT_TRUE(bot->finished);
    EXPECT_EQ(contacts->count("collision", "Leaf"), 0);
}

}  // namespace
}  // namespace mudlark::testing
