// Bounds queries of the physics world, through Bullet's broadphase tree.
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace mudlark::platform {

namespace {

// Matches by the broadphase's boxes alone, so a hit can be near a shape without touching it.
struct Collect : btBroadphaseAabbCallback {
    std::vector<OverlapHit>& out;
    explicit Collect(std::vector<OverlapHit>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* r = object ? static_cast<PhysicsRecord*>(object->getUserPointer()) : nullptr;
        // Returning true goes on with the walk. Objects without a record and triggers that follow
        // a body yield no hit.
        if (!r || !r->inWorld || r->kind == PhysicsRecord::Kind::AttachedTrigger)
            return true;
        OverlapHit hit;
        hit.object = r->gameObject;
        hit.collider = r->colliderAt(0);
        hit.rigidbody = r->body;
        hit.trigger = r->trigger;
        hit.min = fromBt(proxy->m_aabbMin);
        hit.max = fromBt(proxy->m_aabbMax);
        out.push_back(hit);
        return true;
    }
};

}  // namespace

void PhysicsWorld::overlapBounds(Vec3 min, Vec3 max, std::vector<OverlapHit>& out) {
    out.clear();
    // One sum tests six numbers: a NaN or an infinity in any of them leaves it non-finite. The
    // list is already empty by then.
    if (!std::isfinite(min.x + min.y + min.z + max.x + max.y + max.z))
        return;
    flush();
    Collect collect(out);
    impl_->world.getBroadphase()->aabbTest(toBt(min), toBt(max), collect);
}

}  // namespace mudlark::platform
