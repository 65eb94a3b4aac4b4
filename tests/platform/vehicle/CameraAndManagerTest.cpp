// The package cameras and the vehicle manager: following from behind, detaching, following the
// direction of travel or the heading, the class-wide current controller, and vehicle selection.
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/CameraController.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleManager.h"

using namespace mudlark::platform;
using mudlark::testing::VehicleTest;

namespace {

// Builds small scenes on a flat slab, runs them at 60 frames a second and reads where the camera
// ends up. The follow camera is given its target directly, while the controller tests go through a
// class-wide current pointer that the vehicle manager also relies on to find the camera. That
// pointer outlives a single test, so those tests share a fixture that clears it first. The
// selection tests then check that control, camera target and stored index agree.
TEST_F(VehicleTest, FollowCameraSitsBehindAndAboveItsTargetLookingAtIt) {
    flatGround();
    GameObject* car = jeep({0, 1, 0});
    // At a yaw of 90 degrees behind means a smaller x, so the camera has to swing round from
    // directly overhead to x = p.x - distance.
    car->transform().setEulerAngles({0, 90, 0});  // facing +x
    GameObject* cam = object("Main Camera", {0, 30, 0});
    auto* follow = cam->addComponent<FollowCamera>();
    follow->target = car;
    runSeconds(2);
    Vec3 c = cam->transform().position(), p = car->transform().position();
    EXPECT_NEAR(c.x, p.x - follow->distance, 0.3f);
    EXPECT_NEAR(c.z, p.z, 0.3f);
    EXPECT_NEAR(c.y, p.y + follow->height, 0.3f);
    // A dot product of 0.98 allows about 11 degrees between the view direction and the line to the
    // car.
    EXPECT_GT(dot(cam->transform().forward(), (p - c).normalized()), 0.98f);

    gas->press();
    runSeconds(3);
    c = cam->transform().position(), p = car->transform().position();
    EXPECT_LT(c.x, p.x - 3.f) << "keeps up from behind";
    // The lag while accelerating may stretch the gap, but not to twice the set distance.
    EXPECT_LT(distance(c, p), follow->distance * 2);
}

TEST_F(VehicleTest, FollowCameraWithoutTargetStaysWhereGameCodePutsIt) {
    flatGround();
    GameObject* car = jeep({0, 1, 0});
    GameObject* cam = object("Main Camera", {0, 5, -6});
    auto* follow = cam->addComponent<FollowCamera>();
    follow->target = car;
    runSeconds(1);
    // The camera has already been following for a second, so this covers dropping a target in use
    // and not just one that was unset from the start.
    follow->target = nullptr;
    cam->transform().setPosition({40, 12, 40});
    // The car drives away so that a camera still tied to it would be pulled off the spot.
    gas->press();
    runSeconds(2);
    EXPECT_EQ(cam->transform().position(), Vec3(40, 12, 40));
}

TEST_F(VehicleTest, FollowCameraStaysAboveTheGround) {
    flatGround();
    box("Bank", {0, 2, -6}, {10, 4, 4});  // a bank behind the car, higher than the camera
    GameObject* car = jeep({0, 1, 0});
    auto* follow = object("Main Camera", {0, 3, -6})->addComponent<FollowCamera>();
    follow->target = car;
    // The car rests with its origin near y = 0.7, so a height of 1 asks for a camera at about 1.7,
    // inside the bank.
    follow->height = 1;
    runSeconds(1);
    // The bank is centred at y = 2 and is 4 high, so its top is at 4; the clearance is added to
    // that, not to the slab at 0.
    EXPECT_GE(follow->transform().position().y, 4 + follow->groundClearance - 0.01f);
}

class CameraControllerTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        // Without this, a controller from an earlier test could still be the current one when the
        // next test begins.
        CameraController::current = nullptr;
    }
};

TEST_F(CameraControllerTest, CurrentIsTheControllerEnabledLast) {
    auto* a = object("A", {0, 0, 0})->addComponent<CameraController>();
    EXPECT_EQ(CameraController::current.get(), a);
    auto* b = object("B", {0, 0, 0})->addComponent<CameraController>();
    EXPECT_EQ(CameraController::current.get(), b);
    // The scene search and the current pointer give different answers here: A comes first in the
    // scene, but B was enabled last.
    EXPECT_EQ(engine->findObjectOfType<CameraController>(), a) << "first active in scene order";
}

TEST_F(CameraControllerTest, FollowsTheDirectionOfTravelOrTheHeading) {
    flatGround();
    // The pivot faces +x while its body slides along +z.
    GameObject* pivot = object("Pivot", {0, 1, 0});
    auto* rb = pivot->addComponent<Rigidbody>();
    rb->useGravity = false;
    rb->velocity = {0, 0, 5};
    // With rotation frozen the heading stays on +x while the body moves along +z, which keeps the
    // two directions a right angle apart.
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    pivot->transform().setEulerAngles({0, 90, 0});
    GameObject* cam = object("Camera", {0, 3, -7});
    auto* cc = cam->addComponent<CameraController>();
    cc->target = pivot;
    runSeconds(2);
    // The vector runs from the camera to the pivot, so a large positive z means the camera trails
    // on the -z side.
    Vec3 back = pivot->transform().position() - cam->transform().position();
    EXPECT_GT(back.z, cc->distance * 0.8f) << "behind the direction of travel";

    cc->followVelocity = false;
    // The camera has to swing a quarter turn, from the -z side to the -x side.
    runSeconds(3);
    back = pivot->transform().position() - cam->transform().position();
    EXPECT_GT(back.x, cc->distance * 0.8f) << "behind the pivot's heading";

    cc->target = nullptr;
    Vec3 held = cam->transform().position();
    runSeconds(1);
    EXPECT_EQ(cam->transform().position(), held);
}

TEST_F(CameraControllerTest, ManagerDrivesTheSelectedVehicleAndPointsTheCameraAtIt) {
    flatGround();
    auto* cc = object("Main Camera", {0, 5, -10})->addComponent<CameraController>();
    GameObject* a = jeep({-10, 1, 0});
    // The fixture's vc is overwritten by the next call to jeep, so the first controller has to be
    // saved before the second car is made.
    auto* controlA = vc;
    // Only the first vehicle gets a child, so the two selections cover both ways of choosing the
    // camera target.
    GameObject* pivotA = a->createChild("Pivot");
    GameObject* b = jeep({10, 1, 0});
    auto* controlB = vc;
    auto* manager = object("Manager", {0, 0, 0})->addComponent<VehicleManager>();
    manager->vehicles = {a, b};
    ASSERT_TRUE(manager->select(1));
    EXPECT_EQ(manager->currentIndex, 1);
    EXPECT_FALSE(controlA->canControl);
    EXPECT_TRUE(controlB->canControl);
    EXPECT_EQ(cc->target.get(), b) << "no child: the vehicle itself";
    ASSERT_TRUE(manager->select(0));
    EXPECT_EQ(cc->target.get(), pivotA);
    EXPECT_EQ(cc->fixedTarget.get(), pivotA);

    LogCapture quiet;
    // With two vehicles the valid indices are 0 and 1; a refused index returns false and leaves
    // the earlier selection in place.
    EXPECT_FALSE(manager->select(5));
    EXPECT_EQ(manager->currentIndex, 0);
}

TEST_F(CameraControllerTest, ManagerStartsWithTheStoredVehicle) {
    flatGround();
    object("Main Camera", {0, 5, -10})->addComponent<CameraController>();
    GameObject* a = jeep({-10, 1, 0});
    GameObject* b = jeep({10, 1, 0});
    // The stored number counts from one, so 2 stands for index 1, the second vehicle.
    engine->prefs().setInt("Vehicle", 2);
    auto* manager = object("Manager", {0, 0, 0})->addComponent<VehicleManager>();
    manager->vehicles = {a, b};
    manager->indexPreference = "Vehicle";
    // The manager's fields are filled in after it is added, so the stored choice takes effect in
    // these frames.
    runSeconds(0.1);
    EXPECT_EQ(manager->currentIndex, 1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(CameraController::current->target.get(), b);
}

}  // namespace
