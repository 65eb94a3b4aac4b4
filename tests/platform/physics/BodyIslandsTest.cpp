// The engine's Bullet world keeps static colliders out of its per-step island walks; it must still
// simulate exactly as Bullet's own world does, through sleep, wake-ups, kinematic switches and
// objects leaving the middle of the world's object array.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace {

using mudlark::platform::EngineDynamicsWorld;

// One Bullet world and the objects in it, driven by the same script as its twin.
template <class World>
struct Twin {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // Bounds of sleeping objects stay as they are, as in the engine's world: refreshing them
    // would shuffle the broadphase's trees and with them the order contacts are solved in.
    Twin() { world.setForceUpdateAllAabbs(false); }

    ~Twin() {
        for (auto& o : objects)
            if (o)
                world.removeCollisionObject(o.get());
    }

    btCollisionObject* addStatic(btCollisionShape* shape, btVector3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btRigidBody* addBody(btCollisionShape* shape, btVector3 at) {
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        auto b = std::make_unique<btRigidBody>(info);
        world.addRigidBody(b.get());
        objects.push_back(std::move(b));
        return static_cast<btRigidBody*>(objects.back().get());
    }
    void remove(size_t i) {
        world.removeCollisionObject(objects[i].get());
        objects[i].reset();
    }
    void setKinematic(size_t i, bool kinematic) {
        auto* b = static_cast<btRigidBody*>(objects[i].get());
        world.removeRigidBody(b);
        if (kinematic) {
            b->setMassProps(0, btVector3(0, 0, 0));
            b->setCollisionFlags((b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia;
            b->getCollisionShape()->calculateLocalInertia(1, inertia);
            b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setMassProps(1, inertia);
            b->forceActivationState(ACTIVE_TAG);
        }
        world.addRigidBody(b);
    }
    void step() { world.stepSimulation(0.02f, 0, 0.02f); }
};

TEST(BodyIslands, SimulateExactlyAsBulletsOwnWorld) {
    btBoxShape ground(btVector3(50, 1, 50)), crate(btVector3(0.5f, 0.5f, 0.5f));
    btSphereShape pebble(0.3f);
    Twin<btDiscreteDynamicsWorld> bullet;
    Twin<EngineDynamicsWorld> engine;
    auto both = [&](auto&& action) {
        action(bullet);
        action(engine);
    };

    // Statics between the bodies in the object array; three separate piles and a loner.
    both([&](auto& t) {
        t.addStatic(&ground, btVector3(0, -1, 0));
        for (int pile = 0; pile < 3; ++pile) {
            t.addStatic(&pebble, btVector3(float(pile) * 6 - 20, 0.3f, 10));
            for (int level = 0; level < 3; ++level)
                t.addBody(&crate, btVector3(float(pile) * 6, 0.5f + float(level) * 1.01f, 0));
        }
        t.addBody(&crate, btVector3(0, 0.5f, 8));
    });

    auto compare = [&](int step) {
        ASSERT_EQ(bullet.objects.size(), engine.objects.size());
        for (size_t i = 0; i < bullet.objects.size(); ++i) {
            btCollisionObject* a = bullet.objects[i].get();
            btCollisionObject* b = engine.objects[i].get();
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (!a)
                continue;
            ASSERT_EQ(a->getWorldTransform().getOrigin(), b->getWorldTransform().getOrigin())
                << "object " << i << " at step " << step;
            ASSERT_EQ(a->getActivationState(), b->getActivationState())
                << "object " << i << " at step " << step;
            ASSERT_EQ(a->getIslandTag(), b->getIslandTag())
                << "object " << i << " at step " << step;
        }
    };

    // Objects 0 ground; 1, 5, 9 pebbles; 2-4, 6-8, 10-12 the piles' crates; 13 the loner.
    bool asleepBeforeTheDrop = false, wokenByTheDrop = false;
    for (int step = 1; step <= 420; ++step) {
        if (step == 200)  // a crate from the middle pile leaves; the last object takes its slot
            both([](auto& t) { t.remove(6); });
        if (step == 210)  // a static between the objects leaves
            both([](auto& t) { t.remove(9); });
        if (step == 220)  // the loner turns kinematic and glides through the third pile
            both([](auto& t) { t.setKinematic(13, true); });
        if (step >= 220 && step < 310)
            both([](auto& t) {
                btCollisionObject* b = t.objects[13].get();
                btTransform to = b->getWorldTransform();
                to.setOrigin(to.getOrigin() + btVector3(0.14f, 0, -0.09f));
                b->setWorldTransform(to);
            });
        if (step == 310)
            both([](auto& t) { t.setKinematic(13, false); });
        if (step == 340)  // a crate dropped onto the first pile, added after everything else
            both([&](auto& t) { t.addBody(&crate, btVector3(0, 4, 0)); });
        both([](auto& t) { t.step(); });
        compare(step);
        if (HasFatalFailure())
            return;
        const btCollisionObject* top = engine.objects[4].get();
        if (step == 339)
            asleepBeforeTheDrop = top->getActivationState() == ISLAND_SLEEPING;
        wokenByTheDrop |= step > 340 && top->isActive();
    }
    // The script exercised what it is for: a pile fell asleep and a falling crate woke it.
    EXPECT_TRUE(asleepBeforeTheDrop);
    EXPECT_TRUE(wokenByTheDrop);
}

}  // namespace
