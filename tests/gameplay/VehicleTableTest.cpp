// The car the player picks is the car the race drives: the garage and every driving scene hold
// the four vehicles of tools/vehicles.json, with the same look, paint, wheels and handling, and
// the garage's names, prices and stat bars are the table's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ShippedSceneFixture.h"
#include "menus/CarChange.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/VehicleVisual.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CameraPlacement.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark::testing {
namespace {

using nlohmann::json;
using platform::GameObject;
using platform::VehicleVisual;

json vehicleTable() {
    namespace fs = std::filesystem;
    const fs::path path =
        fs::path(platform::SceneCatalog::defaultFolder()).parent_path() / "tools/vehicles.json";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return json::parse(in)["vehicles"];
}

platform::Color colour(const json& hex) {
    platform::Color c;
    std::string error;
    EXPECT_TRUE(platform::detail::setColor(c, platform::Value(hex.get<std::string>()), error))
        << error;
    return c;
}

// The look every scene must draw for vehicle `v`: its style, paint and wheels at rest.
void expectLook(const VehicleVisual& visual, const json& v) {
    const json& w = v["wheels"];
    EXPECT_EQ(std::string(platform::enumNames(platform::VehicleStyle{})[size_t(visual.style)]),
              v["style"].get<std::string>());
    EXPECT_EQ(visual.bodyColor, colour(v["bodyColor"]));
    EXPECT_EQ(visual.accentColor, colour(v["accentColor"]));
    EXPECT_FLOAT_EQ(visual.wheelRadius, w["radius"].get<float>());
    EXPECT_FLOAT_EQ(visual.track, w["track"].get<float>());
    EXPECT_FLOAT_EQ(visual.wheelBase, w["wheelBase"].get<float>());
    EXPECT_NEAR(visual.wheelY, w["height"].get<float>() - w["restLength"].get<float>(), 1e-4);
}

class VehicleTableTest : public ShippedSceneTest {
public:
    void SetUp() override {
        ShippedSceneTest::SetUp();
        table = vehicleTable();
        ASSERT_EQ(table.size(), 4u);
    }
    json table;
};

TEST_F(VehicleTableTest, TheGarageShowsTheTablesVehiclesWithTheirNamesPricesAndStats) {
    load("Vehicle Selection");
    CarChange& garage = *CarChange::instance;
    ASSERT_EQ(garage.vehicleList.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("vehicle " + std::to_string(i + 1));
        const json& v = table[i];
        GameObject* car = garage.vehicleList[i].get();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->name(), "Vehicle" + std::to_string(i + 1));
        auto* visual = car->getComponent<VehicleVisual>();
        ASSERT_NE(visual, nullptr);
        expectLook(*visual, v);
        GameObject* name = car->findChild("NameCanvas")->findChild("Name");
        EXPECT_EQ(name->getComponent<platform::Text>()->text, v["name"].get<std::string>());
        EXPECT_EQ(garage.Price[i], v["price"].get<int>());
        EXPECT_EQ(garage.Speed[i], v["stats"]["speed"].get<int>());
        EXPECT_EQ(garage.Acceleration[i], v["stats"]["acceleration"].get<int>());
        EXPECT_EQ(garage.Handle[i], v["stats"]["handling"].get<int>());
        EXPECT_EQ(garage.Grip[i], v["stats"]["grip"].get<int>());
    }
}

TEST_F(VehicleTableTest, EveryDrivingSceneDrivesTheTablesVehiclesInGarageOrder) {
    struct Case {
        const char* scene;
        const char* mode;
        int level;
    };
    for (const Case& c : {Case{"Carrier Mode", "CareerMode", 1}, Case{"Level 8", "CareerMode", 2},
                          Case{"Free Mode", "FreeMode", 1}}) {
        load(c.scene, c.mode, c.level);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(c.scene) + " vehicle " + std::to_string(i + 1));
            const json& v = table[i];
            GameObject* car = engine->findByPath("Vehicle" + std::to_string(i + 1));
            ASSERT_NE(car, nullptr);
            auto* visual = car->getComponent<VehicleVisual>();
            auto* controller = car->getComponent<platform::VehicleController>();
            auto* body = car->getComponent<platform::Rigidbody>();
            ASSERT_TRUE(visual && controller && body);
            expectLook(*visual, v);
            // The controller holds the wheels where the look draws them.
            EXPECT_FLOAT_EQ(controller->wheelRadius, visual->wheelRadius);
            EXPECT_FLOAT_EQ(controller->track, visual->track);
            EXPECT_FLOAT_EQ(controller->wheelBase, visual->wheelBase);
            EXPECT_NEAR(controller->wheelHeight - controller->suspensionRestLength, visual->wheelY,
                        1e-4);
            EXPECT_FLOAT_EQ(controller->maxSpeed, v["drive"]["maxSpeed"].get<float>());
            EXPECT_FLOAT_EQ(controller->engineTorque, v["drive"]["engineTorque"].get<float>());
            EXPECT_FLOAT_EQ(controller->maxSteerAngle, v["drive"]["maxSteerAngle"].get<float>());
            EXPECT_FLOAT_EQ(controller->grip, v["drive"]["grip"].get<float>());
            EXPECT_FLOAT_EQ(body->mass, v["body"]["mass"].get<float>());
        }
    }
}

// How a vehicle of the free-roam scene drives on a flat floor: the fastest it gets in 12 s at
// full throttle, and how far round it turns in the first 0.4 s of full lock from 12 m/s.
struct DrivingFeel {
    float topSpeed = 0;
    float turned = 0;  // degrees
};

TEST_F(VehicleTableTest, TheFirstVehicleIsTheSlowestAndSteadiestAndTheLastTheFastestAndTwitchiest) {
    std::vector<DrivingFeel> feel;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("vehicle " + std::to_string(n));
        load("Free Mode", "FreeMode", 1, 30, n);
        ASSERT_NE(car, nullptr);
        GameObject* floor = engine->createObject("Floor");
        floor->transform().setPosition({0, 300, 0});
        floor->addComponent<platform::BoxCollider>()->size = {800, 2, 800};
        auto* world = engine->service<platform::PhysicsWorld>();
        car->transform().setRotation(platform::Quat::euler({0, 0, 0}));
        world->teleport(*car, {0, 302, -350});
        auto* controller = car->getComponent<platform::VehicleController>();
        // Through the on-screen buttons, as a player drives (the steering eases towards the
        // lock at the vehicle's own pace).
        auto hold = [](platform::HoldButton* b, bool on) { on ? b->press() : b->release(); };
        DrivingFeel f;
        auto drive = [&](bool gas, bool brake, bool right, double seconds) {
            hold(controller->throttleButton.get(), gas);
            hold(controller->brakeButton.get(), brake);
            hold(controller->rightButton.get(), right);
            for (int i = 0; i < int(seconds * 60); ++i) {
                runFrames(*engine, 1);
                f.topSpeed = std::max(f.topSpeed, controller->speed);
                if (brake && controller->speed <= 12)
                    break;
            }
        };
        drive(false, false, false, 1);
        drive(true, false, false, 12);
        drive(false, true, false, 10);  // back to 12 m/s
        const float before = car->transform().eulerAngles().y;
        drive(false, false, true, 0.4);
        f.turned = std::fabs(platform::deltaAngle(before, car->transform().eulerAngles().y));
        feel.push_back(f);
    }
    for (size_t i = 1; i < 4; ++i)
        EXPECT_GT(feel[i].topSpeed, feel[i - 1].topSpeed + 1) << "vehicle " << i + 1;
    // The first turns in the gentlest, the last the sharpest, about twice as far.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_GT(feel[i].turned, feel[0].turned) << "vehicle " << i + 1;
        EXPECT_GT(feel[3].turned, feel[i].turned) << "vehicle " << i + 1;
    }
    EXPECT_GT(feel[3].turned, feel[0].turned * 1.6f);
}

}  // namespace
}  // namespace mudlark::testing
