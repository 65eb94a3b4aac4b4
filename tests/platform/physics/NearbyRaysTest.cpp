// Rays cast through NearbyRays (the wheels' ground probe) must answer exactly as the world's own
// rayTest: the same object, child, fraction, point and normal, to the bit, while bodies fall,
// slide and glide past and static colliders move, leave and join, near the rays and far away.
#include <cstring>
#include <map>
#include <string>

#include "PhysicsFixture.h"
#include "platform/physics/PhysicsInternal.h"

namespace mudlark::testing {
namespace {

using namespace platform;

bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0;
}

class NearbyRaysTest : public PhysicsTest {
protected:
    // Casts one ray both ways and compares; counts what it hit by name.
    void compare(const btVector3& from, const btVector3& to, const btCollisionObject* skip,
                 bool triggers) {
        ClosestRay plain(from, to, skip, triggers), nearby(from, to, skip, triggers);
        world->impl().world.rayTest(from, to, plain);
        rays->cast(from, to, nearby);
        ASSERT_EQ(plain.m_collisionObject, nearby.m_collisionObject) << where(from, to);
        ++casts;
        if (!plain.hasHit())
            return;
        ASSERT_EQ(plain.m_closestHitFraction, nearby.m_closestHitFraction) << where(from, to);
        ASSERT_TRUE(sameBits(plain.m_hitPointWorld, nearby.m_hitPointWorld)) << where(from, to);
        ASSERT_TRUE(sameBits(plain.m_hitNormalWorld, nearby.m_hitNormalWorld)) << where(from, to);
        ASSERT_EQ(plain.childIndex, nearby.childIndex) << where(from, to);
        auto* r = static_cast<PhysicsRecord*>(plain.m_collisionObject->getUserPointer());
        ++hits[r->gameObject->name()];
    }

    static std::string where(const btVector3& from, const btVector3& to) {
        return "ray (" + std::to_string(from.x()) + ", " + std::to_string(from.y()) + ", " +
               std::to_string(from.z()) + ") to (" + std::to_string(to.x()) + ", " +
               std::to_string(to.y()) + ", " + std::to_string(to.z()) + ")";
    }

    std::unique_ptr<NearbyRays> rays;
    std::map<std::string, int> hits;
    int casts = 0;
};

TEST_F(NearbyRaysTest, AnswerExactlyAsTheWorldsRayTest) {
    GameObject* ground = object("Ground", {-40, -2, -40});
    auto* terrain = ground->addComponent<Terrain>();
    terrain->width = terrain->depth = 41;
    terrain->cellSize = 2;
    terrain->amplitude = 3;
    terrain->seed = 5;
    ground->addComponent<TerrainCollider>();
    // Statics along the way: rocks, a crate with a child collider, a checkpoint volume.
    GameObject* rock = nullptr;
    for (int i = 0; i < 12; ++i)
        rock = box("Rock",
                   {float(i % 4) * 6 - 9, terrain->heightAt({float(i % 4) * 6 - 9, 0, 0}) + 0.2f,
                    float(i / 4) * 7 - 7},
                   {1.5f, 1.2f, 1.5f});
    GameObject* crate = box("Crate", {-1, 2, -1}, {2, 1, 2});
    GameObject* lid = crate->createChild("Lid");
    lid->transform().setLocalPosition({0, 1, 0});
    lid->addComponent<SphereCollider>()->radius = 0.6f;
    box("Checkpoint", {0, 1, 0}, {6, 4, 6}, 0, true);
    // Bodies: balls dropped onto the slope, a car-like box with a body of its own that the rays
    // skip, and a kinematic slab gliding across.
    std::vector<GameObject*> balls;
    for (int i = 0; i < 6; ++i)
        balls.push_back(
            sphere("Ball", {float(i) * 3 - 8, 6 + float(i), float(i % 3) * 2 - 2}, 0.5f, 1));
    GameObject* car = box("Car", {-4, 3, 4}, {2, 1, 4}, 1200);
    GameObject* slab = box("Slab", {-12, 1.5f, -3}, {3, 0.3f, 3}, 1);
    slab->getComponent<Rigidbody>()->isKinematic = true;
    steps(1);
    rays = std::make_unique<NearbyRays>(world->impl());
    const btCollisionObject* carBody = bulletBody(*car->getComponent<Rigidbody>());
    ASSERT_NE(carBody, nullptr);

    GameObject* added = nullptr;
    for (int step = 0; step < 240; ++step) {
        if (step == 60)  // a rock moves under the rays' path
            rock->transform().setPosition({1, 0.5f, 1});
        if (step == 90)  // the crate leaves
            crate->setActive(false);
        if (step == 120)
            added = box("Added", {2, 0.5f, -1}, {3, 1, 3});
        if (step == 150)
            added->getComponent<BoxCollider>()->setEnabled(false);
        slab->transform().setPosition({-12 + float(step) * 0.1f, 1.5f, -3});
        // A probe moving as a vehicle does, and now and then jumping far (a reset).
        const float t = float(step);
        btVector3 centre(-10 + t * 0.12f, 4, -4 + t * 0.05f);
        if (step % 50 == 49)
            centre = btVector3(15, 4, 15);
        for (int i = 0; i < 25; ++i) {
            btVector3 from =
                centre + btVector3(float(i % 5) * 1.1f - 2.2f, 0, float(i / 5) * 1.1f - 2.2f);
            btVector3 down = from - btVector3(0.3f * float(i % 3 - 1), 9, 0.2f * float(i % 2));
            compare(from, down, i % 4 ? carBody : nullptr, i % 3 == 0);
            if (HasFatalFailure())
                return;
        }
        compare(centre, centre + btVector3(0, -30, 0), nullptr, false);
        compare(centre, centre + btVector3(1, 0, 0), nullptr, false);  // level, along x
        if (HasFatalFailure())
            return;
        steps(1);
    }
    // The rays met everything they are meant to tell apart.
    for (const char* name :
         {"Ground", "Rock", "Crate", "Lid", "Checkpoint", "Ball", "Car", "Slab", "Added"})
        EXPECT_GT(hits[name], 0) << name;
}

}  // namespace
}  // namespace mudlark::testing
