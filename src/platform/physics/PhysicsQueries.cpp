// Queries and script support of the physics world: raycasts, teleports, simulated collisions,
// trigger centres.
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace mudlark::platform {

namespace {
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

namespace {

// The nearest hit of a ray as raycast() reports it; `cast(from, to, ray)` runs the ray test.
template <class Cast>
bool closestHit(PhysicsWorld& world, Vec3 origin, Vec3 direction, float maxDistance,
                RaycastHit& hit, bool includeTriggers, Cast&& cast) {
    // Pending colliders and bodies enter the world first, so the ray can meet what was enabled
    // since the last step. It also has to come before the cast, as it may change the statics that
    // NearbyRays has cached.
    world.flush();
    Vec3 dir = direction.normalized();
    // Written as !(maxDistance > 0) so that NaN is refused along with zero and negative lengths.
    // An infinite length is refused because the ray needs a real end point.
    if (!finite(origin) || dir.sqrLength() == 0 || !(maxDistance > 0) ||
        !std::isfinite(maxDistance))
        return false;
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    ClosestRay ray(from, to, nullptr, includeTriggers);
    cast(from, to, ray);
    if (!ray.hasHit())
        return false;
    auto* r = static_cast<PhysicsRecord*>(ray.m_collisionObject->getUserPointer());
    if (!r)
        return false;
    hit.point = fromBt(ray.m_hitPointWorld);
    hit.normal = fromBt(ray.m_hitNormalWorld.normalized());
    // The fraction runs from 0 at the origin to 1 at the end point, and dir has unit length: with
    // maxDistance 20, a fraction of 0.25 gives 5.
    hit.distance = ray.m_closestHitFraction * maxDistance;
    hit.collider = r->colliderAt(ray.childIndex);
    hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    // The fields of hit are written before this test, so they count only when the result is true.
    return hit.collider != nullptr;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           bool includeTriggers) {
    return closestHit(*this, origin, direction, maxDistance, hit, includeTriggers,
                      [this](const btVector3& from, const btVector3& to, ClosestRay& ray) {
                          impl_->world.rayTest(from, to, ray);
                      });
}

// Gives the same result fields as raycast(), but tests a cached list of statics instead of walking
// the broadphase for each ray. The flush acts on `world` while the cast reads the world that
// `rays` was made with, so both must be the same one.
bool raycastNearby(PhysicsWorld& world, NearbyRays& rays, Vec3 origin, Vec3 direction,
                   float maxDistance, RaycastHit& hit, bool includeTriggers) {
    return closestHit(world, origin, direction, maxDistance, hit, includeTriggers,
                      [&rays](const btVector3& from, const btVector3& to, ClosestRay& ray) {
                          rays.cast(from, to, ray);
                      });
}

namespace {

// How far around a ray the statics are gathered: a vehicle covers this in a dozen steps or more.
constexpr btScalar NearbyMargin = 8;  // m

bool inside(const btVector3& min, const btVector3& max, const btVector3& outerMin,
            const btVector3& outerMax) {
    return outerMin.x() <= min.x() && outerMin.y() <= min.y() && outerMin.z() <= min.z() &&
           max.x() <= outerMax.x() && max.y() <= outerMax.y() && max.z() <= outerMax.z();
}

}  // namespace

// Refills the cache with the statics around a box grown by NearbyMargin on each side, and notes
// staticsVersion so that cast() can tell when a static was added, removed or moved since.
void NearbyRays::gather(const btVector3& min, const btVector3& max) {
    struct Statics : btBroadphaseAabbCallback {
        std::vector<btCollisionObject*>& out;
        explicit Statics(std::vector<btCollisionObject*>& o) : out(o) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* r = static_cast<const PhysicsRecord*>(object->getUserPointer());
            // Bodies and attached triggers are left out because they may move at each step; cast()
            // walks their lists afresh.
            if (r && r->kind == PhysicsRecord::Kind::Static)
                out.push_back(object);
            return true;
        }
    };
    const btVector3 margin(NearbyMargin, NearbyMargin, NearbyMargin);
    regionMin_ = min - margin;
    regionMax_ = max + margin;
    statics_.clear();
    Statics collect(statics_);
    w_.broadphase.aabbTest(regionMin_, regionMax_, collect);
    staticsVersion_ = w_.staticsVersion;
}

void NearbyRays::cast(const btVector3& from, const btVector3& to,
                      btCollisionWorld::RayResultCallback& ray) {
    btVector3 min = from, max = from;
    min.setMin(to);
    max.setMax(to);
    // The cache serves as long as the ray stays inside the gathered region. A ray from y = 5 down
    // to y = 3 gathers from y = -5 to y = 13, and later rays within that box reuse the list.
    if (staticsVersion_ != w_.staticsVersion || !inside(min, max, regionMin_, regionMax_))
        gather(min, max);

    // The broadphase's own ray walk: a leaf is handed on when the ray meets its tree volume,
    // tested as btDbvtBroadphase::rayTest tests it.
    btVector3 dir = (to - from).normalized();
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        // The large value stands in for 1/0 on an axis the ray runs across. The sign picks which
        // bound is met first: dir.x = -0.5 gives an inverse of -2 and sign 1, so the ray enters
        // through the maximum x.
        inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        signs[i] = inverse[i] < btScalar(0);
    }
    const btScalar length = dir.dot(to - from);
    btTransform fromFrame = btTransform::getIdentity(), toFrame = btTransform::getIdentity();
    fromFrame.setOrigin(from);
    toFrame.setOrigin(to);
    // Then, as btCollisionWorld::rayTest does for each leaf: nothing more once a hit lies at the
    // ray's very start, else the shape's own ray test when the callback wants the object.
    auto test = [&](btCollisionObject* object) {
        if (ray.m_closestHitFraction == btScalar(0))
            return;
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        // The cast to btDbvtProxy holds only while the world's broadphase is a btDbvtBroadphase.
        // Its leaf volume can be larger than the object's exact bounds.
        const btDbvtVolume& volume = static_cast<btDbvtProxy*>(proxy)->leaf->volume;
        const btVector3 bounds[2] = {volume.Mins(), volume.Maxs()};
        btScalar tmin = 1;
        if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, length) ||
            !ray.needsCollision(proxy))
            return;
        btCollisionWorld::rayTestSingle(fromFrame, toFrame, object, object->getCollisionShape(),
                                        object->getWorldTransform(), ray);
    };
    // No inWorld test is needed here: removing a static raises staticsVersion, so the list was
    // gathered again before a stale pointer could be used.
    for (btCollisionObject* object : statics_)
        test(object);
    // An object outside the world has no broadphase proxy for test() to read, hence the inWorld
    // check.
    for (PhysicsRecord* r : w_.bodies)
        if (r->inWorld)
            test(r->object.get());
    for (PhysicsRecord* r : w_.attached)
        if (r->inWorld)
            test(r->object.get());
}

// Moves the object and, if it has a body in the world, brings Bullet and the record to the new
// pose at once, so that queries see it before the next step.
void PhysicsWorld::teleport(GameObject& object, Vec3 position, bool zeroVelocity) {
    if (!finite(position)) {
        log::warning("physics: [" + object.path() + "] teleport to a non-finite position ignored");
        return;
    }
    // A body enabled just before gets its record here, so the lookup below can find it.
    flush();
    object.transform().setPosition(position);
    auto* rb = object.getComponent<Rigidbody>();
    if (!rb)
        return;
    if (zeroVelocity)
        rb->velocity = rb->angularVelocity = Vec3::zero();
    PhysicsRecord* r = PhysicsWorldAccess::record(*rb);
    if (!r || !r->inWorld)
        return;
    btRigidBody* b = r->rigidBody();
    Pose pose = worldPose(object);
    // Bullet places a body at its centre of mass: an unrotated object at (0, 2, 0) with
    // centerOfMass (0, -0.5, 0) has its frame at (0, 1.5, 0).
    btTransform frame(toBt(pose.rotation), toBt(pose.position + pose.rotation * rb->centerOfMass));
    b->setWorldTransform(frame);
    // Bullet derives a kinematic body's velocity from the way between these two transforms.
    // Setting both keeps the jump from counting as speed.
    b->setInterpolationWorldTransform(frame);
    if (zeroVelocity && !rb->isKinematic) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        // Matches the zeroed fields, so that syncBodyIn() does not take them for a new write.
        r->lastVelocity = r->lastAngularVelocity = Vec3::zero();
    }
    if (!rb->isKinematic)
        b->activate(true);
    impl_->world.updateSingleAabb(b);
    // With lastSeen at the new pose the next step does not treat this as another move, and equal
    // previous and current poses leave nothing to interpolate across the jump.
    r->lastSeen = pose;
    r->prevPosition = r->currPosition = pose.position;
    r->prevRotation = r->currRotation = pose.rotation;
    for (PhysicsRecord* t : r->attachedTriggers) {
        t->object->setWorldTransform(frame * t->offset);
        impl_->world.updateSingleAabb(t->object.get());
    }
}

// Queues a pair and sends nothing itself. Each object needs an active, enabled collider on itself
// or a descendant; otherwise the pair is dropped with a warning.
bool PhysicsWorld::simulateCollisionBegin(GameObject& a, GameObject& b) {
    auto hasCollider = [](GameObject& o) {
        std::vector<Collider*> all;
        o.getComponentsInChildren<Collider>(all);
        for (Collider* c : all)
            if (c->isActiveAndEnabled())
                return true;
        return false;
    };
    for (GameObject* o : {&a, &b})
        if (!hasCollider(*o)) {
            log::warning("physics: [" + o->path() +
                         "] has no active collider to simulate a collision with");
            return false;
        }
    impl_->simulated.emplace_back(Ref<GameObject>(&a), Ref<GameObject>(&b));
    return true;
}

// Returns the centre of the first match in the engine's own object order. An empty name accepts
// any name, and a tagged object without an enabled trigger is passed over. The walk runs to its
// end, so `found` turns the remaining visits into early returns.
std::optional<Vec3> PhysicsWorld::triggerCentre(std::string_view tag, std::string_view name) const {
    std::optional<Vec3> found;
    engine_.forEachObject([&](GameObject& o) {
        if (found || !o.activeInHierarchy() || !o.compareTag(tag))
            return;
        if (!name.empty() && o.name() != name)
            return;
        for (auto& c : o.components())
            if (auto* col = dynamic_cast<Collider*>(c.get());
                col && col->isTrigger && col->isActiveAndEnabled()) {
                found = col->worldCenter();
                return;
            }
    });
    return found;
}

}  // namespace mudlark::platform
