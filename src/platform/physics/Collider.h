// Colliders: the shapes of scene objects for the physics world, and what a contact hands over.
//
// A collider on an object with a Rigidbody (on the object itself or on the nearest parent that has
// one) is part of that body; any other collider is static. A trigger collider does not push: it
// reports rigid bodies entering, staying inside and leaving it (static colliders and other
// triggers are not reported). A disabled collider, or one on an inactive object, is out of the
// world. Shape fields and scale are read when the collider joins the world (at the next physics
// step after it is enabled); to change a live shape, disable and enable it.
//
// Materials: friction and bounciness of two colliders in contact are multiplied (Bullet's rule).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace mudlark::platform {

class GameObject;
class Rigidbody;
class PhysicsWorld;
struct PhysicsRecord;

// A collision that began, seen from one side: everything refers to the other side.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the body the other collider belongs to, null if static
    Vec3 point;                        // a point of the contact, world space
    Vec3 normal;                       // contact normal, pointing from the other side to this one
    Vec3 relativeVelocity;             // the other side's velocity minus this one's, m/s
};

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule, Mesh, Terrain };

    // Centre of the shape in the object's local space (before scale), metres.
    Vec3 center;
    bool isTrigger = false;
    float friction = 0.8f;
    float bounciness = 0.f;

    ~Collider() override;

    virtual Shape shape() const = 0;

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The centre of the shape in world space.
    Vec3 worldCenter() const;
    // In the physics world now (joins at the next step after being enabled).
    bool inWorld() const { return record_ != nullptr; }

    void visit(Visitor& v) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;
    friend struct PhysicsWorldInternals;
    PhysicsWorld* world_ = nullptr;
    PhysicsRecord* record_ = nullptr;
    uint32_t id_ = 0;  // world-assigned, orders contact pairs deterministically
};

class BoxCollider : public Collider {
public:
    Vec3 size = Vec3::one();  // full extents, metres

    Shape shape() const override { return Shape::Box; }
    void visit(Visitor& v) override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    Shape shape() const override { return Shape::Sphere; }
    void visit(Visitor& v) override;
};

// A capsule: `height` is the full length including both caps, along local axis `direction`
// (0 = x, 1 = y, 2 = z).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

    Shape shape() const override { return Shape::Capsule; }
    void visit(Visitor& v) override;
};

// A triangle mesh from vertex and index lists (three indices a triangle). A static mesh collides
// as triangles; in a rigid body (or with `convex` set) the mesh's convex hull is used, since moving
// triangle soups do not collide reliably.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    bool convex = false;

    Shape shape() const override { return Shape::Mesh; }
    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
