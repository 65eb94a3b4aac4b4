// The hurdles and moving props of the test scene "Engine Hurdles", through the headless runner
// as a tester drives them: drops, each boulder's deadly seconds, the fox, animals, the splash,
// the fail sequence on real time, and the props standing still in a pause but for the gate's
// mount.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/EventStream.h"
#include "support/TestEngine.h"

using mudlark::testing::runMudlark;
using mudlark::testing::TempDir;

namespace {

// The level's objects under its parking spot, by their place among its children.
const std::string Level = "HudCameraScript.parkingPoint.child[0]";
const std::string Fox = Level + ".child[6]";
const std::string Deer = Level + ".child[8]";
const std::string Mount = Level + ".child[12].child[3]";
const std::string Gate = Level + ".child[12].child[4]";
const std::string Windmill = Level + ".child[13]";
const std::string Sign = Level + ".child[14]";
const std::string Crate = Level + ".child[15]";

struct Run {
    int status = -1;
    std::string err;
    std::vector<double> values;  // the `get` answers that are numbers, in order
};

// A career race in the test scene with vehicle 1; the script starts once the race runs.
Run race(const std::string& script) {
    TempDir dir;
    Run run;
    auto set =
        storePreferences(dir,
                         "pref set Mode \"CareerMode\"\npref set Level 1\npref set Vehicle 1\n"
                         "pref set Tutorial 1\n");
    if (set.status != 0) {
        run.err = set.err;
        return run;
    }
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Engine Hurdles", "--script", "-"},
        "wait 0.3\n" + script);
    run.status = r.status;
    run.err = r.err;
    for (auto& e : mudlark::testing::parseEvents(r.out))
        if (e["event"] == "script" && e["value"].is_number())
            run.values.push_back(e["value"].get<double>());
    return run;
}

double angleBetween(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

}  // namespace

TEST(HurdlesEndToEnd, StretchesDropBoulderStonesBoulderStonesAndEachBoulderIsDeadlyThreeSeconds) {
    auto r = race(R"(
enter "Path" Path1
frames 3
expect HardleController.count 2
expect HardleController.TempPathar.tag "Stone"
expect HardleController.TempPathar.z 74
enter Path Path2
frames 3
enter Path Path1
frames 3
expect HardleController.count 4
enter Path Path2
frames 3
enter Path Path1
frames 3
expect HardleController.count 6
expect HardleController.TempPathar.tag "Stone"
wait 3
expect HardleController.TempPathar.tag "Untagged"
expect HardleController.TempPathar.active true
expect HudCameraScript.Controls.active true
)");
    EXPECT_EQ(r.status, 0) << r.err;
}

// Deep water with the game paused right after: the controls go at once, the banner is in within
// a second and the crash is recorded on real time.
TEST(HurdlesEndToEnd, DeepWaterFailsTheLevelOnRealTimeEvenWhilePaused) {
    auto r = race(R"(
enter "Water"
frames 3
call HudCameraScript.PauseBtnFun
expect timescale 0
expect HudCameraScript.Controls.active false
wait 0.9
get HudCameraScript.GameFail.ay
expect pref GameOver ""
wait 0.15
expect pref GameOver "Crash"
until scene "Game Over" 1
)");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_LT(std::fabs(r.values[0]), 60) << "the banner is nearly in";
}

TEST(HurdlesEndToEnd, AStoneHitFailsButTheFoxAndAnimalsOnlyDie) {
    auto r = race(R"(
enter Hidden
frames 3
expect HardleController.animal.clip "run"
expect HardleController.animal.kinematic false
wait 0.5
collide Fox
frames 3
expect HardleController.animal.clip "death"
expect HardleController.animal.tag "Untagged"
collide Animal
frames 3
expect )" + Deer + R"(.clip "death"
expect )" + Deer + R"(.tag "Untagged"
wait 2
expect HudCameraScript.Controls.active true
expect HudCameraScript.gameOver false
enter Path Path1
frames 3
collide Stone
frames 3
expect HudCameraScript.Controls.active false
wait 1.1
expect pref GameOver "Crash"
)");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(HurdlesEndToEnd, TheFoxRunsAcrossOnceAndVanishesAtItsDen) {
    auto r = race(R"(
get )" + Fox + R"(.x
enter Hidden
frames 3
expect )" + Fox + R"(.active true
wait 1
get )" + Fox + R"(.x
wait 6
expect )" + Fox + R"(.active false
expect HardleController.animal.clip "run"
collide "Animal Destination"
frames 3
expect HudCameraScript.Controls.active true
)");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_NEAR(r.values[1] - r.values[0], 5, 0.8) << "5 m/s";
}

TEST(HurdlesEndToEnd, TheSplashRunsExactlyWhileTheVehicleIsInShallowWater) {
    auto r = race(R"(
expect HardleController.ParticleWater.active false
enter WaterEnter
frames 3
expect HardleController.ParticleWater.active true
wait 0.5
expect HardleController.ParticleWater.active true
set HudCameraScript.Cars[0].z 200
frames 3
expect HardleController.ParticleWater.active false
expect HudCameraScript.Controls.active true
)");
    EXPECT_EQ(r.status, 0) << r.err;
}

// Paused, the fox, the gate, the windmill and the sign hold still; the gate's mount turns 9
// degrees a rendered frame all the same. The sign keeps its tilt; the crate was slammed down and
// is still there.
TEST(HurdlesEndToEnd, PausedThePropsStandStillButTheGatesMountKeepsTurning) {
    auto r = race(R"(
get )" + Crate + R"(.y
enter Hidden
wait 1.2
call HudCameraScript.PauseBtnFun
frames 1
get )" + Gate + R"(.rx
get )" + Mount + R"(.rz
get )" + Windmill +
                  R"(.rz
get )" + Sign + R"(.ry
get )" + Fox + R"(.x
frames 10
get )" + Gate + R"(.rx
get )" + Mount + R"(.rz
get )" + Windmill +
                  R"(.rz
get )" + Sign + R"(.ry
get )" + Fox + R"(.x
expect )" + Sign + R"(.rx 12
expect )" + Sign + R"(.rz 8
expect )" + Crate +
                  R"(.active true
expect XAxisMovingObject.Gate.name "Leaf"
expect ObjectRotation.speed 90
expect ObjectRotation.z true
expect Rotate.angle[0] 12
)");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.values.size(), 11u);
    // 0.3 s into the race the crate has come down from 6 m: gravity alone would have taken it
    // half a metre.
    EXPECT_LT(r.values[0], 1.5) << "the crate was slammed down";
    // Before and after ten paused frames: gate, mount, windmill, sign, fox.
    const double* before = &r.values[1];
    const double* after = &r.values[6];
    EXPECT_NEAR(angleBetween(before[0], after[0]), 0, 1e-3) << "the gate";
    EXPECT_NEAR(angleBetween(before[1], after[1]), 90, 1e-2) << "the mount, 9 a frame";
    EXPECT_NEAR(angleBetween(before[2], after[2]), 0, 1e-3) << "the windmill";
    EXPECT_NEAR(angleBetween(before[3], after[3]), 0, 1e-3) << "the sign";
    EXPECT_NEAR(before[4], after[4], 1e-4) << "the fox";
}
