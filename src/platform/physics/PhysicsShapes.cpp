// Bullet shapes from collider fields. Every failure logs one line naming the collider's object.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Terrain.h"

namespace mudlark::platform {

namespace {

bool finite(float f) {
    return std::isfinite(f);
}
bool finite(Vec3 v) {
    return finite(v.x) && finite(v.y) && finite(v.z);
}

// Returns null so that a shape builder can log and leave in one statement.
btCollisionShape* fail(Collider& c, const std::string& why) {
    log::error("physics: [" + c.gameObject().path() + "] " + c.typeName() + ": " + why);
    return nullptr;
}

// Hands the shape to the store and passes the same pointer on. The store must live as long as the
// Bullet object that uses the shape.
template <class S>
S* keep(ShapeStore& store, S* shape) {
    store.shapes.emplace_back(shape);
    return shape;
}

// Bullet wants half extents. Absolute values let a mirrored scale through: size 2 at scale -3
// gives a half extent of 3.
btCollisionShape* boxShape(BoxCollider& c, Vec3 s, ShapeStore& store) {
    Vec3 half{std::fabs(c.size.x * s.x) * 0.5f, std::fabs(c.size.y * s.y) * 0.5f,
              std::fabs(c.size.z * s.z) * 0.5f};
    // The thinnest side decides both validity and margin: a half extent of 0.02 gets a margin of
    // 0.01, while 0.08 and above get the full 0.04.
    float minHalf = std::min({half.x, half.y, half.z});
    if (!finite(half) || !(minHalf > 1e-4f))
        return fail(c, "size must be positive");
    auto* box = keep(store, new btBoxShape(toBt(half)));
    // Bullet keeps the margin inside the box; thin boxes need a thinner one.
    box->setMargin(std::min(0.04f, minHalf * 0.5f));
    return box;
}

// A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale (1, 3, 2)
// becomes 1.5.
btCollisionShape* sphereShape(SphereCollider& c, Vec3 s, ShapeStore& store) {
    float r = c.radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (!finite(r) || !(r > 1e-4f))
        return fail(c, "radius must be positive");
    return keep(store, new btSphereShape(r));
}

// The radius takes the larger scale of the two axes across the capsule, the height takes the scale
// along it. A direction outside 0 to 2 is clamped to X or Z.
btCollisionShape* capsuleShape(CapsuleCollider& c, Vec3 s, ShapeStore& store) {
    int axis = std::clamp(c.direction, 0, 2);
    float scale[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    float across = 0;
    for (int i = 0; i < 3; ++i)
        if (i != axis)
            across = std::max(across, scale[i]);
    float r = c.radius * across;
    float h = c.height * scale[axis];
    if (!finite(r) || !finite(h) || !(r > 1e-4f))
        return fail(c, "radius must be positive");
    // The height field includes the round caps, Bullet's does not: height 2 with radius 0.5 leaves
    // a cylinder of 1. A height below the diameter leaves 0, which is a sphere.
    float cylinder = std::max(h - 2 * r, 0.f);
    if (axis == 0)
        return keep(store, new btCapsuleShapeX(r, cylinder));
    if (axis == 2)
        return keep(store, new btCapsuleShapeZ(r, cylinder));
    return keep(store, new btCapsuleShape(r, cylinder));
}

btCollisionShape* meshShape(MeshCollider& c, Vec3 s, bool movable, ShapeStore& store) {
    if (c.vertices.size() < 3)
        return fail(c, "a mesh needs at least 3 vertices");
    for (const Vec3& v : c.vertices)
        if (!finite(v))
            return fail(c, "vertices must be finite");
    auto scaled = [&](const Vec3& v) { return btVector3(v.x * s.x, v.y * s.y, v.z * s.z); };
    // Bullet's triangle mesh shape is for objects that do not move, so a movable mesh becomes its
    // convex hull even when convex is off, and its hollows are filled.
    if (movable || c.convex) {
        auto* hull = keep(store, new btConvexHullShape());
        // False puts off the bounds update for each point; one recalculation after the loop covers
        // them all.
        for (const Vec3& v : c.vertices)
            hull->addPoint(scaled(v), false);
        hull->recalcLocalAabb();
        return hull;
    }
    if (c.triangles.empty() || c.triangles.size() % 3 != 0)
        return fail(c, "triangles must hold three indices a triangle");
    // Bullet reads vertices through these indices without checking them, so a bad one has to be
    // caught here.
    for (int i : c.triangles)
        if (i < 0 || size_t(i) >= c.vertices.size())
            return fail(c, "triangle index " + std::to_string(i) + " is out of range");
    // The Bullet mesh keeps pointers into the vertex and index arrays instead of copying them.
    // Both live on the heap and go into the store with the mesh, so their addresses hold when the
    // store is moved.
    auto verts = std::make_unique<std::vector<float>>();
    verts->reserve(c.vertices.size() * 3);
    for (const Vec3& v : c.vertices) {
        btVector3 p = scaled(v);
        verts->insert(verts->end(), {p.x(), p.y(), p.z()});
    }
    auto idx = std::make_unique<std::vector<int>>(c.triangles);
    auto mesh = std::make_unique<btTriangleIndexVertexArray>(
        int(idx->size() / 3), idx->data(), int(3 * sizeof(int)), int(c.vertices.size()),
        verts->data(), int(3 * sizeof(float)));
    auto* shape = new btBvhTriangleMeshShape(mesh.get(), true);
    store.floats.push_back(std::move(verts));
    store.ints.push_back(std::move(idx));
    store.meshes.push_back(std::move(mesh));
    return keep(store, shape);
}

// Replaces the offset that buildShape made from center, so center does not shift a terrain, and
// the size comes from cellSize, not from the object's scale. With width 5 and cellSize 2 the x
// offset is (5 - 1) * 2 * 0.5 = 4.
btCollisionShape* terrainShape(TerrainCollider& c, bool movable, ShapeStore& store,
                               btTransform& local) {
    if (movable)
        return fail(c, "a terrain cannot move with a rigid body or be a moving trigger");
    const Terrain* t = c.gameObject().getComponent<Terrain>();
    if (!t)
        return fail(c, "needs a Terrain on the same object");
    const std::vector<float>& samples = t->samples();
    if (samples.empty())
        return fail(c, "the Terrain has no samples");
    // The height field reads from this buffer for its whole life. Being a copy, it does not follow
    // later changes to the Terrain's samples until the shape is built again.
    auto data = std::make_unique<std::vector<float>>(samples);
    float lo = t->minHeight(), hi = t->maxHeight();
    auto* shape = new btHeightfieldTerrainShape(t->width, t->depth, data->data(), lo, hi, 1, false);
    shape->setLocalScaling(btVector3(t->cellSize, 1, t->cellSize));
    shape->buildAccelerator();
    store.floats.push_back(std::move(data));
    // Bullet centres a height field on its bounds; ours starts at the object's origin.
    local.setOrigin(btVector3(float(t->width - 1) * t->cellSize * 0.5f, (lo + hi) * 0.5f,
                              float(t->depth - 1) * t->cellSize * 0.5f));
    return keep(store, shape);
}

}  // namespace

// Builds the shape for a collider and sets local to its place relative to the object, without the
// object's rotation and position. On null the failure lies before any shape was stored. Pass
// movable as true for whatever travels with a body.
btCollisionShape* buildShape(Collider& c, Vec3 scale, bool movable, ShapeStore& store,
                             btTransform& local) {
    local.setIdentity();
    if (!finite(scale) || std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f ||
        std::fabs(scale.z) < 1e-6f)
        return fail(c, "the object's scale is zero or not finite");
    if (!finite(c.center))
        return fail(c, "center must be finite");
    // The centre is in unscaled object space: (1, 0, 0) on an object of scale 2 lies 2 m from its
    // origin.
    local.setOrigin(btVector3(c.center.x * scale.x, c.center.y * scale.y, c.center.z * scale.z));
    switch (c.shape()) {
        case Collider::Shape::Box:
            return boxShape(static_cast<BoxCollider&>(c), scale, store);
        case Collider::Shape::Sphere:
            return sphereShape(static_cast<SphereCollider&>(c), scale, store);
        case Collider::Shape::Capsule:
            return capsuleShape(static_cast<CapsuleCollider&>(c), scale, store);
        case Collider::Shape::Mesh:
            return meshShape(static_cast<MeshCollider&>(c), scale, movable, store);
        case Collider::Shape::Terrain:
            return terrainShape(static_cast<TerrainCollider&>(c), movable, store, local);
    }
    return nullptr;
}

}  // namespace mudlark::platform
