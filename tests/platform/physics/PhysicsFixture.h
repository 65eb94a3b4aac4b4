// A fresh engine with a physics world, objects built in code, and a component that records the
// physics events its object receives. Shared by the physics and vehicle tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/scene/Registry.h"
#include "support/TestEngine.h"

namespace mudlark::testing {

// Gives each test a fresh engine with a physics world and records what the objects in it are told.
// PhysicsTest owns the engine, which holds the world as a service. Its helpers place objects and
// add components, and nothing moves until steps() runs frames of one fixed step each. An EventLog
// on an object appends every trigger and collision callback to one list, stamped with the world's
// step count, so a test can check the number, order and time of events.
class EventLog : public platform::Component {
public:
    struct Entry {
        std::string kind;   // "enter", "stay", "exit", "collision"
        std::string other;  // the other collider's object name
        int64_t step;
        platform::Collision collision;  // for "collision"
    };
    std::vector<Entry> entries;

    // An empty `other` matches any object. Each comparison gives 0 or 1, which is added to the
    // total.
    int count(const std::string& kind, const std::string& other = "") const {
        int n = 0;
        for (auto& e : entries)
            n += e.kind == kind && (other.empty() || e.other == other);
        return n;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (auto& e : entries)
            out.push_back(e.kind);
        return out;
    }

    void onTriggerEnter(platform::Collider& o) override { add("enter", o); }
    void onTriggerStay(platform::Collider& o) override { add("stay", o); }
    void onTriggerExit(platform::Collider& o) override { add("exit", o); }
    void onCollisionEnter(const platform::Collision& c) override {
        // The log keeps a copy of the collision, because the reference is only known to be valid
        // during the callback. The name stored is that of the object that was hit.
        entries.push_back({"collision", c.gameObject->name(), step(), c});
    }

private:
    // Needs a PhysicsWorld service in the engine, since the pointer is used unchecked.
    int64_t step() const { return engine().service<platform::PhysicsWorld>()->stepCount(); }
    void add(const char* kind, platform::Collider& o) {
        entries.push_back({kind, o.gameObject().name(), step(), {}});
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::registerPhysicsComponents(platform::Registry::global());
        engine = makeEngine();
        // The engine owns the world; `world` only points to it and is valid as long as the engine
        // lives.
        world = &engine->addService(std::make_unique<platform::PhysicsWorld>(*engine));
    }

    // One physics step per frame.
    void steps(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->frame(platform::Time::FixedStep);
    }

    platform::GameObject* object(const std::string& name, platform::Vec3 position) {
        platform::GameObject* o = engine->createObject(name);
        o->transform().setPosition(position);
        return o;
    }

    platform::GameObject* box(const std::string& name, platform::Vec3 position, platform::Vec3 size,
                              float mass = 0, bool trigger = false) {
        platform::GameObject* o = object(name, position);
        // A mass of 0 means no Rigidbody at all, which makes the box a static collider.
        if (mass > 0)
            o->addComponent<platform::Rigidbody>()->mass = mass;
        auto* c = o->addComponent<platform::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }

    platform::GameObject* sphere(const std::string& name, platform::Vec3 position, float radius,
                                 float mass) {
        platform::GameObject* o = object(name, position);
        o->addComponent<platform::Rigidbody>()->mass = mass;
        o->addComponent<platform::SphereCollider>()->radius = radius;
        return o;
    }

    std::unique_ptr<platform::Engine> engine;
    platform::PhysicsWorld* world = nullptr;
};

}  // namespace mudlark::testing
