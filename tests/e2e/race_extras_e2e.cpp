// The nitro and the stunt sequence in a shipped career scene, through the headless runner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/EventStream.h"
#include "support/TestEngine.h"

using mudlark::testing::runMudlark;
using mudlark::testing::TempDir;

namespace {

int runCareer(int level, const std::string& script, std::string& err, std::string* out = nullptr) {
    TempDir dir;
    const std::string prefs = "pref set Mode \"CareerMode\"\npref set Level " +
                              std::to_string(level) + "\npref set Vehicle 2\npref set Tutorial 1\n";
    // The race reads its preferences when its scene starts, so they are stored in a run of
    // their own first.
    auto set = storePreferences(dir, prefs);
    if (set.status != 0) {
        err = set.err;
        return set.status;
    }
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Carrier Mode", "--script", "-"},
        "wait 0.3\n" + script);
    err = r.err;
    if (out)
        *out = r.out;
    return r.status;
}

}  // namespace

// The bar is still full 0.2 s after the pick-up because nothing drains it until NosDown. It is
// still boosting after 1 s and empty by 5.5 s, which also locks the button. ResetCar brings the
// pick-up back.
TEST(RaceExtrasEndToEnd, APickUpSwitchesTheNitroOnAndHoldingItBoostsUntilTheBarRunsDry) {
    std::string err;
    EXPECT_EQ(runCareer(3, R"(
expect HudCameraScript.NosBtn.interactable false
enter nitro
frames 2
expect HudCameraScript.NosBtn.interactable true
expect HudCameraScript.NosObj.count 1
wait 0.2
expect VehicleNitro.isNitro false
expect HudCameraScript.NosBar.fill 1
call HudCameraScript.NosDown
wait 1
expect VehicleNitro.AfterBurner.active true
expect VehicleNitro.mainCam.fov 70
wait 4.5
expect HudCameraScript.Nos false
expect HudCameraScript.NosBtn.interactable false
expect HudCameraScript.NosBar.fill 0
wait 0.2
expect VehicleNitro.AfterBurner.active false
call HudCameraScript.ResetCar
frames 2
expect HudCameraScript.NosObj[0].active true
)",
                        err),
              0)
        << err;
}

// From a standstill at a pick-up, a second of nitro pushes the vehicle up to speed; with its
// speed cap at 0 m/s the same second shows the flame but pushes nothing.
TEST(RaceExtrasEndToEnd, NitroSpeedsTheVehicleUpFromAStandstillBelowItsSpeedCapOnly) {
    for (const char* cap : {"30", "0"}) {
        SCOPED_TRACE(std::string("maxVelocity ") + cap);
        std::string err, out;
        ASSERT_EQ(runCareer(3, std::string("set VehicleNitro.maxVelocity ") + cap + R"(
enter nitro
wait 1.5
get VehicleController.speed
call HudCameraScript.NosDown
wait 1
expect VehicleNitro.AfterBurner.active true
get VehicleController.speed
)",
                            err, &out),
                  0)
            << err;
        std::vector<double> speeds;
        for (auto& e : mudlark::testing::parseEvents(out))
            if (e["event"] == "script")
                speeds.push_back(e["value"].get<double>());
        ASSERT_EQ(speeds.size(), 2u) << out;
        EXPECT_LT(std::fabs(speeds[0]), 0.3) << "at rest before the boost";
        if (std::string(cap) == "0")
            EXPECT_LT(std::fabs(speeds[1]), 0.3);
        else
            EXPECT_GT(speeds[1], 3.0) << "6 m/s^2 for a second";
    }
}

TEST(RaceExtrasEndToEnd, AStuntVolumeRunsSlowMotionOnTheSmoothFollowCameraAndThenRestores) {
    std::string err;
    EXPECT_EQ(runCareer(9, R"(
enter stunt
frames 2
expect HudCameraScript.RccCam.active false
expect HudCameraScript.SmoothFollow.active true
expect timescale 1
wait 0.5
expect timescale 0.2
expect RigidbodyPause.iscommove true
wait 8
expect timescale 1
expect log "stuntbreak"
expect HudCameraScript.RccCam.active true
expect HudCameraScript.SmoothFollow.active false
)",
                        err),
              0)
        << err;
}
