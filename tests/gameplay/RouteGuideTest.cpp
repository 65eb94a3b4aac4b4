// Route guidance in the shipped driving scenes: on every career level of both scenes the guide
// points at each checkpoint in turn and then at the level's finish, with the horizontal
// distance, and lets go once the race has ended; in free roam it points at the nearest stunt or
// pick-up not yet visited and its key hides it; the edge marker's place for points off screen.
#include <gtest/gtest.h>

#include <cmath>

#include "ShippedSceneFixture.h"
#include "gameplay/RouteGuide.h"
#include "gameplay/VehiclePhysics.h"
#include "platform/input/Input.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

// Checks the route guide against the checkpoints and finish found under each level's parking spot
// in the shipped scenes. A test calls load first, which fills the guide and vehicle pointers;
// enter then puts the vehicle in a trigger and runs the frames in which the guide picks its next
// target. Distances use x and z only, so (3, 10, 4) lies 5 from the origin whatever its height.
// The last test calls the guide's static functions directly and needs no engine.
float horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class RouteGuideTest : public ShippedSceneTest {
public:
    // Looks the guide up again on every load, because a pointer from the scene before must not be
    // used after the switch. A failed ASSERT returns from this helper only, and the calling test
    // carries on.
    void load(const char* scene, const char* mode, int level) {
        ShippedSceneTest::load(scene, mode, level);
        guide = engine->findObjectOfType<RouteGuide>();
        ASSERT_NE(guide, nullptr);
        ASSERT_NE(car, nullptr);
    }
    // The guide points at `expected`, as far away as it is across the ground, and draws it.
    void expectPointsAt(const GameObject* expected) {
        // Compares object identity, and must be fatal: the lines below read the position of
        // `expected`, which only makes sense once the guide has that target.
        ASSERT_EQ(guide->target.get(), expected)
            << "points at " << (guide->target ? guide->target->path() : "nothing");
        EXPECT_NEAR(guide->distance,
                    horizontal(car->transform().position(), expected->transform().position()),
                    0.5f);
        EXPECT_TRUE(guide->arrow && guide->arrow->activeSelf());
    }

    RouteGuide* guide = nullptr;
};

struct SceneCase {
    const char* name;
    std::vector<int> levels;
};

TEST_F(RouteGuideTest, PointsAtEachCheckpointInTurnThenAtTheFinishOnEveryCareerLevel) {
    // The two lists together cover levels 1 to 15 once each, with 2 and 8 in the scene "Level 8"
    // and the other thirteen in "Carrier Mode".
    for (const SceneCase& scene :
         {SceneCase{"Carrier Mode", {1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}},
          SceneCase{"Level 8", {2, 8}}}) {
        for (int level : scene.levels) {
            SCOPED_TRACE(std::string(scene.name) + " level " + std::to_string(level));
            load(scene.name, "CareerMode", level);
            // Levels count from 1 and the parking points from 0, so level 14 uses index 13.
            GameObject& spot = *HudCameraScript::instance->parkingPoints[size_t(level - 1)];
            // Checkpoints are gathered in child order, and that is the order in which the guide
            // has to visit them.
            std::vector<GameObject*> checkpoints;
            GameObject* finish = nullptr;
            for (auto& child : spot.children()) {
                if (child->compareTag(VehiclePhysics::CheckPointTag))
                    checkpoints.push_back(child.get());
                if (child->compareTag(VehiclePhysics::FinishTag))
                    finish = child.get();
            }
            // With no checkpoints the loop below would pass without checking anything, and
            // `finish` is dereferenced after it.
            ASSERT_FALSE(checkpoints.empty());
            ASSERT_NE(finish, nullptr);
            for (GameObject* checkpoint : checkpoints) {
                expectPointsAt(checkpoint);
                // The name picks this very checkpoint, as the tag alone is shared by all of them.
                enter(VehiclePhysics::CheckPointTag, checkpoint->name());
            }
            expectPointsAt(finish);
            enter(VehiclePhysics::FinishTag, "");
            EXPECT_EQ(guide->target.get(), nullptr) << "the race is over";
            EXPECT_FALSE(guide->arrow->activeSelf());
        }
    }
}

TEST_F(RouteGuideTest, ACheckpointTakenOutOfOrderCountsTheEarlierOnesAsPassed) {
    load("Carrier Mode", "CareerMode", 14);  // three checkpoints
    GameObject& spot = *HudCameraScript::instance->parkingPoints[13];
    // The first checkpoint is never entered; the guide must still go on to the third and not turn
    // back.
    enter(VehiclePhysics::CheckPointTag, "CheckPoint2");
    expectPointsAt(spot.findChild("CheckPoint3"));
}

TEST_F(RouteGuideTest, InFreeRoamItPointsAtTheNearestPlaceNotYetVisitedAndItsKeyHidesIt) {
    load("Free Mode", "FreeMode", 1);
    // Works out the expected target independently of the guide, over both tags. The strict
    // comparison keeps the first of two equally near objects, and no tagged object at all gives
    // null.
    auto nearest = [&] {
        GameObject* best = nullptr;
        for (const char* tag : {RouteGuide::StuntTag, RouteGuide::NitroTag})
            for (GameObject* o : engine->findAllWithTag(tag))
                if (!best ||
                    horizontal(car->transform().position(), o->transform().position()) <
                        horizontal(car->transform().position(), best->transform().position()))
                    best = o;
        return best;
    };
    GameObject* first = guide->target.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, nearest());
    // The entry below uses the pick-up tag with this object's name, so a stunt as nearest place
    // would make the step meaningless.
    ASSERT_TRUE(first->compareTag(RouteGuide::NitroTag)) << "the spawn's nearest is a pick-up";
    enter(RouteGuide::NitroTag, first->name());
    ASSERT_NE(guide->target.get(), nullptr);
    EXPECT_NE(guide->target.get(), first) << "a collected pick-up is visited";

    engine->input().queueKeyDown(*platform::keyFromName(guide->hideKey));
    runFrames(*engine, 1);
    EXPECT_FALSE(guide->shown);
    EXPECT_FALSE(guide->arrow->activeSelf());
    EXPECT_FALSE(guide->edgeMarker->activeSelf());
    // The release is queued ahead of the second press so that it counts as a new press; both are
    // handled in one frame and turn the guide back on.
    engine->input().queueKeyUp(*platform::keyFromName(guide->hideKey));
    engine->input().queueKeyDown(*platform::keyFromName(guide->hideKey));
    runFrames(*engine, 1);
    EXPECT_TRUE(guide->arrow->activeSelf());
}

TEST(RouteGuideEdge, AMarkerSitsOnTheEdgeInTheTargetsDirectionOnlyWhileItIsOffScreen) {
    const Vec2 canvas{1920, 1080};
    const float margin = 100, fov = 60;
    // These come to 860 and 440, and `side` to 198, measured from the centre of the canvas.
    const float halfX = canvas.x / 2 - margin, halfY = canvas.y / 2 - margin;
    const float side = 0.45f * halfY;  // a side marker's lowest place, above the controls
    struct Case {
        const char* what;
        Vec3 local;
        bool onScreen;
        Vec2 place;  // when off screen
    };
    // With `fov` as the vertical angle, x = 40 at z = 50 lands 40 / 50 / tan 30° × 540, about 748,
    // from the centre and so inside 860. Targets behind have negative z and are off screen even
    // when nearly in line; the sign of x picks their side. The raised height holds for side
    // markers only, as "below" goes to the bottom edge.
    const Case cases[] = {
        {"straight ahead", {0, 0, 50}, true, {}},
        {"ahead near the right edge", {40, 0, 50}, true, {}},
        {"far to the right", {80, 0, 20}, false, {halfX, side}},
        {"far to the left", {-80, 0, 20}, false, {-halfX, side}},
        {"high above", {0, 90, 20}, false, {0, halfY}},
        {"below", {0, -90, 20}, false, {0, -halfY}},
        {"behind on the left", {-3, 0, -40}, false, {-halfX, side}},
        {"behind on the right", {5, 2, -10}, false, {halfX, side}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto place = RouteGuide::edgePlace(c.local, fov, canvas, margin);
        ASSERT_EQ(!place.has_value(), c.onScreen);
        if (place) {
            EXPECT_NEAR(place->x, c.place.x, 1);
            EXPECT_NEAR(place->y, c.place.y, 1);
        }
    }
    // Distances are rounded to whole metres, and a negative one is shown as zero.
    EXPECT_EQ(RouteGuide::metres(341.6f), "342 m");
    EXPECT_EQ(RouteGuide::metres(-2), "0 m");
}

}  // namespace
}  // namespace mudlark::testing
