// What the driving bot makes of the bodies on its line: steer round one lying (or falling) in the
// way on the roomier free side, wait for one that moves or swings low, ignore what is off the
// line, behind, beyond the look-ahead or above the roof, and never swerve into a keep-out volume
// or a solid.
#include <gtest/gtest.h>

#include <functional>

#include "platform/physics/PhysicsFixture.h"
#include "platform/vehicle/BotObstacles.h"

namespace mudlark::testing {
namespace {

using platform::BotAvoidance;
using platform::GameObject;
using platform::Vec3;
using Kind = BotAvoidance::Kind;

// SetUp builds the world and the line, a case places its bodies, and avoid() asks for one answer.
// The tests run no frame in between, so a velocity matters only as a value the query reads. The
// heading is +z, so right is +x and a side of 1 means passing on the right.
class BotObstaclesTest : public PhysicsTest {
public:
    using PhysicsTest::box;
    void SetUp() override {
        PhysicsTest::SetUp();
        box("Ground", {0, -1, 0}, {400, 2, 400});
        // Spans x from -0.9 to 0.9 and y from 0.4 to 1.4; the cases below are laid out against
        // that width and roof.
        self = box("Vehicle", {0, 0.9f, 0}, {1.8f, 1.f, 4.f}, 1400);
        floating(self);
        line.from = {0, 0.9f, 0};
        line.heading = {0, 0, 1};
        line.length = 25;
        line.self = self;
    }
    static GameObject* floating(GameObject* o) {
        o->getComponent<platform::Rigidbody>()->useGravity = false;
        return o;
    }
    GameObject* boulder(Vec3 at) { return floating(sphere("Boulder", at, 0.85f, 900)); }
    BotAvoidance avoid() { return platform::avoidObstacles(*world, line, {"Water"}, scratch); }

    GameObject* self = nullptr;
    platform::BotLine line;
    std::vector<platform::OverlapHit> scratch;
};

TEST_F(BotObstaclesTest, EachKindOfThingOnOrNearTheLineGetsItsAnswer) {
    struct Case {
        const char* what;
        std::function<void(BotObstaclesTest&)> place;
        Kind kind;
        float side;  // for SteerRound
    };
    const Case cases[] = {
        {"nothing", [](BotObstaclesTest&) {}, Kind::Clear, 0},
        {"a boulder a little left of the line",
         [](BotObstaclesTest& t) {
             // Covers x from -1.35 to 0.35, which leaves more room on the right, hence side 1.
             t.boulder({-0.5f, 0.85f, 15});
         },
         Kind::SteerRound, 1},
        {"a boulder a little right of the line",
         [](BotObstaclesTest& t) {
             t.boulder({0.5f, 0.85f, 15});
         },
         Kind::SteerRound, -1},
        {"a boulder falling straight down onto the line",
         [](BotObstaclesTest& t) {
             // Its underside is 7.15 m up, higher than the raised leaf that counts as clear, yet
             // it must be steered round.
             t.boulder({0.3f, 8, 12})->getComponent<platform::Rigidbody>()->velocity = {0, -9, 0};
         },
         Kind::SteerRound, -1},
        {"a boulder rolling across the line",
         [](BotObstaclesTest& t) {
             t.boulder({0, 0.85f, 12})->getComponent<platform::Rigidbody>()->velocity = {3, 0, 0};
         },
         Kind::Wait, 0},
        {"a boulder beside the road",
         [](BotObstaclesTest& t) {
             t.boulder({6, 0.85f, 12});
         },
         Kind::Clear, 0},
        {"a boulder behind",
         [](BotObstaclesTest& t) {
             t.boulder({0, 0.85f, -8});
         },
         Kind::Clear, 0},
        {"a boulder beyond the look-ahead",
         [](BotObstaclesTest& t) {
             t.boulder({0, 0.85f, 40});
         },
         Kind::Clear, 0},
        {"a static wall on the line",
         [](BotObstaclesTest& t) {
             // Built without a mass, unlike the leaf below: a static solid gives no answer by
             // itself and matters only when it blocks a swerve.
             t.box("Wall", {0, 1, 12}, {6, 2, 0.5f});
         },
         Kind::Clear, 0},
        {"a gate leaf hanging low over the line",
         [](BotObstaclesTest& t) {
             // Spans y from 1.6 to 3.6, so it clears the roof by only 0.2 m and must still make
             // the bot wait.
             t.box("Leaf", {0, 2.6f, 12}, {4, 2, 0.2f}, 50)
                 ->getComponent<platform::Rigidbody>()
                 ->isKinematic = true;
         },
         Kind::Wait, 0},
        {"a gate leaf swung up above the roof",
         [](BotObstaclesTest& t) {
             // Here the lower edge is at 3 m, 1.6 m above the roof, which is enough to pass.
             t.box("Leaf", {0, 3.5f, 12}, {4, 1, 0.2f}, 50)
                 ->getComponent<platform::Rigidbody>()
                 ->isKinematic = true;
         },
         Kind::Clear, 0},
        {"deep water right of a boulder: round it on the left",
         [](BotObstaclesTest& t) {
             t.boulder({-0.5f, 0.85f, 15});
             // The boulder alone would give side 1. Passing right needs an aim beyond x = 2.35,
             // putting the vehicle's flank at 3.25, inside a pond that starts at 3.
             t.box("Pond", {5, 1, 15}, {4, 3, 10}, 0, true)->setTag("Water");
         },
         Kind::SteerRound, -1},
        {"other volumes do not matter",
         [](BotObstaclesTest& t) {
             t.boulder({-0.5f, 0.85f, 15});
             // The same volume under a longer tag: "WaterEnter" must not match the keep-out tag
             // "Water".
             t.box("Ford", {5, 1, 15}, {4, 3, 10}, 0, true)->setTag("WaterEnter");
         },
         Kind::SteerRound, 1},
        {"deep water on one side and a wall on the other: wait",
         [](BotObstaclesTest& t) {
             t.boulder({-0.5f, 0.85f, 15});
             t.box("Pond", {5, 1, 15}, {4, 3, 10}, 0, true)->setTag("Water");
             // Covers x from -6 to -4. Passing left needs an aim below -3.35, so the flank would
             // reach -4.25 and both sides are shut.
             t.box("Wall", {-5, 1, 15}, {2, 2, 10});
         },
         Kind::Wait, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the world up again for each case, so that an earlier case's bodies cannot affect
        // this answer.
        SetUp();
        c.place(*this);
        const BotAvoidance a = avoid();
        EXPECT_EQ(a.kind, c.kind);
        if (c.kind == Kind::SteerRound) {
            EXPECT_EQ(a.side, c.side);
            // The aim leaves the vehicle's half width and margin between it and the boulder.
            EXPECT_GT(std::fabs(a.aim.x - a.obstacle->transform().position().x), 0.85f + 2.f);
        }
        if (c.kind != Kind::Clear) {
            // Accepts 7.2 to 14.2 m, one band for the obstacles centred at z = 12 and at z = 15.
            EXPECT_NEAR(a.distance, 12 - 1.3f, 3.5f);
        }
    }
}

TEST_F(BotObstaclesTest, ASwerveOnceBegunKeepsItsSideAsTheVehicleDrifts) {
    GameObject* b = boulder({0.4f, 0.85f, 15});
    EXPECT_EQ(avoid().side, -1);
    // The caller carries the choice from one query to the next: the body being passed and the side
    // taken.
    line.keepSideOf = b;
    line.side = 1;
    EXPECT_EQ(avoid().side, 1) << "the side kept, though the other has more room";
    // Side is still 1 here; without a body to keep it for, it must have no effect.
    line.keepSideOf = nullptr;
    EXPECT_EQ(avoid().side, -1);
}

}  // namespace
}  // namespace mudlark::testing
