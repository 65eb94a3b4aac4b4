// The driving bot: drives a test track's route to its end through the buttons or the inputs,
// backs up when stuck, and lets go of the buttons when switched off.
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "platform/vehicle/DrivingBot.h"

using namespace mudlark::platform;
using mudlark::testing::VehicleTest;

namespace {

class DrivingBotTest : public VehicleTest {
protected:
    // Rolling ground 200 m across with a flat start, and a route of corners round it.
    void track() {
        GameObject* g = object("Ground", {-100, 0, -100});
        terrain = g->addComponent<Terrain>();
        terrain->width = terrain->depth = 81;
        terrain->cellSize = 2.5f;
        terrain->amplitude = 5;
        terrain->frequency = 0.012f;
        terrain->seed = 5;
        terrain->flattenAt = {{100, 0, 100}};
        terrain->flattenRadius = 15;
        g->addComponent<TerrainCollider>();
        routeRoot = object("Route", {0, 0, 0});
        const Vec3 corners[] = {{0, 0, 40},   {30, 0, 65},   {65, 0, 40},  {55, 0, -10},
                                {20, 0, -40}, {-35, 0, -55}, {-60, 0, -5}, {-30, 0, 30}};
        for (size_t i = 0; i < std::size(corners); ++i) {
            Vec3 c = corners[i];
            c.y = terrain->heightAt(c);
            routeRoot->createChild(std::string("W").append(std::to_string(i)))
                ->transform()
                .setPosition(c);
        }
    }

    DrivingBot* botOn(GameObject* car) {
        auto* bot = car->addComponent<DrivingBot>();
        bot->route = routeRoot;
        return bot;
    }

    // Runs until the bot finishes or `seconds` pass; the seconds it took.
    double driveUntilFinished(DrivingBot* bot, double seconds) {
        int frames = 0;
        // The finished flag is checked before each frame, so the count stops right after the frame
        // that set it.
        for (; frames < int(seconds * 60) && !bot->finished; ++frames)
            engine->frame(1.0 / 60.0);
        return frames / 60.0;
    }

    Terrain* terrain = nullptr;
    GameObject* routeRoot = nullptr;
};

TEST_F(DrivingBotTest, DrivesTheTrackToItsEndThroughTheButtons) {
    track();
    GameObject* car = jeep({0, terrain->heightAt({0, 0, 0}) + 1, 0});
    DrivingBot* bot = botOn(car);
    double took = driveUntilFinished(bot, 120);
    EXPECT_TRUE(bot->finished) << "stopped at waypoint " << bot->currentWaypoint;
    // Eight corners have indices 0 to 7, so 8 means one past the last.
    EXPECT_EQ(bot->currentWaypoint, 8);
    EXPECT_LT(took, 60.0) << "about 450 m at a sensible speed";
    // A time below this would suggest that corners were skipped.
    EXPECT_GT(took, 25.0);
    Vec3 end = routeRoot->child(7)->transform().position();
    EXPECT_LT(distance(car->transform().position(), end), 15.f);
    runSeconds(4);
    EXPECT_NEAR(vc->speed, 0.f, 0.5f) << "stops after the last waypoint";
    EXPECT_FALSE(gas->pressing);
}

TEST_F(DrivingBotTest, DrivesThroughTheInputsWhenTheVehicleHasNoButtons) {
    track();
    // With false no buttons are made and the fixture's gas, brake, left and right stay null, so
    // they must not be used in this test.
    GameObject* car = jeep({0, terrain->heightAt({0, 0, 0}) + 1, 0}, false);
    DrivingBot* bot = botOn(car);
    driveUntilFinished(bot, 120);
    EXPECT_TRUE(bot->finished) << "stopped at waypoint " << bot->currentWaypoint;
}

TEST_F(DrivingBotTest, BacksUpWhenStuckAgainstAWall) {
    flatGround();
    // The wall's near face is at z = 7.5 and it spans x from -15 to 15, square across the line to
    // the only point at z = 60.
    box("Wall", {0, 1.5f, 8}, {30, 3, 1});
    GameObject* car = jeep({0, 1, 0});
    auto* bot = car->addComponent<DrivingBot>();
    bot->points = {{0, 0, 60}};
    float slowest = 0;
    for (int i = 0; i < 60 * 8; ++i) {
        engine->frame(1.0 / 60.0);
        // Speed is negative in reverse. The lowest value is kept because the bot may be going
        // forward again when the loop ends.
        slowest = std::min(slowest, vc->speed);
    }
    EXPECT_LT(slowest, -1.f) << "reversed to try again";
    EXPECT_FALSE(bot->finished);
}

TEST_F(DrivingBotTest, SwitchedOffItLetsGoOfTheButtons) {
    track();
    GameObject* car = jeep({0, terrain->heightAt({0, 0, 0}) + 1, 0});
    DrivingBot* bot = botOn(car);
    runSeconds(0.5);
    // Unless the bot is really holding the gas, the release checked below would prove nothing.
    ASSERT_TRUE(gas->pressing);
    bot->setEnabled(false);
    // No frame runs in between, so the buttons have to be let go during the switch-off itself.
    EXPECT_FALSE(gas->pressing);
    EXPECT_FALSE(left->pressing);
    EXPECT_FALSE(right->pressing);
    int at = bot->currentWaypoint;
    runSeconds(3);
    EXPECT_EQ(bot->currentWaypoint, at);
}

TEST_F(DrivingBotTest, WaypointListAndPointsAreRoutesToo) {
    track();
    GameObject* car = jeep({0, 0, 0});
    DrivingBot* bot = car->addComponent<DrivingBot>();
    bot->points = {{1, 2, 3}};
    EXPECT_EQ(bot->routePoints(), std::vector<Vec3>{Vec3(1, 2, 3)});
    // Earlier sources stay set as later ones are added, which shows the precedence: the waypoint
    // list wins over the route object, and the route object over plain points.
    bot->route = routeRoot;
    EXPECT_EQ(bot->routePoints().size(), 8u);
    bot->waypoints = {routeRoot->child(3)};
    ASSERT_EQ(bot->routePoints().size(), 1u);
    EXPECT_EQ(bot->routePoints()[0], routeRoot->child(3)->transform().position());
}

// The bot keeps its route's points between frames: a move anywhere along a waypoint's parent
// chain while it drives must still take it to the waypoint's new place, for a route given as a
// list of waypoints and as the children of an object.
TEST_F(DrivingBotTest, FollowsItsRouteToWhereTheRouteHasMovedWhileDriving) {
    struct Case {
        const char* move;
        bool asList;  // the waypoint in `waypoints`, else the only child of `route`
        int mover;    // 0 the waypoint, 1 its parent, 2 its grandparent
    };
    const Case cases[] = {{"a listed waypoint's parent", true, 1},
                          {"the route object", false, 1},
                          {"the route object's parent", false, 2},
                          {"the waypoint itself", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        SetUp();  // a fresh engine for each case
        track();
        GameObject* holder = object("Holder", {0, 0, 0});
        GameObject* route = holder->createChild("Way");
        GameObject* waypoint = route->createChild("W");
        waypoint->transform().setPosition(routeRoot->child(0)->transform().position());  // 40 m
        GameObject* car = jeep({0, terrain->heightAt({0, 0, 0}) + 1, 0});
        auto* bot = car->addComponent<DrivingBot>();
        if (c.asList)
            bot->waypoints = {waypoint};
        else
            bot->route = route;
        runSeconds(1);
        ASSERT_FALSE(bot->finished);
        GameObject* movers[] = {waypoint, route, holder};
        movers[c.mover]->transform().setPosition(movers[c.mover]->transform().position() +
                                                 Vec3{35, 0, 10});
        driveUntilFinished(bot, 40);
        ASSERT_TRUE(bot->finished);
        const Vec3 moved = waypoint->transform().position();
        const Vec3 at = car->transform().position();
        EXPECT_LT(Vec3(at.x - moved.x, 0, at.z - moved.z).length(), 8.f);
    }
}

}  // namespace
