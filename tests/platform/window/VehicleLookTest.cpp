// In a real window, the vehicle the garage shows and the one the race then drives are drawn with
// the same model (style and wheel measures) and the same paint, for each of the four vehicles.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "WindowFixture.h"
#include "menus/CarChange.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"

namespace mudlark::testing {
namespace {

using platform::window::DrawnVehicle;

// The garage and the race are separate scenes, so the test notes what was drawn in the first and
// compares it after the second has loaded.
class VehicleLook : public WindowTest {
protected:
    // Returns a copy of the first entry with exactly this path, so the result outlives the scene
    // it came from; nullopt means nothing is drawn under that path.
    std::optional<DrawnVehicle> drawn(const std::string& path) {
        for (const DrawnVehicle& v : session->drawnVehicles())
            if (v.path == path)
                return v;
        return std::nullopt;
    }
};

// The style must match exactly; the measures are floats and may differ by up to 1e-4.
void expectSameShape(const platform::window::VehicleShape& a,
                     const platform::window::VehicleShape& b) {
    EXPECT_EQ(a.style, b.style);
    EXPECT_NEAR(a.wheelRadius, b.wheelRadius, 1e-4);
    EXPECT_NEAR(a.wheelWidth, b.wheelWidth, 1e-4);
    EXPECT_NEAR(a.track, b.track, 1e-4);
    EXPECT_NEAR(a.wheelBase, b.wheelBase, 1e-4);
    EXPECT_NEAR(a.wheelY, b.wheelY, 1e-4);
}

TEST_F(VehicleLook, TheGarageCarAndTheRaceCarAreDrawnWithTheSameModelAndPaint) {
    engine->setCatalog(
        std::make_unique<platform::SceneCatalog>(platform::SceneCatalog::defaultFolder()));
    engine->prefs().setInt("Tutorial", 1);
    ASSERT_TRUE(engine->loadSceneNow("Vehicle Selection"));
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps(2);
    std::vector<DrawnVehicle> garage;
    // Vehicle 1 is already on show, so RightFun is called only from the second round on: three
    // calls for four vehicles.
    for (int n = 1; n <= 4; ++n) {
        if (n > 1) {
            CarChange::instance->RightFun();
            steps(1);
        }
        auto shown = drawn("/Showroom/Vehicle" + std::to_string(n));
        ASSERT_TRUE(shown) << "the garage does not draw vehicle " << n;
        garage.push_back(*shown);
    }
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("vehicle " + std::to_string(n));
        // The choice is stored before the load begins, so that the race scene finds it.
        engine->prefs().setString("Mode", "CareerMode");
        engine->prefs().setInt("Level", 1);
        engine->prefs().setInt("Vehicle", n);
        engine->loadSceneAsync("Carrier Mode");
        // The load takes several frames. Waiting for the numbered path keeps the previous round's
        // car from being taken for this one; after 20 steps the assertion below reports the
        // failure.
        for (int i = 0; i < 20 && !drawn("/Vehicle" + std::to_string(n)); ++i)
            steps(1);
        auto raced = drawn("/Vehicle" + std::to_string(n));
        ASSERT_TRUE(raced) << "the race does not draw the chosen vehicle";
        // Vehicles count from 1 and the list from 0: vehicle 3 is garage[2].
        expectSameShape(garage[size_t(n - 1)].shape, raced->shape);
        EXPECT_EQ(garage[size_t(n - 1)].body, raced->body);
        EXPECT_EQ(garage[size_t(n - 1)].accent, raced->accent);
    }
}

}  // namespace
}  // namespace mudlark::testing
