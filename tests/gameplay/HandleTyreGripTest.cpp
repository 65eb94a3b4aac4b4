// The tyre grip assist in the air: a vehicle keeps ordinary gravity for its first 0.3 s
// airborne, then falls at three times it (twice its weight on top), until a wheel touches
// the ground again; a paused game adds no air time.
#include <gtest/gtest.h>

#include "app/GameRegistry.h"
#include "gameplay/HandleTyreGrip.h"
#include "platform/vehicle/VehicleFixture.h"

namespace mudlark::testing {
namespace {

constexpr float G = 9.81f;

class HandleTyreGripTest : public VehicleTest {
protected:
    // A jeep with the assist, dropped from `height` (no ground under it unless the test adds).
    HandleTyreGrip* assistedJeep(float height) {
        registerAllComponents();
        platform::GameObject* o = jeep({0, height, 0});
        auto* grip = o->addComponent<HandleTyreGrip>();
        grip->tireGrip = 15;
        grip->downforce = 100;
        body = o->getComponent<platform::Rigidbody>();
        return grip;
    }
    float fallSpeed() const { return -body->velocity.y; }

    platform::Rigidbody* body = nullptr;
};

TEST_F(HandleTyreGripTest, AVehicleInTheAirFallsAtOneGForThreeTenthsOfASecondThenAtThreeG) {
    HandleTyreGrip* grip = assistedJeep(500);
    runSeconds(0.3);
    EXPECT_NEAR(fallSpeed(), G * 0.3f, 0.35f) << "ordinary gravity first";
    const float atThreeTenths = fallSpeed();
    runSeconds(0.7);
    EXPECT_NEAR(fallSpeed() - atThreeTenths, 3 * G * 0.7f, 0.7f) << "then three times it";
    EXPECT_NEAR(grip->airTime, 1.f, 0.05f);
    EXPECT_EQ(grip->tiresOnGround, 0);
}

TEST_F(HandleTyreGripTest, APausedGameAddsNoAirTimeAndALandingResetsIt) {
    flatGround();
    HandleTyreGrip* grip = assistedJeep(6);
    runSeconds(0.2);
    const float airborne = grip->airTime;
    EXPECT_GT(airborne, 0.1f);
    engine->time().setTimeScale(0);
    runSeconds(0.5);
    EXPECT_EQ(grip->airTime, airborne);
    engine->time().setTimeScale(1);
    runSeconds(2);
    EXPECT_GT(grip->tiresOnGround, 0);
    EXPECT_EQ(grip->airTime, 0.f);
}

}  // namespace
}  // namespace mudlark::testing
