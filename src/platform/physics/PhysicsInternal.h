// The physics world's inside: Bullet objects and the records that tie them to components.
//
// Private to the physics and vehicle packages' .cpp files (it includes Bullet); game code and
// public headers never include it.
//
// Coordinates map straight through: our x, y, z are Bullet's x, y, z and quaternions keep their
// components. Both use the same quaternion product and vector rotation, so the simulated world is
// self-consistent; only "handedness" as drawn differs, and no physics depends on it. The one place
// where a sign matters is documented where it is chosen (the vehicle's wheel axle).
#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace mudlark::platform {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat{q.w(), q.x(), q.y(), q.z()};
}

// An object's world pose from its transform chain, in one walk up the parents.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
};
Pose worldPose(const GameObject& object);
inline bool samePlace(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation.w == b.rotation.w &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y &&
           a.rotation.z == b.rotation.z;
}

// Broadphase groups. Triggers see bodies only; static colliders never test against each other or
// against kinematic bodies; queries carry their own group that every object accepts.
namespace group {
constexpr int Static = 1 << 6;
constexpr int Dynamic = 1 << 7;
constexpr int Kinematic = 1 << 8;
constexpr int Trigger = 1 << 9;
constexpr int Query = 1 << 10;
constexpr int StaticMask = Dynamic | Query;
constexpr int DynamicMask = Static | Dynamic | Kinematic | Trigger | Query;
constexpr int KinematicMask = Dynamic | Trigger | Query;
constexpr int TriggerMask = Dynamic | Kinematic | Query;
}  // namespace group

// The shapes of one collision object and the data they point into.
struct ShapeStore {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
    std::vector<std::unique_ptr<std::vector<float>>> floats;  // vertices, heights
    std::vector<std::unique_ptr<std::vector<int>>> ints;      // triangle indices
};

// Builds the Bullet shape of a collider into `store`, for an object of world scale `scale`; null
// (logged) when the collider's data cannot make a shape. `movable`: the shape moves (part of a
// body, or a trigger riding on one), so it must be convex. `local` receives the transform from
// the collider's object frame to the shape's frame.
btCollisionShape* buildShape(Collider& c, Vec3 scale, bool movable, ShapeStore& store,
                             btTransform& local);

// One collision object in the Bullet world: a body (a compound of its colliders), a static
// collider, or a trigger collider moving with a body.
struct PhysicsRecord {
    enum class Kind { Body, Static, AttachedTrigger };
    Kind kind = Kind::Static;
    bool trigger = false;
    size_t slot = 0;      // index in the world's record list
    size_t kindSlot = 0;  // index in the world's list of records of this kind

    // Declared first so the shapes outlive the objects that point at them.
    ShapeStore store;
    std::unique_ptr<btCompoundShape> compound;  // bodies only
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for a body

    GameObject* gameObject = nullptr;  // the body's object, or the collider's
    Rigidbody* body = nullptr;
    // Body: the compound's children by child index (null once a collider has left); otherwise
    // the one collider.
    std::vector<Collider*> colliders;
    PhysicsRecord* owner = nullptr;                   // an attached trigger's body
    std::vector<PhysicsRecord*> attachedTriggers;     // a body's triggers
    btTransform offset = btTransform::getIdentity();  // object origin -> collision object frame
    Pose lastSeen;
    // The transform chain version when lastSeen was read or written: while it stands the pose is
    // lastSeen, and the per-step sync skips reading it.
    uint64_t lastVersion = 0;
    int group = 0, mask = 0;
    bool inWorld = false;
    bool needsRebuild = false;
    uint32_t generation = 0;

    // Bodies: what was last applied to Bullet, to notice field writes.
    float appliedMass = 0;
    bool appliedKinematic = false;
    RigidbodyConstraints appliedConstraints = RigidbodyConstraints::None;
    float appliedDrag = -1, appliedAngularDrag = -1;
    bool appliedGravity = true;
    Vec3 appliedCenterOfMass;
    Vec3 lastVelocity, lastAngularVelocity;  // as written into the fields after the last step
    Vec3 preStepVelocity;
    bool activeBeforeStep = false;
    // Bullet tests this object's pairs in the coming step (it is awake, kinematic, or it moved);
    // pairs between two objects without it keep last step's state.
    bool live = false;
    Vec3 prevPosition, currPosition;
    Quat prevRotation, currRotation;

    btRigidBody* rigidBody() const { return static_cast<btRigidBody*>(object.get()); }
    Collider* colliderAt(int childIndex) const {
        if (kind != Kind::Body)
            return colliders.empty() ? nullptr : colliders[0];
        if (childIndex < 0 || size_t(childIndex) >= colliders.size())
            return nullptr;
        return colliders[size_t(childIndex)];
    }
};

// A contact pair between two colliders, keyed by their ids (a < b). Raw pointers are safe: a
// collider leaving the world purges its pairs at once. `manifold` is only valid during the step
// that found the pair (for the contact point of a new pair).
struct ContactPair {
    uint64_t key = 0;  // a << 32 | b
    Collider* ca = nullptr;
    Collider* cb = nullptr;
    const btPersistentManifold* manifold = nullptr;
    bool aIsBody1 = false;  // a's collider is the manifold's second body
    bool operator<(const ContactPair& o) const { return key < o.key; }
};

// Bullet's world with the per-step walks over every collision object narrowed to the bodies:
// static colliders sleep, never move by themselves and get their bounds when they are moved
// (updateSingleAabb), are never kinematic and never join a simulation island, so a step need not
// visit them. Only rigid bodies are ever non-static here (triggers and static colliders are plain
// static collision objects).
class EngineDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    EngineDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                        btConstraintSolver* solver, btCollisionConfiguration* config);
    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->isActive())
                updateSingleAabb(m_nonStaticRigidBodies[i]);
    }

protected:
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
        }
    }
};

// Bullet's pools hold 4,096 contact manifolds and as many collision algorithms by default (about
// 4.5 MB, every page written when the world is made, in every process); a race has fewer than ten
// at a time, and past its pool Bullet takes them from the heap.
inline btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct PhysicsWorld::Impl {
    explicit Impl(Engine& e);
    std::vector<PhysicsRecord*>& listOf(PhysicsRecord::Kind kind);
    ~Impl();

    Engine& engine;
    btDefaultCollisionConfiguration config{collisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    EngineDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<PhysicsRecord>> records;
    // The records again by kind, so that a step walks the bodies without the statics.
    std::vector<PhysicsRecord*> bodies, statics, attached;
    // Statics that moved in the last step (their `live` flag is cleared in the next), and the
    // watched-transform change count when the statics were last synced.
    std::vector<PhysicsRecord*> movedStatics;
    uint64_t staticsSeenAt = ~uint64_t(0);
    // Grows whenever a static collider or free trigger joins or leaves the Bullet world or moves.
    uint64_t staticsVersion = 0;
    std::vector<Ref<Rigidbody>> dirtyBodies;
    std::vector<Ref<Collider>> dirtyColliders;
    std::vector<ContactPair> triggerPairs, contactPairs;  // sorted; as of the last step
    std::vector<ContactPair> scratchTriggers, scratchContacts;
    std::vector<std::pair<Ref<GameObject>, Ref<GameObject>>> simulated;
    std::vector<std::pair<int, std::function<void(float)>>> callbacks;
    int nextCallbackId = 1;
    bool walkingCallbacks = false;
    uint32_t nextColliderId = 1;
    uint32_t nextGeneration = 1;
    int64_t steps = 0;
    double timeOrigin = 0;
    bool stepping = false;
};

// The nearest hit of a ray, skipping one object (a vehicle's own chassis) and, unless asked,
// objects without contact response (triggers). `childIndex` is the compound child hit.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, const btCollisionObject* skipObject,
               bool withTriggers)
        : ClosestRayResultCallback(from, to), skip(skipObject), triggers(withTriggers) {
        m_collisionFilterGroup = group::Query;
        m_collisionFilterMask =
            group::Static | group::Dynamic | group::Kinematic | (withTriggers ? group::Trigger : 0);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy))
            return false;
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co == skip)
            return false;
        return triggers || co->hasContactResponse();
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* skip = nullptr;
    bool triggers = false;
    int childIndex = -1;
};

// Short rays cast again and again near one place (a vehicle's wheels, step after step), with the
// answers of the world's own rayTest. The static colliders and free triggers around the place are
// found in the broadphase once and kept until a ray reaches outside that region or a static joins,
// leaves or moves; bodies are tested one by one against their bounds. So a ray costs the shapes
// it may hit, without the walk down the broadphase tree that each rayTest makes.
class NearbyRays {
public:
    explicit NearbyRays(PhysicsWorld::Impl& world) : w_(world) {}
    // As w.world.rayTest(from, to, ray), `ray` seeing the same objects in the same way.
    void cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& ray);

private:
    void gather(const btVector3& min, const btVector3& max);

    PhysicsWorld::Impl& w_;
    std::vector<btCollisionObject*> statics_;
    btVector3 regionMin_{0, 0, 0}, regionMax_{0, 0, 0};
    uint64_t staticsVersion_ = ~uint64_t(0);
};

// PhysicsWorld::raycast through `rays`, which must belong to `world`: the same answer.
bool raycastNearby(PhysicsWorld& world, NearbyRays& rays, Vec3 origin, Vec3 direction,
                   float maxDistance, RaycastHit& hit, bool includeTriggers = false);

// Finds this step's contact pairs, compares them with the last step's and sends the events.
void dispatchPhysicsEvents(PhysicsWorld& world);

// Reaches the private state of components for the world and the packages built on it.
struct PhysicsWorldAccess {
    static PhysicsRecord* record(const Rigidbody& rb) { return rb.record_; }
    static PhysicsRecord* record(const Collider& c) { return c.record_; }
    static uint32_t id(const Collider& c) { return c.id_; }
};

// The Bullet body of a Rigidbody that is in the world, else null; `generation` changes whenever
// the body is rebuilt, so a holder of the pointer can tell it is stale.
inline btRigidBody* bulletBody(const Rigidbody& rb, uint32_t* generation = nullptr) {
    PhysicsRecord* r = PhysicsWorldAccess::record(rb);
    if (!r || !r->inWorld)
        return nullptr;
    if (generation)
        *generation = r->generation;
    return r->rigidBody();
}

}  // namespace mudlark::platform
