// The shipped driving scenes hold what the race components rely on: a start and a parking spot
// for every level in level order, each real level's finish, checkpoints and bot route under its
// spot, the failure volume, the four vehicles held still, and the HUD's controls on their keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "ShippedSceneFixture.h"
#include "app/GameSetup.h"
#include "gameplay/HardleController.h"
#include "gameplay/HudCameraScript.h"
#include "gameplay/LevelRoute.h"
#include "gameplay/VehiclePhysics.h"
#include "menus/LevelSelection.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/CameraController.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleManager.h"
#include "support/TestEngine.h"

namespace mudlark::testing {
namespace {

using platform::GameObject;

// One driving scene and what the tests expect of it. `levels` counts the slots in its start and
// parking lists, which can exceed the levels it plays: a level's slot is its number minus one, so
// a scene that plays level 8 needs eight slots even when just two of them are raced.
struct SceneCase {
    const char* name;
    size_t levels;
    std::vector<int> played;  // the career levels this scene plays
};

// Between them the two `played` lists name levels 1 to 15 once each. Moving a level to the other
// scene means changing both lists and the scene choice in the landmark test, which repeats the
// split for levels 2 and 8.
const SceneCase Scenes[] = {
    {"Carrier Mode", 15, {1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}},
    {"Level 8", 8, {2, 8}},
};

// Adds a career-race shortcut and two lookups to the shipped-scene fixture. This `load` hides the
// base one, which is why its body has to name the base class to reach it.
class DrivingScenesTest : public ShippedSceneTest {
public:
    // A career race at `level`, one frame in.
    void load(const char* scene, int level, int vehicle = 1) {
        ShippedSceneTest::load(scene, "CareerMode", level, 1, vehicle);
    }
    // A missing path records a failure but does not end the test, because a fatal gtest assertion
    // cannot be used in a function that returns a value. The caller gets null then, so one that
    // goes on to use the object needs its own ASSERT.
    GameObject* find(const std::string& path) {
        GameObject* o = engine->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The first object at or below `root` with this tag, inactive ones included.
    static std::vector<GameObject*> tagged(GameObject& root, const std::string& tag) {
        // Collects depth first, a parent ahead of its children, and returns all matches, so a
        // caller can demand exactly one finish or walk through the whole set.
        std::vector<GameObject*> out;
        if (root.compareTag(tag))
            out.push_back(&root);
        for (auto& child : root.children()) {
            auto more = tagged(*child, tag);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
};

TEST_F(DrivingScenesTest, EveryLevelHasAStartAndAParkingSpotWithItsViewpointInLevelOrder) {
    for (const SceneCase& scene : Scenes) {
        SCOPED_TRACE(scene.name);
        // Any played level would do here: the lists under test hold the slots of the whole scene,
        // whichever level is being raced.
        load(scene.name, scene.played.front());
        HudCameraScript& hud = *HudCameraScript::instance;
        EXPECT_EQ(hud.spawnPoint->children().size(), scene.levels);
        // Fatal, unlike the line above, because the loop indexes the list up to `scene.levels`.
        ASSERT_EQ(hud.parkingPoints.size(), scene.levels);
        for (size_t i = 0; i < scene.levels; ++i) {
            // List order is what ties a slot to its level: index 0 must be S1 and P1, index 7 must
            // be S8 and P8. A swapped pair would put a race at another level's start or bay.
            EXPECT_EQ(hud.spawnPoints[i]->name(), std::string("S").append(std::to_string(i + 1)));
            EXPECT_EQ(hud.parkingPoints[i]->name(), std::string("P").append(std::to_string(i + 1)));
            EXPECT_NE(hud.parkingPoints[i]->child(0), nullptr);
        }
        // Name and tag come from the constants in VehiclePhysics, so changing either there fails
        // this test until the scenes follow.
        GameObject* fail = engine->find(VehiclePhysics::FailName);
        ASSERT_NE(fail, nullptr);
        EXPECT_TRUE(fail->compareTag(VehiclePhysics::FailTag));
        EXPECT_NE(fail->getComponent<platform::BoxCollider>(), nullptr);
    }
}

TEST_F(DrivingScenesTest, EachPlayedLevelKeepsItsFinishCheckpointsAndRouteUnderItsSpot) {
    for (const SceneCase& scene : Scenes) {
        for (int level : scene.played) {
            SCOPED_TRACE(std::string(scene.name) + " level " + std::to_string(level));
            // The scene is loaded afresh for every level, since which parking spot is active
            // depends on the level chosen before the load.
            load(scene.name, level);
            HudCameraScript& hud = *HudCameraScript::instance;
            for (size_t i = 0; i < hud.parkingPoints.size(); ++i)
                EXPECT_EQ(hud.parkingPoints[i]->activeSelf(), int(i) == level - 1);
            GameObject& spot = *hud.parkingPoints[size_t(level - 1)];
            // Searched under the level's own spot, so a finish hung under a neighbour does not
            // count. Exactly one is required, and that one is `finishes[0]` in the distance checks
            // below.
            auto finishes = tagged(spot, VehiclePhysics::FinishTag);
            ASSERT_EQ(finishes.size(), 1u);
            auto* box = finishes[0]->getComponent<platform::BoxCollider>();
            ASSERT_NE(box, nullptr);
            // The finish must be a volume the vehicle can enter; a solid box would keep it out of
            // its own bay.
            EXPECT_TRUE(box->isTrigger);
            EXPECT_FALSE(tagged(spot, VehiclePhysics::CheckPointTag).empty());

            GameObject* route = spot.findChild("Route");
            ASSERT_NE(route, nullptr);
            EXPECT_NE(route->getComponent<LevelRoute>(), nullptr);
            // Fatal because the next lines take the first and last waypoints.
            ASSERT_GE(route->children().size(), 10u);
            const auto start = hud.spawnPoints[size_t(level - 1)]->transform().position();
            const auto first = route->child(0)->transform().position();
            const auto last = route->children().back()->transform().position();
            // The route has to join up with the race at both ends: it may begin up to 30 units
            // from the start, but must end within 3 units of the finish, or a bot following it
            // would stop outside the bay.
            EXPECT_LT(platform::distance(start, first), 30.f);
            EXPECT_LT(platform::distance(last, finishes[0]->transform().position()), 3.f);

            // The vehicle stands on its start, and no other level's volume is there.
            for (size_t other = 0; other < hud.parkingPoints.size(); ++other) {
                if (int(other) == level - 1)
                    continue;
                // The other spots are inactive during this race, but `tagged` finds their volumes
                // all the same. The limit is strict: a foreign checkpoint exactly 15 units from
                // the start fails.
                for (const char* tag : {VehiclePhysics::FinishTag, VehiclePhysics::CheckPointTag})
                    for (GameObject* v : tagged(*hud.parkingPoints[other], tag))
                        EXPECT_GT(platform::distance(v->transform().position(), start), 15.f)
                            << v->path();
            }
        }
    }
}

// Every mission names its goal, and the goal stands there: under the level's parking spot, a
// landmark of that name that a vehicle cannot drive through, within sight of the bay.
TEST_F(DrivingScenesTest, EveryMissionsLandmarkStandsSolidBesideItsParkingSpot) {
    // `object` and `named` are separate because the two spellings differ: the scene's CiderShed is
    // the "cider shed" of the mission text.
    struct Landmark {
        int level;
        const char* object;
        const char* named;  // as the mission text says it
    };
    // `named` must be written in lower case, since the mission text is lowered before it is
    // searched.
    const Landmark Landmarks[] = {
        {1, "Barn", "barn"},
        {2, "Mill", "mill"},
        {3, "Boathouse", "boathouse"},
        {4, "CiderShed", "cider shed"},
        {5, "QuarryYard", "quarry"},
        {6, "RangerHut", "ranger hut"},
        {7, "ValleyFarm", "valley farm"},
        {8, "LoggingCamp", "logging camp"},
        {9, "Lookout", "lookout"},
        {10, "Depot", "depot"},
        {11, "Lodge", "lodge"},
        {12, "RadioMast", "radio mast"},
        {13, "Mine", "mine"},
        {14, "PumpingStation", "pumping station"},
        {15, "SummitHut", "summit hut"},
    };
    // The mission texts belong to the level selection scene, so they are copied out first, before
    // the loop replaces that scene with the driving ones.
    ASSERT_TRUE(engine->loadSceneNow("Level Selection"));
    runFrames(*engine, 1);
    std::vector<std::string> missions;
    engine->forEachObject([&](GameObject& o) {
        if (auto* ls = o.getComponent<LevelSelection>())
            missions = ls->ObjectivesOfMission;
    });
    // Without a LevelSelection in the scene the list stays empty and the test stops here, before
    // `level - 1` is used as an index.
    ASSERT_EQ(missions.size(), 15u);
    for (const Landmark& l : Landmarks) {
        SCOPED_TRACE(l.object);
        std::string mission = missions[size_t(l.level - 1)];
        std::transform(mission.begin(), mission.end(), mission.begin(), ::tolower);
        EXPECT_NE(mission.find(l.named), std::string::npos) << mission;
        load(l.level == 2 || l.level == 8 ? "Level 8" : "Carrier Mode", l.level);
        GameObject& spot = *HudCameraScript::instance->parkingPoints[size_t(l.level - 1)];
        GameObject* landmark = spot.findChild(l.object);
        ASSERT_NE(landmark, nullptr);
        const float away =
            platform::distance(landmark->transform().position(), spot.transform().position());
        // Together the two limits form a ring around the spot's own position: a landmark 30 units
        // away passes, while one at 8 would crowd the bay and one at 60 would be too far off to
        // guide the driver.
        EXPECT_GT(away, 10.f) << "clear of the bay";
        EXPECT_LT(away, 45.f) << "in sight of the bay";
        size_t solid = 0;
        // Walks the landmark and everything below it, appending children to the list while it is
        // being read. The loop goes by index because `push_back` may move the storage and would
        // leave an iterator dangling.
        std::vector<GameObject*> parts{landmark};
        for (size_t i = 0; i < parts.size(); ++i) {
            for (auto& c : parts[i]->children())
                parts.push_back(c.get());
            // Trigger boxes are left out, as a vehicle drives straight through them.
            if (auto* box = parts[i]->getComponent<platform::BoxCollider>(); box && !box->isTrigger)
                ++solid;
        }
        EXPECT_GE(solid, 2u);
    }
}

// Level 11's trail crosses the river on a bridge: wherever its route runs over the deep river
// bed (deeper than any ford's floor), a solid deck lies under it above the water, at the height
// the route's waypoints give, and no water volume is there to splash or end the run.
TEST_F(DrivingScenesTest, LevelElevensRouteCrossesTheRiverOnABridgeDeck) {
    // Heights on the world's vertical axis. `WaypointLift` is how far a waypoint floats above the
    // surface it marks, so the surface under a route point is expected at its height minus 0.5.
    constexpr float WaterSurface = -0.4f, FordFloor = -0.75f, WaypointLift = 0.5f;
    load("Carrier Mode", 11);
    GameObject& spot = *HudCameraScript::instance->parkingPoints[10];
    GameObject* route = spot.findChild("Route");
    GameObject* ground = find("Ground");
    ASSERT_NE(route, nullptr);
    ASSERT_NE(ground, nullptr);
    auto* terrain = ground->getComponent<platform::Terrain>();
    auto* physics = platform::PhysicsWorld::of(*engine);
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(physics, nullptr);
    // Counts samples rather than adding up lengths; with samples about a metre apart the two come
    // to nearly the same.
    float overRiver = 0;
    std::vector<platform::OverlapHit> overlaps;
    // Written as `i + 1 < size` because `size - 1` would wrap to a huge unsigned number on a route
    // without waypoints.
    for (size_t i = 0; i + 1 < route->children().size(); ++i) {
        const auto a = route->child(i)->transform().position();
        const auto b = route->child(i + 1)->transform().position();
        // Rounded down, so a stretch of 7.8 units gets 7 samples about 1.1 apart. A stretch
        // shorter than one unit gets none, which also keeps the division below away from zero.
        // Each stretch leaves its end point to the next one, whose first sample it is.
        const int steps = int(platform::distance(a, b));
        for (int k = 0; k < steps; ++k) {
            const float t = float(k) / float(steps);
            const platform::Vec3 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                   a.z + (b.z - a.z) * t};
            // The cut lies at -0.75 - 0.5 = -1.25. Ground at -1.0 counts as bank or ford and is
            // skipped; ground at -1.5 is deep river bed and needs a deck above it.
            if (terrain->heightAt(p) > FordFloor - 0.5f)
                continue;
            overRiver += 1;
            SCOPED_TRACE(::testing::Message() << "over the river at " << p.x << ", " << p.z);
            platform::RaycastHit hit;
            // The ray starts 3 above the route, about 3.5 above the expected deck, and reaches
            // down 20. Where the deck has a gap it goes on to the river bed, which the next check
            // rejects.
            ASSERT_TRUE(physics->raycast({p.x, p.y + 3, p.z}, {0, -1, 0}, 20, hit));
            EXPECT_NE(&hit.collider->gameObject(), ground) << "a deck, not the river bed";
            EXPECT_GT(hit.point.y, WaterSurface + 0.5f);
            // For a route point at height 2.0 the deck may lie between 1.2 and 1.8. More than that
            // and a vehicle would ride visibly above or below the path its waypoints describe.
            EXPECT_NEAR(hit.point.y, p.y - WaypointLift, 0.3f);
            // A box 2 wide, 2 long and 2 high resting on the deck, roughly the room a vehicle
            // takes up as it crosses.
            physics->overlapBounds({p.x - 1, hit.point.y, p.z - 1},
                                   {p.x + 1, hit.point.y + 2, p.z + 1}, overlaps);
            // The deck itself may be among the overlaps, so an overlap fails only if it is a
            // trigger and also carries one of the two water tags.
            for (const auto& o : overlaps)
                for (const char* tag :
                     {HardleController::WaterTag, HardleController::WaterEnterTag})
                    EXPECT_FALSE(o.trigger && o.object->compareTag(tag)) << o.object->path();
        }
    }
    // Keeps the test from passing on nothing: if the route were moved off the river, no sample
    // would reach the checks inside the loop.
    EXPECT_GT(overRiver, 20.f) << "metres of the route over the river";
    // The rails mark the way over the bridge; no cone of the route's markers stands drowned
    // beside it.
    GameObject* markers = spot.findChild("Markers");
    ASSERT_NE(markers, nullptr);
    for (auto& marker : markers->children())
        EXPECT_GT(marker->transform().position().y, WaterSurface) << marker->name();
}

TEST_F(DrivingScenesTest, TheFourVehiclesWaitInactiveAndKinematicWithTheRaceHandlers) {
    for (const SceneCase& scene : Scenes) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(engine->loadSceneNow(scene.name));  // Mode unset: nothing is placed
        HudCameraScript& hud = *HudCameraScript::instance;
        ASSERT_EQ(hud.Cars.size(), 4u);
        for (auto& car : hud.Cars) {
            // The vehicles must be inactive as well as kinematic, so that one which is switched on
            // still does not fall or roll until the race releases its body.
            EXPECT_FALSE(car->activeSelf()) << car->name();
            EXPECT_TRUE(car->getComponent<platform::Rigidbody>()->isKinematic) << car->name();
            EXPECT_NE(car->getComponent<VehiclePhysics>(), nullptr);
            auto* controller = car->getComponent<platform::VehicleController>();
            ASSERT_NE(controller, nullptr);
            // All the vehicles share the HUD's one pair of pedals, so each controller has to point
            // at the same two buttons.
            EXPECT_EQ(controller->throttleButton->gameObject().name(), "Race");
            EXPECT_EQ(controller->brakeButton->gameObject().name(), "Brake");
            EXPECT_NE(car->child(0), nullptr);  // the pivot the second package's camera follows
        }
    }
}

TEST_F(DrivingScenesTest, EveryVehicleHandlesHurdlesWithInactiveDeadlyTemplatesAndItsOwnSplash) {
    for (const SceneCase& scene : Scenes) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(engine->loadSceneNow(scene.name));
        HudCameraScript& hud = *HudCameraScript::instance;
        for (auto& car : hud.Cars) {
            SCOPED_TRACE(car->name());
            auto* hurdles = car->getComponent<HardleController>();
            ASSERT_NE(hurdles, nullptr);
            // Compared by address: the reference must lead to this scene's own HUD, not merely to
            // some HudCameraScript.
            EXPECT_EQ(hurdles->hudCanvas.get(), &hud);
            for (GameObject* hurdle : {hurdles->pather.get(), hurdles->stones.get()}) {
                ASSERT_NE(hurdle, nullptr);
                // Asks about the whole hierarchy, so a template kept under an inactive parent
                // passes too.
                EXPECT_FALSE(hurdle->activeInHierarchy());
                EXPECT_EQ(hurdle->tag(), "Stone");
                EXPECT_NE(hurdle->getComponent<platform::Rigidbody>(), nullptr);
            }
            ASSERT_NE(hurdles->ParticleWater.get(), nullptr);
            // Being a child of its own car, the splash moves with that car, and no two vehicles
            // can share one.
            EXPECT_EQ(hurdles->ParticleWater->parent(), car.get());
            EXPECT_FALSE(hurdles->ParticleWater->activeSelf());
        }
    }
}

TEST_F(DrivingScenesTest, TheDrivingControlsAnswerTheirKeysAndTheBannersWaitOffScreen) {
    const std::pair<const char*, std::vector<std::string>> keys[] = {{"Race", {"up", "w"}},
                                                                     {"Brake", {"down", "s"}},
                                                                     {"Left", {"left", "a"}},
                                                                     {"Right", {"right", "d"}}};
    for (const SceneCase& scene : Scenes) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(engine->loadSceneNow(scene.name));
        for (auto& [control, expected] : keys) {
            // Named by action, so a rebinding reaches them: the arrows and the default letters.
            std::vector<std::string> answered;
            // A button lists names, and one name can stand for several keys, so every name is
            // resolved through the input system first and the resulting keys are gathered into one
            // list.
            for (const std::string& name : find(std::string("Canvas/Controls/") + control)
                                               ->getComponent<platform::HoldButton>()
                                               ->keys)
                for (platform::Key k : engine->input().keysNamed(name))
                    answered.emplace_back(platform::keyName(k));
            // Checks that the expected keys are present, not that they are the only ones; a
            // control may answer further keys.
            for (const std::string& key : expected)
                EXPECT_NE(std::find(answered.begin(), answered.end(), key), answered.end())
                    << control << " " << key;
        }
        for (const char* banner : {"Canvas/Completed", "Canvas/Failed"}) {
            GameObject* o = find(banner);
            EXPECT_TRUE(o->activeSelf());
            auto r = platform::canvasRectOf(*o);
            // The banners are active, so position alone hides them: they must lie wholly below 0
            // or wholly above 1080. One starting at 1100 passes, one starting at 1000 would
            // already show its lower edge.
            EXPECT_TRUE(r.max().y < 0 || r.min.y > 1080) << banner;
        }
    }
}

TEST_F(DrivingScenesTest, TheLessonsTitleLeavesTheGuidesDistanceInSight) {
    // Both stay up through the whole first-run lesson: a title over the distance hides it.
    for (const SceneCase& scene : Scenes) {
        SCOPED_TRACE(scene.name);
        load(scene.name, scene.played.front());
        // Set after the first load, then the scene is loaded again, so that the scene being
        // measured starts with the preference at 0.
        engine->prefs().setInt("Tutorial", 0);
        ASSERT_TRUE(engine->loadSceneNow(scene.name));
        runSeconds(*engine, 2.1);
        GameObject* title = find("Canvas/TutorialObj/Welcome");
        GameObject* distance = find("Canvas/GuideDistance");
        // Both must really be showing, or the comparison of their rectangles would prove nothing.
        ASSERT_TRUE(title->activeInHierarchy());
        ASSERT_TRUE(distance->activeInHierarchy());
        const auto a = platform::canvasRectOf(*title), b = platform::canvasRectOf(*distance);
        // Two rectangles are apart as soon as one axis separates them, and touching edges count as
        // apart. A title from 700 to 800 in height and a distance from 640 to 700 pass, even if
        // they share the same columns.
        const bool apart = a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y ||
                           b.max().y <= a.min.y;
        EXPECT_TRUE(apart) << "title " << a.min.x << "," << a.min.y << " " << a.size.x << "x"
                           << a.size.y << "; distance " << b.min.x << "," << b.min.y << " "
                           << b.size.x << "x" << b.size.y;
    }
}

TEST_F(DrivingScenesTest, TheRaceClockStaysInSightUnderTheTopBanner) {
    // Resuming from the pause shows the top banner for the rest of the race (96 units of the
    // 1080-high canvas): the clock must stay below that strip.
    for (const SceneCase& scene : Scenes) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(engine->loadSceneNow(scene.name));
        const auto clock = platform::canvasRectOf(*find("Canvas/Timer"));
        // Heights grow upwards on this canvas, so the strip covers 984 to 1080 and the clock's top
        // edge may reach 984 at most.
        EXPECT_LE(clock.max().y, 1080.f - 96.f) << "clock top at " << clock.max().y;
    }
}

TEST_F(DrivingScenesTest, LevelEightFollowsTheChosenVehicleWithTheSecondPackagesCamera) {
    // The vehicle number counts from 1 while the manager's index counts from 0, so vehicle 3 is
    // expected at index 2, under the name Vehicle3.
    load("Level 8", 8, 3);
    runFrames(*engine, 1);
    auto* manager = engine->findObjectOfType<platform::VehicleManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->currentIndex, 2);
    GameObject* car = HudCameraScript::instance->playerCar();
    EXPECT_EQ(car->name(), "Vehicle3");
    EXPECT_TRUE(car->activeInHierarchy());
    auto* camera = find("Main Camera")->getComponent<platform::CameraController>();
    ASSERT_NE(camera, nullptr);
    // The target is the car's first child, the pivot, and not the car itself, so the order of a
    // car's children matters.
    EXPECT_EQ(camera->target.get(), car->child(0));
    EXPECT_FALSE(HudCameraScript::instance->RccCam);
}

}  // namespace
}  // namespace mudlark::testing
