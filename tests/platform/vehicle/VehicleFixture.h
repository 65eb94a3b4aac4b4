// A physics world with ground, a jeep-sized vehicle on it and its on-screen buttons.
#pragma once

#include <gtest/gtest.h>

#include "platform/physics/PhysicsFixture.h"
#include "platform/ui/HoldButton.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistration.h"

namespace mudlark::testing {

class VehicleTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        platform::registerVehicleComponents(platform::Registry::global());
    }

    // A flat slab 400 m across whose top is at y = 0.
    platform::GameObject* flatGround() { return box("Ground", {0, -1, 0}, {400, 2, 400}); }

    // A 1400 kg jeep whose origin sits about 0.7 m above the ground when it rests at `position`.
    platform::GameObject* jeep(platform::Vec3 position, bool buttons = true) {
        platform::GameObject* o = object("Jeep", position);
        auto* rb = o->addComponent<platform::Rigidbody>();
        rb->mass = 1400;
        rb->centerOfMass = {0, -0.2f, 0};
        rb->angularDrag = 0.1f;
        auto* body = o->addComponent<platform::BoxCollider>();
        body->center = {0, 0.35f, 0};
        body->size = {1.8f, 0.9f, 4.f};
        vc = o->addComponent<platform::VehicleController>();
        if (buttons) {
            gas = button("Gas");
            brake = button("Brake");
            left = button("Left");
            right = button("Right");
            vc->throttleButton = gas;
            vc->brakeButton = brake;
            vc->leftButton = left;
            vc->rightButton = right;
        }
        return o;
    }

    platform::HoldButton* button(const std::string& name) {
        return engine->createObject(name)->addComponent<platform::HoldButton>();
    }

    void runSeconds(double s) {
        for (int i = 0; i < int(s * 60 + 0.5); ++i)
            engine->frame(1.0 / 60.0);
    }

    platform::VehicleController* vc = nullptr;
    platform::HoldButton* gas = nullptr;
    platform::HoldButton* brake = nullptr;
    platform::HoldButton* left = nullptr;
    platform::HoldButton* right = nullptr;
};

}  // namespace mudlark::testing
