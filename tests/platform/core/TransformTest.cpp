// World poses read through a parent chain stay right after any change on the chain, however
// often they were read before it (they are kept between reads).
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace mudlark::platform;

namespace {

// The world pose of a transform composed level by level from the local values.
Vec3 composedPoint(const Transform& t, Vec3 local) {
    // Each level applies its scale, then its rotation, then its position, starting with t itself
    // and ending at the root, whose parent() is null. The order matters: a point that is moved
    // before it is scaled lands elsewhere. For the child below at (3, 0, 0), the empty point
    // becomes (3, 0, 0), and the parent's scale (1, 2, 1) and offset (0, 1, 2) take it to (3, 1,
    // 2) before the grandparent acts.
    Vec3 p = local;
    for (const Transform* o = &t; o; o = o->parent()) {
        const Vec3 s = o->localScale();
        p = o->localRotation() * Vec3{p.x * s.x, p.y * s.y, p.z * s.z} + o->localPosition();
    }
    return p;
}
// Ancestors multiply from the left, so the root's turn is applied last, in the same order as in
// composedPoint. Scale plays no part here.
Quat composedRotation(const Transform& t) {
    Quat q = t.localRotation();
    for (const Transform* o = t.parent(); o; o = o->parent())
        q = o->localRotation() * q;
    return q;
}

// The two routes round differently, so each axis is compared within a small absolute distance.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(Transform, WorldPoseFollowsEveryChangeAlongTheChainAfterItWasRead) {
    // One row is one change, run on a freshly built chain. The fourth object is a second root that
    // the parent can move under.
    struct Case {
        const char* change;
        std::function<void(GameObject& grand, GameObject& parent, GameObject& child,
                           GameObject& other)>
            apply;
    };
    const Case cases[] = {
        {"grandparent moves",
         [](auto& g, auto&, auto&, auto&) {
             g.transform().setLocalPosition({5, -2, 9});
         }},
        {"grandparent turns",
         [](auto& g, auto&, auto&, auto&) {
             g.transform().setLocalEulerAngles({10, 80, -30});
         }},
        {"grandparent scales",
         [](auto& g, auto&, auto&, auto&) {
             g.transform().setLocalScale({2, 0.5f, 3});
         }},
        {"parent moves in world",
         [](auto&, auto& p, auto&, auto&) {
             p.transform().setPosition({-4, 1, 2});
         }},
        {"parent moves to another grandparent, keeping its world pose",
         [](auto&, auto& p, auto&, auto& o) { p.setParent(&o, true); }},
        {"parent moves to another grandparent, keeping its local pose",
         [](auto&, auto& p, auto&, auto& o) { p.setParent(&o, false); }},
        {"child turns about its own axes",
         [](auto&, auto&, auto& c, auto&) {
             c.transform().rotateLocal({0, 45, 0});
         }},
        {"the other grandparent moves after the parent joined it",
         [](auto&, auto& p, auto&, auto& o) {
             // The read between the two steps stores a pose under the new root. Moving that root
             // must then reach the parent and child through the link made by setParent.
             p.setParent(&o, false);
             (void)p.transform().position();
             o.transform().setLocalPosition({0, 7, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A new engine for each row keeps one change from leaking into the next.
        Engine engine;
        GameObject* grand = engine.createObject("Grand");
        GameObject* other = engine.createObject("Other");
        GameObject* parent = grand->createChild("Parent");
        GameObject* child = parent->createChild("Child");
        // The two roots differ in both position and rotation, so moving the parent between them
        // with its local pose kept really changes the world pose.
        grand->transform().setLocalPosition({1, 2, 3});
        grand->transform().setLocalEulerAngles({0, 90, 0});
        other->transform().setLocalPosition({-10, 0, 4});
        other->transform().setLocalEulerAngles({30, 0, 0});
        parent->transform().setLocalPosition({0, 1, 2});
        parent->transform().setLocalScale({1, 2, 1});
        child->transform().setLocalPosition({3, 0, 0});
        // Read first, so that a kept pose would be stale after the change.
        (void)child->transform().position();
        (void)child->transform().rotation();
        (void)parent->transform().transformPoint({1, 1, 1});

        c.apply(*grand, *parent, *child, *other);

        // The expected values are built from the local values as they stand after the change. This
        // also covers the row that keeps the world pose, where the parent's local values may be
        // rewritten.
        const Transform& t = child->transform();
        expectNear(t.position(), composedPoint(t, {}));
        expectNear(t.transformPoint({0.5f, -1, 2}), composedPoint(t, {0.5f, -1, 2}));
        const Quat q = t.rotation(), want = composedRotation(t);
        // A quaternion and its negative are the same rotation, so only the size of the dot product
        // counts.
        EXPECT_NEAR(std::fabs(dot(q, want)), 1.f, 1e-5f);
        expectNear(t.forward(), want * Vec3::forward());
        // The root is looked up through parent->parent() because some rows move the parent to the
        // other one.
        const Vec3 ps = parent->transform().lossyScale(),
                   gs = parent->parent()->transform().localScale();
        // No row scales the child, so it must show its parent's scale. When the grandparent scales
        // by (2, 0.5, 3), the parent's own (1, 2, 1) makes that (2, 1, 3).
        expectNear(t.lossyScale(), {ps.x, ps.y, ps.z});
        expectNear(ps, {gs.x * parent->transform().localScale().x,
                        gs.y * parent->transform().localScale().y,
                        gs.z * parent->transform().localScale().z});
    }
}
