// How both package cameras feel to drive behind: in a steady bend they look along the car's
// heading closely enough to steer by, reversing does not swing them round to face the car, and
// a reset (the car put somewhere else at once, maybe turned about) never leaves them inside it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "VehicleFixture.h"
#include "platform/vehicle/CameraController.h"
#include "platform/vehicle/CameraPlacement.h"
#include "platform/vehicle/FollowCamera.h"

using namespace mudlark::platform;
using mudlark::testing::VehicleTest;

namespace {

struct CameraCase {
    const char* name;
    // Adds the camera to `camera`, following `target`; returns its follow distance.
    std::function<float(GameObject& camera, GameObject& target)> add;
};

const CameraCase Cameras[] = {
    {"FollowCamera",
     [](GameObject& camera, GameObject& target) {
         auto* c = camera.addComponent<FollowCamera>();
         c->target = &target;
         c->distance = 7;
         c->height = 2.8f;
         return c->distance;
     }},
    {"CameraController",
     [](GameObject& camera, GameObject& target) {
         auto* c = camera.addComponent<CameraController>();
         c->target = &target;
         c->distance = 7.5f;
         c->height = 2.8f;
         return c->distance;
     }},
};

void PrintTo(const CameraCase& c, std::ostream* out) {
    *out << c.name;
}

class CameraFeel : public VehicleTest, public ::testing::WithParamInterface<CameraCase> {
protected:
    // A car-sized target body moved by the test: no gravity, turned only by the test.
    GameObject* target(Vec3 at, float heading) {
        GameObject* car = object("Car", at);
        car->transform().setEulerAngles({0, heading, 0});
        auto* rb = car->addComponent<Rigidbody>();
        rb->useGravity = false;
        rb->constraints = RigidbodyConstraints::FreezeRotation;
        auto* box = car->addComponent<BoxCollider>();
        box->size = {1.8f, 1.2f, 4.f};
        body = rb;
        return car;
    }
    // Drives the target along its heading at `speed` m/s, turning `turnRate` degrees a second,
    // for `seconds`; `each` sees every frame.
    void drive(
        GameObject& car, float speed, float turnRate, double seconds,
        const std::function<void()>& each = [] {}) {
        const float dt = 1.f / 60.f;
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            float heading = car.transform().eulerAngles().y + turnRate * dt;
            car.transform().setEulerAngles({0, heading, 0});
            body->velocity = car.transform().forward() * speed;
            body->angularVelocity = {0, turnRate * Deg2Rad, 0};
            engine->frame(dt);
            each();
        }
    }
    // Degrees between the camera's view and the car's heading, on the ground plane.
    static float viewError(const GameObject& camera, const GameObject& car) {
        return std::fabs(deltaAngle(headingOf(camera.transform().forward(), 0),
                                    headingOf(car.transform().forward(), 0)));
    }
    Rigidbody* body = nullptr;
};

TEST_P(CameraFeel, InASteadyBendTheViewStaysCloseToTheCarsHeading) {
    flatGround();
    GameObject* car = target({0, 1, 0}, 0);
    GameObject* cam = object("Camera", {0, 3.8f, -7});
    GetParam().add(*cam, *car);
    drive(*car, 10, 0, 1);
    // A tight off-road bend: 10 m/s round a 15 m radius, about 38 degrees a second.
    drive(*car, 10, 38, 3);
    float worst = 0;
    drive(*car, 10, 38, 2, [&] { worst = std::max(worst, viewError(*cam, *car)); });
    EXPECT_LT(worst, 12.f) << "the car is seen from its side in the bend";
}

TEST_P(CameraFeel, ReversingKeepsTheCameraBehindTheCar) {
    flatGround();
    GameObject* car = target({0, 1, 0}, 0);
    GameObject* cam = object("Camera", {0, 3.8f, -7});
    const float distance = GetParam().add(*cam, *car);
    drive(*car, 0, 0, 1);
    drive(*car, -6, 0, 3);
    const Vec3 back = car->transform().position() - cam->transform().position();
    EXPECT_GT(back.z, distance * 0.8f) << "the camera swung round to face the car";
    EXPECT_LT(viewError(*cam, *car), 10.f);
}

TEST_P(CameraFeel, AResetNeverLeavesTheCameraInsideTheCar) {
    struct Reset {
        const char* what;
        Vec3 to;
        float heading;
    };
    // Put back behind where it was (on the camera's side), turned about on the spot, and both.
    for (const Reset& r :
         {Reset{"back along the road", {0, 1, -40}, 0}, Reset{"turned about", {0, 1, 0}, 180},
          Reset{"back and turned", {0, 1, -9}, 180}}) {
        SCOPED_TRACE(r.what);
        SetUp();
        flatGround();
        GameObject* car = target({0, 1, 0}, 0);
        GameObject* cam = object("Camera", {0, 3.8f, -7});
        GetParam().add(*cam, *car);
        drive(*car, 8, 0, 2);
        car->transform().setPosition(r.to);
        car->transform().setEulerAngles({0, r.heading, 0});
        body->velocity = Vec3::zero();
        float nearest = 1e9f;
        drive(*car, 0, 0, 3, [&] {
            nearest = std::min(nearest,
                               distance(cam->transform().position(), car->transform().position()));
        });
        EXPECT_GT(nearest, 4.f) << "the camera passed through the car";
        EXPECT_LT(viewError(*cam, *car), 5.f) << "the camera settles behind the car";
    }
}

INSTANTIATE_TEST_SUITE_P(BothPackages, CameraFeel, ::testing::ValuesIn(Cameras),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
