// The vehicle controller: it rests on its four wheels, drives, steers, brakes and reverses from
// its buttons, yields to inputs written by game code, reports wheel contacts in the air and on
// landing, rides over trigger volumes, and runs the same way twice.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleFixture.h"

using namespace mudlark::platform;
using mudlark::testing::EventLog;
using mudlark::testing::VehicleTest;

namespace {

// Pushes its vehicle forward every physics step while `on`, as a nitro boost does.
class Pusher : public Component {
public:
    bool on = false;
    float acceleration = 6;  // m/s^2, the driving scenes' boost
    void onFixedUpdate() override {
        // The relative force follows the vehicle's own nose, and acceleration mode makes the push
        // independent of its mass.
        if (auto* body = gameObject().getComponent<Rigidbody>(); on && body)
            body->addRelativeForce(Vec3::forward() * acceleration, ForceMode::Acceleration);
    }
};

TEST_F(VehicleTest, RestsOnFourWheelsWithItsSuspensionCompressed) {
    flatGround();
    GameObject* o = jeep({0, 1, 0});
    runSeconds(2);
    EXPECT_EQ(vc->groundedWheels(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(vc->wheelGrounded(i));
        // The lower bound shows that each spring carries load, the upper one that none is squashed
        // far.
        EXPECT_GT(vc->suspensionCompressions[size_t(i)], 0.03f);
        EXPECT_LT(vc->suspensionCompressions[size_t(i)], 0.15f);
    }
    EXPECT_NEAR(o->transform().position().y, 0.7f, 0.05f);
    // The ground is at y = 0, so a wheel resting on it has its centre one radius up.
    EXPECT_NEAR(vc->wheelWorldPosition(VehicleController::FrontLeft).y, vc->wheelRadius, 0.02f);
    EXPECT_LT(vc->wheelLocalPosition(VehicleController::FrontLeft).x, 0) << "left is -x";
    EXPECT_GT(vc->wheelLocalPosition(VehicleController::FrontLeft).z, 0) << "front is +z";
    EXPECT_LT(vc->wheelLocalPosition(VehicleController::RearRight).z, 0);
    EXPECT_NEAR(std::fabs(vc->speed), 0.f, 0.05f);
}

TEST_F(VehicleTest, WheelContactsGoFalseInTheAirAndTrueOnLanding) {
    flatGround();
    GameObject* o = jeep({0, 1, 0});
    runSeconds(1);
    ASSERT_EQ(vc->groundedWheels(), 4);
    world->teleport(*o, {0, 6, 0});
    // Contacts are refreshed by a physics step, so one must run before the teleport shows in them.
    steps(1);
    EXPECT_EQ(vc->groundedWheels(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(vc->wheelGrounded(i));
    // The public contact list must agree with wheelGrounded(), which was checked wheel by wheel
    // above.
    std::vector<bool> seen = vc->groundContacts;
    EXPECT_EQ(seen, std::vector<bool>(4, false));
    steps(20);  // still falling: about 2 m in 0.4 s
    EXPECT_EQ(vc->groundedWheels(), 0);
    steps(60);
    EXPECT_EQ(vc->groundedWheels(), 4);
    EXPECT_GT(o->transform().up().y, 0.99f) << "lands level";
}

TEST_F(VehicleTest, GasButtonDrivesForwardThroughTheGears) {
    flatGround();
    GameObject* o = jeep({0, 1, 0});
    runSeconds(1);
    gas->press();
    runSeconds(3);
    EXPECT_GT(vc->speed, 15.f);
    EXPECT_GT(o->transform().position().z, 20.f);
    EXPECT_NEAR(o->transform().position().x, 0.f, 0.5f) << "drives straight";
    EXPECT_GT(vc->engineRevs, 0.f);
    EXPECT_LE(vc->engineRevs, 1.f);
    runSeconds(5);
    // Eight seconds of gas in all: a gear above first shows that it shifted, and the two speed
    // bounds show that it settles near its limit, from 2 m/s under to 0.5 over.
    EXPECT_GT(vc->gear, 1);
    EXPECT_LE(vc->speed, vc->maxSpeed + 0.5f);
    EXPECT_GT(vc->speed, vc->maxSpeed - 2.f);
}

TEST_F(VehicleTest, RightButtonTurnsRightAndLeftTurnsLeft) {
    flatGround();
    GameObject* o = jeep({0, 1, 0});
    runSeconds(1);
    gas->press();
    runSeconds(2);
    right->press();
    runSeconds(1);
    EXPECT_GT(vc->steerInput, 0.9f);
    EXPECT_GT(vc->steerAngle, 0.f);
    // Yaw in degrees, 0 along +z and positive towards +x: a forward of (0.5, 0, 0.87) gives about
    // 30. It reads the transform at each call, so later calls see the new heading.
    auto heading = [&] {
        Vec3 f = o->transform().forward();
        return std::atan2(f.x, f.z) * Rad2Deg;
    };
    float yaw = heading();
    EXPECT_GT(yaw, 20.f) << "turning right turns the nose towards +x";
    EXPECT_GT(o->transform().position().x, 1.f);
    right->release();
    left->press();
    runSeconds(1);
    EXPECT_LT(vc->steerInput, -0.9f);
    // Asks only for 10 degrees back from the earlier yaw, since one second of left lock first has
    // to undo the right turn.
    EXPECT_LT(heading(), yaw - 10.f);
    EXPECT_GT(o->transform().up().y, 0.95f) << "corners without rolling far";
}

TEST_F(VehicleTest, BrakeStopsThenReversesWhenHeldAtAStandstill) {
    flatGround();
    GameObject* o = jeep({0, 1, 0});
    runSeconds(1);
    gas->press();
    runSeconds(3);
    float fast = vc->speed;
    gas->release();
    brake->press();
    runSeconds(1);
    EXPECT_LT(vc->speed, fast - 4.f);
    // One second of braking must only slow the vehicle; the same held button selects reverse
    // later, once it has stopped.
    EXPECT_FALSE(vc->reversing);
    runSeconds(5);
    EXPECT_TRUE(vc->reversing);
    EXPECT_EQ(vc->gear, -1);
    EXPECT_LT(vc->speed, -2.f);
    // Reverse speed is negative, so the limit is a lower bound here.
    EXPECT_GE(vc->speed, -vc->maxReverseSpeed - 0.5f);
    float z = o->transform().position().z;
    brake->release();
    gas->press();
    runSeconds(2);
    EXPECT_FALSE(vc->reversing);
    // The vehicle is still rolling backwards when the gas goes down, so up to 6 m of further
    // travel is allowed before it turns round.
    EXPECT_GT(o->transform().position().z, z - 6.f);
}

TEST_F(VehicleTest, InputsWrittenByGameCodeOverrideButtonsAndNeverReverse) {
    flatGround();
    GameObject* o = jeep({0, 1, 0});
    runSeconds(1);
    // Stays pressed to the end of the test: the loop below must override it, and the last check
    // relies on it still being held.
    gas->press();
    runSeconds(2);
    ASSERT_GT(vc->speed, 8.f);
    // After a finish the game forces full brake and steering every frame, whatever is held.
    for (int i = 0; i < 60 * 6; ++i) {
        // The arguments are throttle, brake and steering, as the checks below show. They are
        // written before every frame because the buttons take over again once the writes stop.
        // Full brake for six seconds also outlasts the stop, where a held brake button would begin
        // to reverse.
        vc->setInputs(0, 1, 1);
        engine->frame(1.0 / 60.0);
    }
    EXPECT_EQ(vc->throttleInput, 0.f);
    EXPECT_EQ(vc->brakeInput, 1.f);
    EXPECT_EQ(vc->steerInput, 1.f);
    EXPECT_FALSE(vc->reversing);
    EXPECT_NEAR(vc->speed, 0.f, 0.3f) << "brakes to a stop and stays";
    Vec3 stopped = o->transform().position();
    // Game code stops writing: the held gas button drives again.
    runSeconds(2);
    EXPECT_GT(distance(o->transform().position(), stopped), 3.f);
}

TEST_F(VehicleTest, ExternalInputIgnoresTheButtons) {
    flatGround();
    jeep({0, 1, 0});
    vc->externalInput = true;
    gas->press();
    runSeconds(2);
    EXPECT_EQ(vc->throttleInput, 0.f);
    EXPECT_NEAR(vc->speed, 0.f, 0.05f);
    // Written once and still driving two seconds later: with external input on, the field keeps
    // its value and needs no write per frame.
    vc->throttleInput = 1;
    runSeconds(2);
    EXPECT_GT(vc->speed, 5.f);
}

TEST_F(VehicleTest, ParkedVehicleIgnoresInput) {
    flatGround();
    jeep({0, 1, 0});
    vc->canControl = false;
    gas->press();
    runSeconds(2);
    EXPECT_NEAR(vc->speed, 0.f, 0.05f);
}

TEST_F(VehicleTest, KinematicVehicleStaysButReportsItsWheels) {
    flatGround();
    // Placed close to the resting height of about 0.7, because a kinematic body will not settle by
    // itself and its wheels must already reach the ground.
    GameObject* o = jeep({0, 0.72f, 0});
    o->getComponent<Rigidbody>()->isKinematic = true;
    gas->press();
    runSeconds(2);
    // Exact equality is intended: neither gravity, suspension nor the held gas may move the body
    // at all.
    EXPECT_EQ(o->transform().position(), Vec3(0, 0.72f, 0));
    EXPECT_EQ(vc->groundedWheels(), 4);
    // The gas is still pressed, so control of the body is all that has to come back for it to
    // drive.
    o->getComponent<Rigidbody>()->isKinematic = false;
    runSeconds(2);
    EXPECT_GT(vc->speed, 5.f) << "released, it drives off";
}

TEST_F(VehicleTest, WheelsRideOverTriggerVolumes) {
    flatGround();
    // The volume covers z from 20 to 40 and y up to 0.6, so the wheels pass through it while
    // standing on the ground below.
    auto* pad = box("Shallows", {0, 0.3f, 30}, {12, 0.6f, 20}, 0, true)->addComponent<EventLog>();
    GameObject* o = jeep({0, 1, 0});
    auto* log = o->addComponent<EventLog>();
    runSeconds(1);
    gas->press();
    int minGrounded = 4;
    for (int i = 0; i < 60 * 4; ++i) {
        engine->frame(1.0 / 60.0);
        // Keeps the lowest count of all 240 frames, so even one frame with a wheel off the ground
        // fails the test.
        minGrounded = std::min(minGrounded, vc->groundedWheels());
    }
    EXPECT_EQ(minGrounded, 4);
    // Exactly one enter and one exit: crossing with a body on four wheels must not repeat the
    // events.
    EXPECT_EQ(log->count("enter", "Shallows"), 1);
    EXPECT_EQ(log->count("exit", "Shallows"), 1);
    EXPECT_EQ(pad->count("enter", "Jeep"), 1);
    EXPECT_GT(o->transform().position().z, 45.f);
}

TEST_F(VehicleTest, ClimbsAHillAndHoldsOnItWhenStopped) {
    flatGround();
    // A 14 degree slope (25 %), 60 m long, rising from z = 20.
    GameObject* ramp = box("Hill", {0, 0, 0}, {12, 1, 62});
    ramp->transform().setEulerAngles({-14, 0, 0});
    float s = std::sin(14 * Deg2Rad), c = std::cos(14 * Deg2Rad);
    // Sets the centre so that the near edge of the top face lies at y = 0, z = 20, flush with the
    // ground and without a step to hit. With half sizes 31 and 0.5, the centre comes to about y =
    // 7.0, z = 50.2.
    ramp->transform().setPosition({0, 31 * s - 0.5f * c, 20 + 31 * c + 0.5f * s});
    GameObject* o = jeep({0, 1, 0});
    runSeconds(1);
    gas->press();
    for (int i = 0; i < 60 * 6 && o->transform().position().z < 50; ++i)
        engine->frame(1.0 / 60.0);
    // At z = 50 the surface is 30 m along the ground from its foot, about 7.5 m up.
    EXPECT_GT(o->transform().position().y, 7.f) << "halfway up";
    gas->release();
    brake->press();
    // Lets go of the brake at 0.5 m/s rather than at rest, since holding it at a standstill would
    // put the vehicle into reverse.
    for (int i = 0; i < 60 * 4 && vc->speed > 0.5f; ++i)
        engine->frame(1.0 / 60.0);
    brake->release();
    runSeconds(0.5);
    float z = o->transform().position().z;
    runSeconds(3);
    EXPECT_NEAR(o->transform().position().z, z, 0.5f) << "the brakes hold it on the slope";
}

// The brakes hold a vehicle at rest with no gas, on a slope too; a push from outside (a boost)
// takes it off that hold while it lasts, and the hold comes back once the push ends.
TEST_F(VehicleTest, APushFromOutsideReleasesTheStandstillHold) {
    flatGround();
    GameObject* o = jeep({0, 1, 0});
    auto* pusher = o->addComponent<Pusher>();
    runSeconds(1);
    ASSERT_NEAR(vc->speed, 0.f, 0.05f);
    pusher->on = true;
    runSeconds(1);
    // The push alone could give at most about 6 m/s, so half of that leaves room for losses while
    // still proving the hold let go.
    EXPECT_GT(vc->speed, 3.f) << "6 m/s^2 for a second";
    pusher->on = false;
    brake->press();
    for (int i = 0; i < 60 * 4 && vc->speed > 0.5f; ++i)
        engine->frame(1.0 / 60.0);
    brake->release();
    // Time for the last of the speed to die away before the reference position is taken.
    runSeconds(0.5);
    const float z = o->transform().position().z;
    runSeconds(2);
    EXPECT_NEAR(o->transform().position().z, z, 0.05f) << "held again";
}

TEST_F(VehicleTest, TakesAJumpAndLandsOnItsWheels) {
    flatGround();
    // Tilted by 15 degrees, the top face starts about level with the ground near z = 35 and ends
    // in a lip some 2.6 m up near z = 44.7.
    GameObject* ramp = box("Kicker", {0, 0.8f, 40}, {8, 1, 10});
    ramp->transform().setEulerAngles({-15, 0, 0});
    GameObject* o = jeep({0, 1, 0});
    runSeconds(1);
    gas->press();
    bool flew = false;
    for (int i = 0; i < 60 * 6; ++i) {
        engine->frame(1.0 / 60.0);
        // The height is needed as well as the empty wheel count: a short hop on level ground would
        // lift the wheels but not the body, which rests near 0.7, above 3 m.
        if (vc->groundedWheels() == 0 && o->transform().position().y > 3)
            flew = true;
    }
    EXPECT_TRUE(flew);
    EXPECT_EQ(vc->groundedWheels(), 4);
    EXPECT_GT(o->transform().up().y, 0.95f);
    EXPECT_GT(vc->speed, 15.f) << "drives on after landing";
}

// Makes one complete drive per call and returns its final position, angles and velocity; the test
// below calls it twice and compares.
std::vector<Vec3> driveTwice() {
    struct Run : VehicleTest {
        // The fixture's test body is pure virtual in GoogleTest, so it needs a definition before
        // Run can be created by hand.
        void TestBody() override {}
        std::vector<Vec3> go() {
            // No test runner handles this object, so go() calls SetUp and TearDown itself, giving
            // each drive its own world.
            SetUp();
            GameObject* g = object("Ground", {-100, -2, -100});
            auto* t = g->addComponent<Terrain>();
            t->width = t->depth = 101;
            t->amplitude = 3;
            t->seed = 11;
            g->addComponent<TerrainCollider>();
            GameObject* o = jeep({0, t->heightAt({0, 0, 0}) + 1.5f, 0});
            gas->press();
            runSeconds(2);
            right->press();
            runSeconds(2);
            right->release();
            brake->press();
            runSeconds(2);
            // Copied out as plain values before TearDown, so the result does not depend on the
            // objects of the finished run.
            std::vector<Vec3> out{o->transform().position(), o->transform().eulerAngles(),
                                  o->getComponent<Rigidbody>()->velocity};
            TearDown();
            return out;
        }
    };
    return Run().go();
}

// Six seconds over uneven ground with gas, steering and brake let a small difference between the
// runs grow, so the end state stands for the whole drive.
TEST(VehicleDeterminism, SameDriveTwiceEndsBitIdentical) {
    std::vector<Vec3> a = driveTwice();
    std::vector<Vec3> b = driveTwice();
    EXPECT_EQ(a, b);
}

}  // namespace
